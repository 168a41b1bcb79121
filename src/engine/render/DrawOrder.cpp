#include "engine/render/DrawOrder.h"

#include "engine/core/Reversed.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Layout.h"

#include <bit>
#include <cstring>
#include <tuple>

namespace engine {
namespace {

constexpr Rect kScreen{0, 0, Screen::kSize.x, Screen::kSize.y};
constexpr float kHeldBrightness = 0.88f;
/// How far beyond its rectangle a graphic is expected to draw, in its own units.
constexpr float kOverhang = 320;

void ShowControlState(const Control& control, PaintState& state)
{
    state.grey = control.LooksDisabled();
    if (Pointers::IsHolding(control.GetNode()) && control.Responds())
        state.tint = (state.tint * kHeldBrightness).WithAlpha(state.tint.a);
}

/// Equal to the bit, so that what was worked out from one is what the other would give.
bool SameBits(const Mat4& one, const Mat4& other)
{
    return std::memcmp(&one, &other, sizeof(Mat4)) == 0;
}

bool SameBits(float one, float other)
{
    return std::bit_cast<std::uint32_t>(one) == std::bit_cast<std::uint32_t>(other);
}

/// Shared by the gathers of all orders, which place alike.
std::uint64_t NewPlacing()
{
    static std::uint64_t placings = 0;
    return ++placings;
}

bool MayBeSeen(const Graphic& graphic, const PaintState& state)
{
    const Rect rect = graphic.RT().GetRect();
    return state.clip->MayTouch(
        state.projection.BoxAround(Rect::FromCorners(rect.Min() - kOverhang, rect.Max() + kOverhang)));
}

} // namespace

DrawOrder::DrawOrder(Purpose purpose) : mPurpose(purpose), mScreen(Region::Of(kScreen))
{
    Gather();
}

void DrawOrder::Gather()
{
    // What is kept of the last gather is right only once all rectangles are in place.
    Layout::Flush();
    mLayers.clear();
    mItems.clear();
    const Ref<Camera> camera = Camera::Main();
    const DrawOutline& outline = DrawOutline::Current(camera != nullptr);
    mHanded.resize(outline.StepCount());
    mMasks.resize(outline.StepCount());
    mLayerBases.resize(outline.LayerCount());
    const Mat4 world = camera ? camera->WorldToScreenMatrix() : Mat4(1);
    if (mPurpose == Purpose::Touches)
        MarkWhatTakesHits(outline);
    for (const DrawOutline::Group& group : outline.Groups()) {
        for (const DrawOutline::Layer& layer : group.layers) {
            if (Visits(layer, group.firstLayer + (&layer - group.layers.data())))
                GatherLayer(group, layer, world);
        }
    }
    // As a stable sort would, without the memory that one takes.
    std::ranges::sort(mLayers, {}, [](const Layer& layer) {
        return std::tuple(layer.onScreen, layer.owner->GetSortingLayer(), layer.owner->SortingOrder(), -layer.depth,
                          layer.found);
    });
}

bool DrawOrder::Visits(const DrawOutline::Step& step, std::size_t slot) const
{
    return mPurpose == Purpose::Drawing || (step.leadsToHits && mStepsTakingHits[slot]);
}

bool DrawOrder::Visits(const DrawOutline::Layer& layer, std::size_t slot) const
{
    return mPurpose == Purpose::Drawing || (layer.leadsToHits && mLayersTakingHits[slot]);
}

void DrawOrder::MarkWhatTakesHits(const DrawOutline& outline)
{
    // Within what leads to hits at all: a graphic that is not a raycast target now needs no place, and a branch
    // without one needs none either.
    mStepsTakingHits.assign(outline.StepCount(), 0);
    mLayersTakingHits.assign(outline.LayerCount(), 0);
    for (const DrawOutline::Group& group : outline.Groups()) {
        const std::span steps = std::span(mStepsTakingHits).subspan(group.firstStep, group.steps.size());
        const std::span layers = std::span(mLayersTakingHits).subspan(group.firstLayer, group.layers.size());
        DrawOutline::SpreadMarks(
            group, {steps, layers},
            [&](std::size_t step) {
                const DrawOutline::Step& shape = group.steps[step];
                return shape.leadsToHits && shape.graphic && shape.graphic->RaycastTarget();
            },
            [](const DrawOutline::Layer& layer) { return layer.leadsToHits; });
    }
}

void DrawOrder::GatherLayer(const DrawOutline::Group& group, const DrawOutline::Layer& shape, const Mat4& world)
{
    Handed base{};
    if (shape.baseStep >= 0) {
        base = mHanded[group.firstStep + shape.baseStep];
    } else if (shape.baseLayer >= 0) {
        base = mLayerBases[group.firstLayer + shape.baseLayer];
    } else {
        base = {shape.onScreen ? Canvas::WorldToScreenMatrix() : world, 0, &mScreen};
        if (const Node* parent = shape.owner->GetNode().ParentNode())
            base.toScreen *= parent->WorldMatrix();
        if (group.start.id == 0 || !SameBits(group.start.toScreen, base.toScreen)) {
            group.start.toScreen = base.toScreen;
            group.start.id = NewPlacing();
        }
        base.placing = group.start.id;
    }
    const Mat4 toScreen = base.toScreen * shape.owner->GetNode().LocalMatrix();
    Layer& layer = mLayers.emplace_back(Layer{shape.owner, shape.onScreen});
    layer.depth = std::isfinite(toScreen[3].w) ? toScreen[3].w : 0;
    layer.begin = mItems.size();
    layer.found = shape.found;
    if (shape.isCanvas) {
        base.clip = &mScreen;
        base.clipId = 0;
        base.hasRaycaster = false;
        const Handed& start = mLayerBases[group.firstLayer + (&shape - group.layers.data())] = base;
        for (std::size_t index = shape.first; index < shape.end; ++index) {
            const DrawOutline::Step& step = group.steps[index];
            if (Visits(step, group.firstStep + index))
                Visit(step, group.placed[index], group.firstStep + index,
                      step.parent >= 0 ? mHanded[group.firstStep + step.parent] : start);
        }
    } else if (mPurpose == Purpose::Drawing) {
        mItems.push_back({nullptr, shape.owner, {Projection(toScreen), base.clip}, false});
    }
    mLayers.back().end = mItems.size();
}

void DrawOrder::Visit(const DrawOutline::Step& shape, DrawOutline::Placed& placed, std::size_t slot,
                      const Handed& inherited)
{
    // Most nodes stay where they are, below parents that stay where they are, from one gather to the next.
    const std::uint64_t moves = shape.node->Moves();
    bool moved = placed.id == 0 || placed.from != inherited.placing || placed.moves != moves;
    if (moved) {
        placed.toScreen = inherited.toScreen * shape.node->LocalMatrix();
        placed.from = inherited.placing;
        placed.moves = moves;
    }
    Handed& handed = mHanded[slot];
    handed.toScreen = placed.toScreen;
    handed.clip = inherited.clip;
    handed.clipId = inherited.clipId;
    handed.alpha = inherited.alpha;
    handed.hasRaycaster = inherited.hasRaycaster || shape.addsRaycaster;
    handed.blocksRaycasts = inherited.blocksRaycasts;
    if (shape.group) {
        handed.alpha *= shape.group->alpha;
        handed.blocksRaycasts &= shape.group->blocksRaycasts;
    }

    const bool drawing = mPurpose == Purpose::Drawing;
    const bool takesHits =
        shape.graphic && handed.hasRaycaster && handed.blocksRaycasts && shape.graphic->RaycastTarget();
    const bool needsProjection = drawing || takesHits || shape.mask;
    const Projection projection = needsProjection ? Projection(handed.toScreen) : Projection();
    if (drawing) {
        PaintState state{projection, handed.clip, Color().WithAlpha(handed.alpha)};
        if (shape.control)
            ShowControlState(*shape.control, state);
        if (shape.graphic)
            mItems.push_back({shape.graphic, nullptr, state, takesHits});
        if (shape.renderer)
            mItems.push_back({nullptr, shape.renderer, state, false});
    } else if (takesHits) {
        mItems.push_back({shape.graphic, nullptr, {projection, handed.clip}, true});
    }
    // A mask clips where its node is placed; a pressed graphic sinks only what is on it.
    if (shape.mask)
        Clip(*shape.mask, projection, mMasks[slot], handed);
    if (shape.graphic) {
        const float sink = shape.graphic->Sink();
        handed.toScreen[3] -= handed.toScreen[1] * sink;
        moved |= !SameBits(std::exchange(placed.sink, sink), sink);
    }
    if (moved)
        placed.id = NewPlacing();
    handed.placing = placed.id;
}

void DrawOrder::Clip(const Mask& mask, const Projection& projection, MaskClip& kept, Handed& handed)
{
    // A clip is worked out from these alone, and most masks stay where they are from one gather to the next.
    const Mat4& placed = handed.toScreen;
    const Rect rect = mask.RT().GetRect();
    if (kept.outer != handed.clipId || kept.rect != rect || kept.radius != mask.radius || kept.placed != placed) {
        kept.region = *handed.clip;
        kept.region.Intersect(rect, mask.radius, projection);
        kept.outer = handed.clipId;
        kept.rect = rect;
        kept.radius = mask.radius;
        kept.placed = placed;
        kept.id = ++mClipsMade;
    }
    handed.clip = &kept.region;
    handed.clipId = kept.id;
}

void DrawOrder::Paint(DrawList& list, float density, Painting painting) const
{
    list.Clear();
    Painter painter(list, density, painting);
    if (const Ref<Camera> camera = Camera::Main()) {
        list.background = camera->background;
        PaintLayers(painter, false);
        if (const auto* overlay = camera->GetNode().Peek<ScreenOverlay>(); overlay && overlay->IsEnabled()) {
            painter.Begin({{}, &mScreen});
            painter.Fill(kScreen, overlay->color.WithAlpha(overlay->intensity / ScreenOverlay::kOpaque));
        }
    }
    PaintLayers(painter, true);
    painter.Flush();
}

void DrawOrder::PaintLayers(Painter& painter, bool onScreen) const
{
    for (const Layer& layer : mLayers) {
        if (layer.onScreen != onScreen)
            continue;
        for (const Item& item : std::span(mItems).subspan(layer.begin, layer.end - layer.begin)) {
            if (item.state.tint.a <= 0 || (item.graphic && !MayBeSeen(*item.graphic, item.state)))
                continue;
            painter.Begin(item.state);
            if (item.graphic)
                item.graphic->DrawOrReuse(painter);
            else
                item.renderer->Draw(painter);
        }
    }
}

Node* DrawOrder::HitTest(Vec2 point) const
{
    for (const auto& layer : Reversed(mLayers)) {
        for (std::size_t i = layer.end; i-- > layer.begin;) {
            const Item& item = mItems[i];
            if (!item.takesHits || !item.state.clip->Contains(point))
                continue;
            const auto local = item.state.projection.ToLocal(point);
            if (local && item.graphic->HitRect().Contains(*local))
                return &item.graphic->GetNode();
        }
    }
    return nullptr;
}

} // namespace engine
