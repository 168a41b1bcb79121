/*
 * Works out a rectangle's size and place from its anchors, size delta, position and pivot and from
 * its parent's size. Setters go through Reshape, which drops kept sizes, queues layout and passes
 * the change on to stretched children. Layout writes its results back through Place and SetLength,
 * which do not queue the rectangle itself again. Readers of values that layout may rewrite flush
 * it first. Fields read from data are written directly and take effect together in
 * OnFieldsChanged.
 */
#include "engine/widgets/RectTransform.h"

#include "engine/render/Projection.h"
#include "engine/scene/Fields.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Layout.h"

#include <map>

namespace engine {
namespace {

/// The part of the parent that a rectangle is tied to.
struct Anchor {
    // Both corners are fractions of the parent's size, from (0, 0) at the bottom left to (1, 1) at
    // the top right.
    Vec2 min;
    Vec2 max;
};

void ReadField(const FieldValue& value, Anchor& field)
{
    static const std::map<std::string_view, Anchor> kNamed{
        {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}}}, {"top", {{0.5f, 1}, {0.5f, 1}}},
        {"bottom", {{0.5f, 0}, {0.5f, 0}}},       {"left", {{0, 0.5f}, {0, 0.5f}}},
        {"right", {{1, 0.5f}, {1, 0.5f}}},        {"top-left", {{0, 1}, {0, 1}}},
        {"top-right", {{1, 1}, {1, 1}}},          {"bottom-left", {{0, 0}, {0, 0}}},
        {"bottom-right", {{1, 0}, {1, 0}}},       {"fill", {{0, 0}, {1, 1}}},
        {"fill-x", {{0, 0.5f}, {1, 0.5f}}},       {"fill-y", {{0.5f, 0}, {0.5f, 1}}},
        {"fill-top", {{0, 1}, {1, 1}}},           {"fill-bottom", {{0, 0}, {1, 0}}},
        {"fill-left", {{0, 0}, {0, 1}}},          {"fill-right", {{1, 0}, {1, 1}}},
    };
    if (const auto named = kNamed.find(value.Text()); named != kNamed.end()) {
        field = named->second;
        return;
    }
    std::array<float, 4> n{};
    const bool isPoint = value.ToFloats(n, 2) == 2;
    // Two numbers tie the rectangle to a single point: "0.5 1" means the same as "top".
    field = {{n[0], n[1]}, isPoint ? Vec2(n[0], n[1]) : Vec2(n[2], n[3])};
}

/// On the edge that the rectangle is tied to, and else in the middle.
Vec2 NaturalPivot(const Anchor& anchor)
{
    Vec2 pivot(0.5f);
    for (const int axis : {0, 1}) {
        if (anchor.min[axis] == anchor.max[axis] && (anchor.min[axis] == 0 || anchor.min[axis] == 1))
            pivot[axis] = anchor.min[axis];
    }
    return pivot;
}

Projection ProjectionOf(const Node& node)
{
    return Projection(Canvas::ViewOf(node) * node.WorldMatrix());
}

} // namespace

REGISTER_COMPONENT(RectTransform);
REGISTER_COMPONENT_AS("Rect", RectTransform);

void ReadField(const FieldValue& value, Margins& field)
{
    std::array<float, 4> n{};
    const std::size_t count = value.ToFloats(n, 1);
    if (count == 3)
        value.Fail("one, two or four numbers");
    // The remainder repeats a short list: "10 20" gives 10 at the left and right and 20 at the top
    // and bottom.
    field = {n[0], n[1 % count], n[2 % count], n[3 % count]};
}

// The cast is unchecked, so another kind of TransformDriver would break every caller.
RectTransform* RectTransform::Of(const Node* node)
{
    // Rectangles are the only drivers there are.
    return node ? static_cast<RectTransform*>(node->Driver()) : nullptr;
}

Vec2 RectTransform::AnchorMin() const
{
    // Place rewrites the anchors of whatever a group places.
    Layout::Flush();
    return mAnchorMin;
}

Vec2 RectTransform::AnchorMax() const
{
    Layout::Flush();
    return mAnchorMax;
}

Vec2 RectTransform::AnchoredPosition() const
{
    // Only a group moves what it places: any other rectangle is where it was put, and its layout can wait.
    if (Layout::IsPlacedByGroup(*this))
        Layout::Flush();
    return mPosition;
}

Vec2 RectTransform::SizeDelta() const
{
    Layout::Flush();
    return mSizeDelta;
}

void RectTransform::SetAnchorMin(Vec2 anchor)
{
    Reshape(mAnchorMin, anchor);
}

void RectTransform::SetAnchorMax(Vec2 anchor)
{
    Reshape(mAnchorMax, anchor);
}

void RectTransform::SetPivot(Vec2 pivot)
{
    Reshape(mPivot, pivot);
}

void RectTransform::SetAnchoredPosition(Vec2 position)
{
    // A position enters into no size, so kept sizes stay valid and Changed() is not called.
    if (std::exchange(mPosition, position) == position)
        return;
    Moved(GetNode());
    // The group then puts its item back where it belongs.
    if (Layout::IsPlacedByGroup(*this))
        Layout::Invalidate(*this);
}

void RectTransform::SetSizeDelta(Vec2 size)
{
    Reshape(mSizeDelta, size);
}

Vec2 RectTransform::Size() const
{
    // Comes before the comparison, because layout can change sizes and with them the count.
    Layout::Flush();
    // A size depends on those of the parents that it stretches with, so each is kept while no rectangle changes.
    if (mKeptSize.made != Changes())
        mKeptSize = {AnchoredSize() + mSizeDelta, Changes()};
    return mKeptSize.size;
}

void RectTransform::SetSize(Vec2 size)
{
    // AnchoredSize reads the anchors as they stand, and pending layout may still change them.
    Layout::Flush();
    SetSizeDelta(size - AnchoredSize());
}

void RectTransform::SetDefaultSize(Vec2 size)
{
    if (mSizeDelta == Vec2() && !Stretches())
        SetSizeDelta(size);
}

Rect RectTransform::GetRect() const
{
    const Vec2 size = Size();
    // With pivot (0.5, 1), a size of 200 by 100 gives x from -100 to 100 and y from -100 to 0.
    return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() const
{
    return ProjectionOf(GetNode()).BoxAround(GetRect());
}

Vec2 RectTransform::ScreenToLocal(Vec2 point) const
{
    return ProjectionOf(GetNode()).ToLocal(point).value_or(Vec2());
}

Vec3 RectTransform::ScreenToWorld(Vec2 point) const
{
    return GetNode().ToWorld({ScreenToLocal(point), 0});
}

bool RectTransform::ContainsScreenPoint(Vec2 point) const
{
    // Not by way of ScreenToLocal, whose fallback of (0, 0) is the pivot and would often count as
    // a hit.
    const auto local = ProjectionOf(GetNode()).ToLocal(point);
    return local && GetRect().Contains(*local);
}

void RectTransform::Place(int axis, float start, float length)
{
    const float before = Size()[axis];
    // Ties x to the parent's left edge (0) and y to its top edge (1), from which the start is
    // measured.
    mAnchorMin[axis] = mAnchorMax[axis] = static_cast<float>(axis);
    mSizeDelta[axis] = length;
    // The position is that of the pivot, and y points up: start 10 and length 40 with the pivot in
    // the middle give 30 along x and -30 along y.
    mPosition[axis] = axis == 0 ? start + length * mPivot.x : -start - length * (1 - mPivot.y);
    Changed();
    Moved(GetNode());
    if (length != before)
        InvalidateStretchedChildren();
}

void RectTransform::SetLength(int axis, float length)
{
    const float delta = length - AnchoredSize()[axis];
    // Stopping at an unchanged value lets repeated layout come to rest.
    if (std::exchange(mSizeDelta[axis], delta) == delta)
        return;
    Changed();
    // Where the children are placed depends on this size.
    Moved(GetNode());
    InvalidateStretchedChildren();
}

Vec3 RectTransform::DrivenPosition(Vec3 stored) const
{
    Layout::Flush();
    return {AnchorPoint() + mPosition, stored.z};
}

void RectTransform::OnPositionSet(Vec3 position)
{
    Layout::Flush();
    // The inverse of DrivenPosition, except that z is not taken from here.
    SetAnchoredPosition(Vec2(position) - AnchorPoint());
}

Vec2 RectTransform::AnchoredSize() const
{
    const RectTransform* parent = Stretches() ? Parent() : nullptr;
    return parent ? parent->Size() * (mAnchorMax - mAnchorMin) : Vec2();
}

Vec2 RectTransform::AnchorPoint() const
{
    const RectTransform* parent = Parent();
    // Counted from the parent's pivot, the origin of its space: in a parent of 400 by 300 with a
    // centred pivot, the "top" anchor lies at (0, 150).
    return parent ? parent->Size() * (mAnchorMin + (mAnchorMax - mAnchorMin) * mPivot - parent->mPivot) : Vec2();
}

void RectTransform::Reshape(Vec2& field, Vec2 value)
{
    if (std::exchange(field, value) != value)
        Reshaped();
}

void RectTransform::Reshaped()
{
    // Has to come first: Size() compares the count to tell whether its kept size still holds.
    Changed();
    Moved(GetNode());
    Layout::Invalidate(*this);
    InvalidateStretchedChildren();
}

void RectTransform::InvalidateStretchedChildren() const
{
    // Goes on down through Reshaped to stretched descendants. Other children keep their size.
    for (const auto& child : GetNode().ChildNodes()) {
        if (RectTransform* rect = Of(child.get()); rect && rect->Stretches())
            rect->Reshaped();
    }
}

void RectTransform::OnChildrenChanged()
{
    Layout::Invalidate(*this);
}

void RectTransform::Bind(Fields& f)
{
    f("x", mPosition.x);
    f("y", mPosition.y);
    f("size", mSizeDelta);
    f("width", mSizeDelta.x);
    f("height", mSizeDelta.y);
    f("anchorMin", mAnchorMin);
    f("anchorMax", mAnchorMax);
    f("pivotPoint", mPivot);
    f("fit", mFit);
    f("maxWidth", mMaxWidth);
    f("flex", mFlex);
    f("ignoreLayout", mIgnoreLayout);
    // The anchors are set at once, but their pivot waits, because an explicit one wins in
    // whichever order they are read.
    f.Setter<Anchor>("anchor", [this](Anchor anchor) {
        mAnchorMin = anchor.min;
        mAnchorMax = anchor.max;
        mShorthand.anchorPivot = NaturalPivot(anchor);
    });
    f.Setter<Vec2>("pivot", [this](Vec2 pivot) { mShorthand.pivot = pivot; });
    f.Setter<Margins>("inset", [this](Margins inset) { mShorthand.inset = inset; });
}

void RectTransform::OnFieldsChanged()
{
    // Emptied as it is taken, or the next change of fields would add the same inset to the
    // position again.
    const Shorthand shorthand = std::exchange(mShorthand, {});
    mPivot = shorthand.pivot.value_or(shorthand.anchorPivot.value_or(mPivot));
    // A template's own size must not be added to the room that its user has it fill.
    for (const int axis : {0, 1}) {
        // A size delta of 200 becomes 0 here, while -20, which leaves a gap, stays.
        if (shorthand.anchorPivot && mAnchorMin[axis] != mAnchorMax[axis])
            mSizeDelta[axis] = std::min(mSizeDelta[axis], 0.0f);
    }
    if (const auto& inset = shorthand.inset) {
        const Vec2 low(inset->left, inset->bottom);
        const Vec2 high(inset->right, inset->top);
        for (const int axis : {0, 1}) {
            if (mAnchorMin[axis] != mAnchorMax[axis])
                mSizeDelta[axis] = -low[axis] - high[axis];
            // Stretched across 400 with a centred pivot, insets of 10 and 30 give a size delta of
            // -40 and a shift of 5 - 15 = -10, so the rectangle spans 10 to 370. The shift is
            // added to any x or y that was given.
            mPosition[axis] += low[axis] * (1 - mPivot[axis]) - high[axis] * mPivot[axis];
        }
    }
    Reshaped();
}

} // namespace engine
