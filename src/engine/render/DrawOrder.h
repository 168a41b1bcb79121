#pragma once

#include "engine/render/DrawOutline.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <limits>

namespace engine {

class Canvas;
class Graphic;
class Mask;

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
    void Paint(DrawList& list, float density, Painting painting = Painting::Keeping) const;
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

    /// What a node hands down to its children. The matrix lies with the outline's placings, or in mSunk.
    struct Handed {
        const Mat4* toScreen = nullptr;
        /// Tells apart the matrices that gathers hand down, as DrawOutline::Placed does.
        std::uint64_t placing = 0;
        const Region* clip = nullptr;
        /// Tells apart the clips made in this order's gathers; the screen's is 0.
        std::uint64_t clipId = 0;
        float alpha = 1;
        bool hasRaycaster = false;
        bool blocksRaycasts = true;
    };

    /// A mask's clip as last worked out at one step of the outline, with what it was worked out from.
    struct MaskClip {
        Region region;
        std::uint64_t outer = kNoClip;
        Rect rect;
        float radius = 0;
        Mat4 placed;
        std::uint64_t id = kNoClip;
    };
    static constexpr std::uint64_t kNoClip = std::numeric_limits<std::uint64_t>::max();

    /// Whether the step or layer is visited: for drawing all are; for touches only a graphic that takes hits now,
    /// and whatever it starts from.
    bool Visits(const DrawOutline::Step& step, std::size_t slot) const;
    bool Visits(const DrawOutline::Layer& layer, std::size_t slot) const;
    /// Finds, for touches, what leads to a graphic that takes hits as the scene is now.
    void MarkWhatTakesHits(const DrawOutline& outline);
    void GatherLayer(const DrawOutline::Group& group, const DrawOutline::Layer& shape, const Mat4& world);
    void Visit(const DrawOutline::Step& shape, DrawOutline::Placed& placed, std::size_t slot, const Handed& inherited);
    /// Narrows the clip that is handed down to what the mask, placed as `placed` says, lets through.
    void Clip(const Mask& mask, const DrawOutline::Placed& placed, MaskClip& kept, Handed& handed);
    void PaintLayers(Painter& painter, bool onScreen) const;

    Purpose mPurpose;
    std::vector<Layer> mLayers;
    std::vector<Item> mItems;
    /// What each step of the outline, and each canvas layer before its first step, hands down in this gather.
    std::vector<Handed> mHanded;
    std::vector<Handed> mLayerBases;
    /// What a pressed graphic hands down, by step.
    std::vector<Mat4> mSunk;
    std::vector<MaskClip> mMasks;
    /// For touches, by step and by layer, as MarkWhatTakesHits left them.
    std::vector<std::uint8_t> mStepsTakingHits;
    std::vector<std::uint8_t> mLayersTakingHits;
    std::uint64_t mClipsMade = 0;
    const Region mScreen;
};

} // namespace engine
