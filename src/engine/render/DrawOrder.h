#pragma once

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

#include <deque>

namespace engine {

class Canvas;
class Graphic;

/// Everything that the scene shows at this moment, from back to front. Drawing and hit testing both go by it, so what
/// is on top is what is hit. It must not outlast a change to the scene.
class DrawOrder {
public:
    /// As the scene is now.
    DrawOrder();

    /// Takes the scene as it is now, in the memory of the last time.
    void Gather();

    /// See Painter for `density`.
    void Paint(DrawList& list, float density) const;
    /// Null when no graphic takes a hit at this screen point.
    Node* HitTest(Vec2 point) const;

private:
    /// A graphic or a renderer.
    struct Item {
        Graphic* graphic;
        Renderer* renderer;
        PaintState state;
        bool takesHits;
    };

    /// What a node hands down to its children.
    struct Inherited {
        Mat4 toScreen;
        const Region* clip;
        bool onScreen;
        float alpha = 1;
        bool hasRaycaster = false;
        bool blocksRaycasts = true;
    };

    /// The items of one canvas or renderer, which are sorted as one.
    struct Layer {
        Renderer* owner;
        /// From the parent of the owner's node.
        Inherited inherited;
        float depth = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        /// Layers that sort alike keep the order in which they were found.
        std::size_t found = 0;
    };

    void AddOutermost();
    void AddLayer(Renderer* owner, const Inherited& inherited);
    void Gather(std::size_t layer);
    /// A copy of a clip, to be narrowed; it stays where it is until the next Gather.
    Region& AddClip(const Region& from);
    void Visit(const Node& node, Inherited inherited, const Renderer* owner);
    void PaintLayers(Painter& painter, bool onScreen) const;

    std::vector<Layer> mLayers;
    std::vector<Item> mItems;
    /// The first is the screen. Those past the count in use are kept for their memory.
    std::deque<Region> mClips;
    std::size_t mClipsUsed = 0;
};

} // namespace engine
