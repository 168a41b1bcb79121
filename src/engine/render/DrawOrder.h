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
    /// What a gather is for: drawing takes everything, touches only the graphics that can take a hit.
    enum class Purpose { Drawing, Touches };

    /// As the scene is now.
    explicit DrawOrder(Purpose purpose = Purpose::Drawing);

    /// Takes the scene as it is now, in the memory of the last time.
    void Gather();

    /// See Painter for `density`. Only for an order gathered for drawing.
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

    /// The items of one canvas or renderer, which are sorted as one.
    struct Layer {
        Renderer* owner;
        bool onScreen;
        float depth = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        /// Layers that sort alike keep the order in which they were found.
        std::size_t found = 0;
    };

    /// What a node hands down to its children.
    struct Handed {
        Mat4 toScreen;
        const Region* clip;
        float alpha = 1;
        bool hasRaycaster = false;
        bool blocksRaycasts = true;
    };

    struct Outline;
    /// The outline of the scene as it is now, kept for all orders, since drawing and touches go by the same one.
    static const Outline& CurrentOutline(bool hasCamera);

    void GatherLayer(const Outline& outline, std::size_t index, const Mat4& world);
    void Visit(const Outline& outline, std::size_t step, const Handed& inherited);
    /// A copy of a clip, to be narrowed; it stays where it is until the next Gather.
    Region& AddClip(const Region& from);
    void PaintLayers(Painter& painter, bool onScreen) const;

    Purpose mPurpose;
    std::vector<Layer> mLayers;
    std::vector<Item> mItems;
    /// What each node of the outline, and each canvas layer before its first node, hands down in this gather.
    std::vector<Handed> mHanded;
    std::vector<Handed> mLayerBases;
    /// The first is the screen. Those past the count in use are kept for their memory.
    std::deque<Region> mClips;
    std::size_t mClipsUsed = 0;
};

} // namespace engine
