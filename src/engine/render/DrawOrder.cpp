#include "engine/render/DrawOrder.h"

#include "engine/core/Prefetch.h"
#include "engine/core/Reversed.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Layout.h"

#include <bit>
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
bool SameBits(float one, float other)
{
    return std::bit_cast<std::uint32_t>(one) == std::bit_cast<std::uint32_t>(other);
}

bool SameBits(const Vec4& one, const Vec4& other)
{
    return SameBits(one.x, other.x) && SameBits(one.y, other.y) && SameBits(one.z, other.z) && SameBits(one.w, other.w);
}

bool SameBits(const Mat4& one, const Mat4& other)
{
    for (int column = 0; column < 4; ++column) {
        if (!SameBits(one[column], other[column]))
            return false;
    }
    return true;
}

/// Shared by the gathers of all orders, which place alike.
std::uint64_t NewPlacing()
{
    static std::uint64_t placings = 0;
    return ++placings;
}

/// How many bytes from its start a walk asks for of each: what a visit and a painting read of a node (its count of
/// moves, its driver), of a graphic or renderer of any kind, of a rectangle (its kept size and pivot) and of a kept
/// paint lies within them.
constexpr std::size_t kNodeBytes = 4 * kCacheLine;
constexpr std::size_t kGraphicBytes = 6 * kCacheLine;
constexpr std::size_t kRectangleBytes = 3 * kCacheLine;
constexpr std::size_t kKeptBytes = 2 * kCacheLine;

/// How many steps ahead of the one that a gather visits it asks for the memory of the node and graphic there.
constexpr std::size_t kVisitAhead = 6;

/// Walks the items that a painting paints, in its order, ahead of the one being painted, and asks for what painting
/// reads of each, as Prefetch does, link by link of the chain that leads there: the item's graphic or renderer, its
/// node, the node's rectangle and what the graphic kept, and what that holds. Each link is asked for a few items after
/// the one that names it, by when that has mostly come in, so that the misses of several items are waited for at once.
template <class Layers, class Item>
class PaintingAhead {
public:
    PaintingAhead(const Layers& layers, std::span<const Item> items, bool onScreen)
        : mLayers(layers), mItems(items), mOnScreen(onScreen)
    {
        for (std::size_t ahead = 0; ahead < kAhead; ++ahead)
            Prefetch(ComponentOf(mRing[ahead] = Next()), kGraphicBytes);
    }

    /// Moves on to the next item that the painting comes to, and asks for what lies ahead of it.
    void Step()
    {
        const Item* item = mRing[mPainted % kAhead] = Next();
        Prefetch(ComponentOf(item), kGraphicBytes);
        if (const Item* nodeAhead = Ahead(kNodeAhead))
            Prefetch(&ComponentOf(nodeAhead)->GetNode(), kNodeBytes);
        if (const Item* rectangleAhead = Ahead(kRectangleAhead)) {
            Prefetch(ComponentOf(rectangleAhead)->GetNode().Driver(), kRectangleBytes);
            if (rectangleAhead->graphic)
                Prefetch(rectangleAhead->graphic->Drawn(), kKeptBytes);
        }
        if (const Item* keptAhead = Ahead(kKeptAhead); keptAhead && keptAhead->graphic && keptAhead->graphic->Drawn())
            keptAhead->graphic->Drawn()->Prefetch();
        ++mPainted;
    }

private:
    /// How far ahead of the item being painted each link is asked for: the item's graphic or renderer, its node, its
    /// rectangle and kept paint, and what that holds.
    static constexpr std::size_t kAhead = 8;
    static constexpr std::size_t kNodeAhead = 6;
    static constexpr std::size_t kRectangleAhead = 4;
    static constexpr std::size_t kKeptAhead = 2;

    /// The graphic or renderer that paints an item.
    static const Component* ComponentOf(const Item* item)
    {
        if (!item)
            return nullptr;
        return item->graphic ? static_cast<const Component*>(item->graphic) : item->renderer;
    }

    /// The item this many ahead of the one being painted, which was walked to before.
    const Item* Ahead(std::size_t ahead) const { return mRing[(mPainted + ahead) % kAhead]; }

    /// The next item that the painting comes to, if any is left.
    const Item* Next()
    {
        while (mLayer < mLayers.size()) {
            const auto& layer = mLayers[mLayer];
            if (layer.onScreen == mOnScreen && mItem < layer.end - layer.begin)
                return &mItems[layer.begin + mItem++];
            ++mLayer;
            mItem = 0;
        }
        return nullptr;
    }

    const Layers& mLayers;
    std::span<const Item> mItems;
    bool mOnScreen;
    std::size_t mLayer = 0;
    std::size_t mItem = 0;
    std::size_t mPainted = 0;
    /// The items walked to ahead, each at its count modulo kAhead.
    std::array<const Item*, kAhead> mRing{};
};

/// Asks for what visiting a step reads, as Prefetch does.
void PrefetchVisit(const DrawOutline::Step& step)
{
    Prefetch(step.node, kNodeBytes);
    Prefetch(step.graphic, 2 * kCacheLine);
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
    mSunk.resize(outline.StepCount());
    mMasks.resize(outline.StepCount());
    mLayerBases.resize(outline.LayerCount());
    const Mat4 world = camera ? camera->WorldToScreenMatrix() : Mat4(1);
    if (mPurpose == Purpose::Touches)
        MarkWhatTakesHits(outline);
    for (const auto& held : outline.Groups()) {
        const DrawOutline::Group& group = *held;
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
    for (const auto& held : outline.Groups()) {
        const DrawOutline::Group& group = *held;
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
    Handed base;
    if (shape.baseStep >= 0) {
        base = mHanded[group.firstStep + shape.baseStep];
    } else if (shape.baseLayer >= 0) {
        base = mLayerBases[group.firstLayer + shape.baseLayer];
    } else {
        Mat4 start = shape.onScreen ? Canvas::WorldToScreenMatrix() : world;
        if (const Node* parent = shape.owner->GetNode().ParentNode())
            start *= parent->WorldMatrix();
        if (group.start.id == 0 || !SameBits(group.start.toScreen, start)) {
            group.start.toScreen = start;
            group.start.id = NewPlacing();
        }
        base = {&group.start.toScreen, group.start.id, &mScreen};
    }
    Layer& layer = mLayers.emplace_back(Layer{shape.owner, shape.onScreen});
    layer.begin = mItems.size();
    layer.found = shape.found;
    const Node& node = shape.owner->GetNode();
    if (shape.isCanvas) {
        base.clip = &mScreen;
        base.clipId = 0;
        base.hasRaycaster = false;
        const Handed& start = mLayerBases[group.firstLayer + (&shape - group.layers.data())] = base;
        for (std::size_t index = shape.first; index < shape.end; ++index) {
            if (const std::size_t ahead = index + kVisitAhead;
                ahead < shape.end && Visits(group.steps[ahead], group.firstStep + ahead))
                PrefetchVisit(group.steps[ahead]);
            const DrawOutline::Step& step = group.steps[index];
            if (Visits(step, group.firstStep + index))
                Visit(step, group.placed[index], group.firstStep + index,
                      step.parent >= 0 ? mHanded[group.firstStep + step.parent] : start);
        }
        // The first step is the canvas's own node, placed from the same start.
        const bool placedFirst =
            shape.first < shape.end && Visits(group.steps[shape.first], group.firstStep + shape.first);
        layer.depth =
            placedFirst ? group.placed[shape.first].toScreen[3].w : (*base.toScreen * node.LocalMatrix())[3].w;
    } else {
        const Mat4 toScreen = *base.toScreen * node.LocalMatrix();
        layer.depth = toScreen[3].w;
        if (mPurpose == Purpose::Drawing)
            mItems.push_back({nullptr, shape.owner, {Projection(toScreen), base.clip}, false});
    }
    if (!std::isfinite(layer.depth))
        layer.depth = 0;
    layer.end = mItems.size();
}

void DrawOrder::Visit(const DrawOutline::Step& shape, DrawOutline::Placed& placed, std::size_t slot,
                      const Handed& inherited)
{
    // Most nodes stay where they are, below parents that stay where they are, from one gather to the next.
    const std::uint64_t moves = shape.node->Moves();
    bool moved = placed.id == 0 || placed.from != inherited.placing || placed.moves != moves;
    if (moved) {
        placed.toScreen = *inherited.toScreen * shape.node->LocalMatrix();
        placed.projection = Projection(placed.toScreen);
        placed.from = inherited.placing;
        placed.moves = moves;
    }
    Handed& handed = mHanded[slot];
    handed = inherited;
    handed.toScreen = &placed.toScreen;
    handed.hasRaycaster |= shape.addsRaycaster;
    if (shape.group) {
        handed.alpha *= shape.group->alpha;
        handed.blocksRaycasts &= shape.group->blocksRaycasts;
    }

    const bool takesHits =
        shape.graphic && handed.hasRaycaster && handed.blocksRaycasts && shape.graphic->RaycastTarget();
    if (mPurpose == Purpose::Drawing) {
        Item item{shape.graphic, nullptr, {placed.projection, handed.clip, Color().WithAlpha(handed.alpha)}, takesHits};
        if (shape.control)
            ShowControlState(*shape.control, item.state);
        if (shape.graphic)
            mItems.push_back(item);
        if (shape.renderer)
            mItems.push_back({nullptr, shape.renderer, item.state, false});
    } else if (takesHits) {
        mItems.push_back({shape.graphic, nullptr, {placed.projection, handed.clip}, true});
    }
    // A mask clips where its node is placed; a pressed graphic sinks only what is on it.
    if (shape.mask)
        Clip(*shape.mask, placed, mMasks[slot], handed);
    if (shape.graphic) {
        const float sink = shape.graphic->Sink();
        moved |= !SameBits(std::exchange(placed.sink, sink), sink);
        // Taking nothing away can still turn a zero's sign.
        const Vec4 sunk = placed.toScreen[3] - placed.toScreen[1] * sink;
        if (!SameBits(sunk, placed.toScreen[3])) {
            Mat4& own = mSunk[slot] = placed.toScreen;
            own[3] = sunk;
            handed.toScreen = &own;
        }
    }
    if (moved)
        placed.id = NewPlacing();
    handed.placing = placed.id;
}

void DrawOrder::Clip(const Mask& mask, const DrawOutline::Placed& placed, MaskClip& kept, Handed& handed)
{
    // A clip is worked out from these alone, and most masks stay where they are from one gather to the next.
    const Rect rect = mask.RT().GetRect();
    if (kept.outer != handed.clipId || kept.rect != rect || kept.radius != mask.radius ||
        kept.placed != placed.toScreen) {
        kept.region = *handed.clip;
        kept.region.Intersect(rect, mask.radius, placed.projection);
        kept.outer = handed.clipId;
        kept.rect = rect;
        kept.radius = mask.radius;
        kept.placed = placed.toScreen;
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
    PaintingAhead ahead(mLayers, std::span<const Item>(mItems), onScreen);
    for (const Layer& layer : mLayers) {
        if (layer.onScreen != onScreen)
            continue;
        for (const Item& item : std::span(mItems).subspan(layer.begin, layer.end - layer.begin)) {
            ahead.Step();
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
