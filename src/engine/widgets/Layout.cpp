/*
 * Settles widths and then heights of widgets, and only when a result is asked for. Changes queue a
 * rectangle through Layout::Invalidate; Layout::Flush later climbs from it to the outermost group
 * that bears on its place and solves downwards from there. A group measures its children in
 * PreferredSize and puts them in place in Arrange, one axis at a time. Arranging can queue
 * stretched children, which then wait for the next round.
 */
#include "engine/widgets/Layout.h"

#include "engine/scene/Fields.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Graphic.h"

#include <unordered_set>

namespace engine {
namespace {

/// Rules that contradict each other never come to rest.
constexpr int kMostRounds = 16;

// Held by Ref because a node can go before the next flush; FlushPending skips an entry whose Get()
// gives null.
std::vector<Ref<RectTransform>> gPending;
// Solving reads sizes, and Size() calls Flush: while this is set, such calls return at once
// instead of starting over.
bool gFlushing = false;

template <class T>
T* EnabledOn(const Node* node)
{
    T* component = node ? node->Peek<T>() : nullptr;
    return component && component->IsEnabled() ? component : nullptr;
}

/// The length that a rectangle takes along an axis when no group stretches it.
float OwnLength(const RectTransform& rect, int axis)
{
    if (!rect.Fits(axis))
        return rect.Size()[axis];
    // Stays 0 if the node has neither an enabled group nor a graphic to fit.
    float length = 0;
    if (const auto* group = EnabledOn<LayoutGroup>(&rect.GetNode()))
        length = group->PreferredSize(axis);
    else if (const auto* graphic = rect.GetNode().Peek<Graphic>())
        length = graphic->PreferredSize(axis);
    return axis == 0 && rect.MaxWidth() > 0 ? std::min(length, rect.MaxWidth()) : length;
}

/// Settles one axis of a rectangle that has got its place, and of what its group places.
void Settle(RectTransform& rect, int axis)
{
    // Fitted before the group arranges, because the group's room follows from this size.
    if (const auto* aspect = EnabledOn<AspectFitter>(&rect.GetNode()))
        rect.SetLength(axis, aspect->FittedSize()[axis]);
    if (auto* group = EnabledOn<LayoutGroup>(&rect.GetNode())) {
        // Items get their length here first, so that groups among them know their room when the
        // recursion reaches them.
        group->Arrange(axis);
        for (RectTransform* item : group->Items())
            Settle(*item, axis);
    }
}

void Solve(RectTransform& root)
{
    // Heights can follow from widths: a grid's column count, and so its number of rows, depends on
    // its width.
    for (const int axis : {0, 1}) {
        if (root.Fits(axis))
            root.SetLength(axis, OwnLength(root, axis));
        Settle(root, axis);
    }
}

[[gnu::noinline]] void FlushPending()
{
    gFlushing = true;
    // Solving can queue more rectangles, which make up the next round. What is still queued after
    // the last round is dropped.
    for (int round = 0; round < kMostRounds && !gPending.empty(); ++round) {
        std::unordered_set<const RectTransform*> solved;
        // The list is emptied before the loop, because solving appends to it meanwhile.
        for (const Ref<RectTransform>& pending : std::exchange(gPending, {})) {
            RectTransform* root = pending.Get();
            if (!root || root->GetNode().IsTemplate())
                continue;
            // One item's change can move its siblings, so the group is solved in its place.
            // IsPlacedByGroup has made sure that the parent and its group exist.
            while (Layout::IsPlacedByGroup(*root))
                root = &root->GetNode().ParentNode()->Peek<LayoutGroup>()->RT();
            // Several changed items of one row lead to the same root, which is solved once per
            // round.
            if (solved.insert(root).second)
                Contained([&] { Solve(*root); });
        }
    }
    gPending.clear();
    gFlushing = false;
}

[[maybe_unused]] const bool kJoinsFrame = (Frame::sOnLayout.Add(&Layout::Flush), true);

} // namespace

REGISTER_COMPONENT_AS("Row", RowGroup, RectTransform);
REGISTER_COMPONENT_AS("Column", ColumnGroup, RectTransform);
REGISTER_COMPONENT_AS("Grid", GridGroup, RectTransform);
REGISTER_COMPONENT_AS("Aspect", AspectFitter, RectTransform);

bool Layout::IsPlacedByGroup(const RectTransform& rect)
{
    const Node& node = rect.GetNode();
    return !rect.IgnoreLayout() && node.IsActiveSelf() && EnabledOn<LayoutGroup>(node.ParentNode());
}

void Layout::Invalidate(RectTransform& rect)
{
    // Catches only a repeat of the latest entry; other duplicates fall away in FlushPending.
    if (gPending.empty() || gPending.back().Get() != &rect)
        gPending.emplace_back(&rect);
}

void Layout::Flush()
{
    // Asked before nearly every read of a rectangle, and mostly with nothing to do: the work lies apart, so that the
    // question costs a call and no more.
    if (!gPending.empty() && !gFlushing)
        FlushPending();
}

void LayoutWidget::Changed() const
{
    if (RectTransform* rect = RectTransform::Of(&GetNode()))
        Layout::Invalidate(*rect);
}

std::vector<RectTransform*> LayoutGroup::Items() const
{
    std::vector<RectTransform*> items;
    for (const auto& child : GetNode().ChildNodes()) {
        RectTransform* rect = RectTransform::Of(child.get());
        if (rect && child->IsActiveSelf() && !rect->IgnoreLayout())
            items.push_back(rect);
    }
    return items;
}

float LayoutGroup::PaddingAlong(int axis) const
{
    return axis == 0 ? mPadding.left + mPadding.right : mPadding.top + mPadding.bottom;
}

float LayoutGroup::Room(int axis) const
{
    return RT().Size()[axis] - PaddingAlong(axis);
}

float LayoutGroup::Start(int axis, float length) const
{
    // The factor is the share of the free room that goes before the content. With padding 10, room
    // 300, length 100 and factor 0.5, the content starts at 10 + 200 * 0.5 = 110.
    return (axis == 0 ? mPadding.left : mPadding.top) + (Room(axis) - length) * AlignFactors(mAlign)[axis];
}

void LayoutGroup::Bind(Fields& f)
{
    f("padding", mPadding);
    f("align", mAlign);
}

float LineGroup::FlexOf(const RectTransform& item) const
{
    return item.Flex() <= 0 && mExpand ? 1 : item.Flex();
}

// Across the line the longest item counts. Along it, a flexible item adds only its spacing:
// lengths 50 and 70 around one, with spacing 10, come to 140 before padding.
float LineGroup::PreferredSize(int axis) const
{
    const std::vector<RectTransform*> items = Items();
    float length = 0;
    for (const RectTransform* item : items) {
        if (axis != mAxis)
            length = std::max(length, OwnLength(*item, axis));
        else
            length += (FlexOf(*item) > 0 ? 0 : OwnLength(*item, axis)) + (item != items.front() ? mSpacing : 0);
    }
    return length + PaddingAlong(axis);
}

void LineGroup::Arrange(int axis)
{
    const std::vector<RectTransform*> items = Items();
    if (axis != mAxis) {
        for (RectTransform* item : items) {
            const float length = mStretch ? Room(axis) : OwnLength(*item, axis);
            item->Place(axis, Start(axis, length), length);
        }
        return;
    }

    float flex = 0;
    for (const RectTransform* item : items)
        flex += FlexOf(*item);
    const float fixed = PreferredSize(axis) - PaddingAlong(axis);
    // Not below 0, or flexible items would get negative lengths in a crowded line. With room 300
    // and 140 fixed, items of flex 1 and 3 share 160 as 40 and 120.
    const float spare = flex > 0 ? std::max(Room(axis) - fixed, 0.0f) : 0;
    float start = Start(axis, fixed + spare);
    for (RectTransform* item : items) {
        const float length = FlexOf(*item) > 0 ? spare * FlexOf(*item) / flex : OwnLength(*item, axis);
        item->Place(axis, start, length);
        start += length + mSpacing;
    }
}

void LineGroup::Bind(Fields& f)
{
    LayoutGroup::Bind(f);
    f("spacing", mSpacing);
    f("stretch", mStretch);
    f("expand", mExpand);
}

int GridGroup::Columns() const
{
    // Cells that were computed to fill the width exactly must not lose a column to rounding.
    constexpr float kSlack = 0.01f;
    // Since n cells have n - 1 gaps, one spacing is added to the room: 320 of room with cells of
    // 100 and spacing 10 gives 330 / 110 = 3. There is at least one column, as Extent and Arrange
    // divide by the count.
    return mColumns > 0 ? mColumns : std::max(ToInt((Room(0) + mSpacing.x + kSlack) / (mCellSize.x + mSpacing.x)), 1);
}

float GridGroup::Extent(int axis, int items) const
{
    if (items == 0)
        return 0;
    // Seven items in three columns take (7 - 1) / 3 + 1 = 3 rows.
    const int cells = axis == 0 ? std::min(items, Columns()) : (items - 1) / Columns() + 1;
    return static_cast<float>(cells) * (mCellSize[axis] + mSpacing[axis]) - mSpacing[axis];
}

float GridGroup::PreferredSize(int axis) const
{
    return Extent(axis, static_cast<int>(Items().size())) + PaddingAlong(axis);
}

void GridGroup::Arrange(int axis)
{
    const std::vector<RectTransform*> items = Items();
    const int count = static_cast<int>(items.size());
    const int columns = Columns();
    // The block is aligned as a whole, so a last row that is not full still begins at the first
    // column.
    const float start = Start(axis, Extent(axis, count));
    for (int i = 0; i < count; ++i) {
        const int cell = axis == 0 ? i % columns : i / columns;
        items[i]->Place(axis, start + static_cast<float>(cell) * (mCellSize[axis] + mSpacing[axis]), mCellSize[axis]);
    }
}

void GridGroup::Bind(Fields& f)
{
    LayoutGroup::Bind(f);
    f("cell", mCellSize);
    f("spacing", mSpacing);
    f("columns", mColumns);
}

Vec2 AspectFitter::FittedSize() const
{
    const RectTransform* parent = RectTransform::Of(GetNode().ParentNode());
    const Vec2 own = RT().Size();
    const Vec2 room = parent ? parent->Size() : own;
    // Written this way round so that NaN, too, leaves the size alone.
    if (!(mRatio > 0))
        return own;
    const Vec2 shape(mRatio, 1);
    switch (mMode) {
    case Mode::HeightFromWidth: return {own.x, own.x / mRatio};
    case Mode::WidthFromHeight: return shape * own.y;
    // In a parent of 400 by 300, a ratio of 2 gives 400 by 200 here, and 600 by 300 for Cover.
    case Mode::Inside: return shape * std::min(room.x / mRatio, room.y);
    case Mode::Cover: break;
    }
    return shape * std::max(room.x / mRatio, room.y);
}

void AspectFitter::Bind(Fields& f)
{
    f("mode", mMode);
    f("ratio", mRatio);
}

} // namespace engine
