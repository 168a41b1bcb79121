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
    DrawOrder();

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
    };

    void AddOutermost();
    void Gather(std::size_t layer);
    void Visit(const Node& node, Inherited inherited, const Renderer* owner);
    void PaintLayers(Painter& painter, bool onScreen) const;

    std::vector<Layer> mLayers;
    std::vector<Item> mItems;
    /// The first is the screen.
    std::deque<Region> mClips;
};

} // namespace engine
