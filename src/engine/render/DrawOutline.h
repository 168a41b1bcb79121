#pragma once

#include "engine/render/Projection.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

class Canvas;
class CanvasGroup;
class Control;
class Graphic;
class Mask;

/// The shape of what is drawn: which nodes are visited and in which order, with which of their components, and which
/// canvases and renderers are sorted as layers. It depends only on the shape of the tree and on a few flags, so it is
/// kept from frame to frame, and the tree of a canvas is walked again only once a change was noted in it: a layer
/// whose own tree is unchanged keeps its steps, also when the tree around it has changed.
class DrawOutline {
public:
    static constexpr std::size_t kUnwatched = std::numeric_limits<std::size_t>::max();

    /// A node that is visited.
    struct Step {
        const Node* node;
        Graphic* graphic;
        Control* control;
        Mask* mask;
        CanvasGroup* group;
        Renderer* renderer;
        /// The step of the parent, whose state this one starts from; none for the node of a layer.
        std::int32_t parent;
        /// The node's own canvas has a raycaster, which lets the graphics from here down take hits.
        bool addsRaycaster;
        /// A graphic at or below it may take a hit.
        bool leadsToHits;

        bool operator==(const Step&) const = default;
    };

    /// A canvas or renderer whose items are sorted as one.
    struct Layer {
        Renderer* owner;
        bool isCanvas;
        bool onScreen;
        /// An overriding canvas starts from what the step of its parent hands down, or, when it shares the node of
        /// the layer in which it was met, from what that layer starts from; an outermost one from neither.
        std::int32_t baseStep = -1;
        std::int32_t baseLayer = -1;
        std::size_t first = 0;
        std::size_t end = 0;
        /// How many overriding canvases lie between it and its outermost one.
        int depth = 0;
        /// Where it comes among all layers as they are found in turn; layers that sort alike keep this order.
        std::size_t found = 0;
        bool leadsToHits = false;
        /// The layers met in its walk, and the canvases, among those of its group.
        std::size_t firstMet = 0;
        std::size_t endMet = 0;
        std::size_t firstCanvas = 0;
        std::size_t endCanvas = 0;

        bool operator==(const Layer&) const = default;
    };

    /// Where a gather last placed a step on the screen, or where the layers of a group start from, and what that was
    /// worked out from. It is kept with the outline, also through a regroup, so that what has not moved since need not
    /// be worked out again.
    struct Placed {
        Mat4 toScreen{1};
        Projection projection;
        /// The placing that the parent handed down, and the node's count of moves.
        std::uint64_t from = 0;
        std::uint64_t moves = 0;
        /// How far a pressed graphic sank what lies on it.
        float sink = 0;
        /// Tells apart all that gathers place and hand down to children; 0 until it is placed.
        std::uint64_t id = 0;

        // A matrix copies float by float, so its copy is not taken to be safe from throwing; a group that holds one
        // must still move, and not copy, when its vector grows.
        Placed() = default;
        Placed(const Placed&) = default;
        Placed(Placed&&) noexcept = default;
        Placed& operator=(const Placed&) = default;
        Placed& operator=(Placed&&) noexcept = default;
        ~Placed() = default;
    };

    /// An outermost canvas or renderer, with the canvases inside it that override the sorting. Its steps and layers
    /// refer to each other by their indices within it.
    struct Group {
        std::vector<Layer> layers;
        std::vector<Step> steps;
        /// Where its steps and layers start among those of all groups.
        std::size_t firstStep = 0;
        std::size_t firstLayer = 0;
        /// The canvases met in its tree, and whether each overrode the sorting.
        std::vector<std::pair<const Canvas*, bool>> canvases;
        /// Where the nodes of its layers start among those that TreeChanges watches.
        std::size_t firstWatch = kUnwatched;
        /// For the gathers: where its outermost layer starts from, and where each step was placed, by step.
        mutable Placed start;
        mutable std::vector<Placed> placed;
    };
    static_assert(std::is_nothrow_move_constructible_v<Group>);

    /// A mark for each step and for each layer of a group.
    struct Marks {
        std::span<std::uint8_t> steps;
        std::span<std::uint8_t> layers;
    };

    /// Marks, within a group, whatever a marked step starts from: its parent, or its layer if it has none, and from a
    /// layer the step or layer that the layer starts from. A step is marked when `seeds(step)` says so, which is asked
    /// once for each step of the layers that `within(layer)` lets through, or when something that starts from it is.
    /// Parents, and the bases of layers, come before what starts from them, so one walk from the back reaches them all.
    template <class Seeds, class Within>
    static void SpreadMarks(const Group& group, Marks marks, Seeds&& seeds, Within&& within);

    /// The scene's, as it is now.
    static const DrawOutline& Current(bool hasMainCamera);

    /// Whether the kept outline is the one that walking every tree of the scene anew finds.
    static bool MatchesAFreshWalk();

    /// Each group in memory of its own, which it keeps while it is taken over from one outline to the next.
    const std::vector<std::unique_ptr<Group>>& Groups() const { return mGroups; }
    std::size_t StepCount() const { return mStepCount; }
    std::size_t LayerCount() const { return mLayerCount; }

private:
    /// How much of a group the next outline can take over.
    enum class Kept { Whole, Layers, Nothing };

    bool IsCurrent(bool hasMainCamera) const;
    void Update(bool hasMainCamera);
    /// Outermost canvases whose trees have not changed keep their groups; the rest are walked, where they may be
    /// with the help of their old groups.
    void Regroup(const std::vector<Kept>& kept);
    void Number();

    std::vector<std::unique_ptr<Group>> mGroups;
    /// The memory of the vector before, for the next regroup.
    std::vector<std::unique_ptr<Group>> mSpare;
    std::size_t mStepCount = 0;
    std::size_t mLayerCount = 0;
    /// What it was made from besides the trees of its groups.
    std::uint64_t mChanges = 0;
    bool mHadMainCamera = false;
    bool mMade = false;
    /// The outermost canvases of all renderers, and whether each was a screen canvas.
    std::vector<std::pair<const Canvas*, bool>> mScreens;
};

template <class Seeds, class Within>
void DrawOutline::SpreadMarks(const Group& group, Marks marks, Seeds&& seeds, Within&& within)
{
    for (std::size_t index = group.layers.size(); index-- > 0;) {
        const Layer& layer = group.layers[index];
        if (!within(layer))
            continue;
        for (std::size_t step = layer.end; step-- > layer.first;) {
            if (seeds(step))
                marks.steps[step] = 1;
            if (const std::int32_t parent = group.steps[step].parent; marks.steps[step])
                (parent >= 0 ? marks.steps[static_cast<std::size_t>(parent)] : marks.layers[index]) = 1;
        }
        if (marks.layers[index] && layer.baseStep >= 0)
            marks.steps[static_cast<std::size_t>(layer.baseStep)] = 1;
        else if (marks.layers[index] && layer.baseLayer >= 0)
            marks.layers[static_cast<std::size_t>(layer.baseLayer)] = 1;
    }
}

} // namespace engine
