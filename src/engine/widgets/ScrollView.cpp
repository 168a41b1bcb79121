/*
 * Scrolls a content rectangle by changing its anchored position within the limits that RangeOf
 * works out. Dragging and the wheel move it directly; OnLateUpdate measures the speed during a
 * drag and afterwards hands over to Coast, which lets the fling run out and an overshoot spring
 * back. Once a frame it also places the thumb and reports a changed position, whoever changed it.
 */
#include "engine/widgets/ScrollView.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Fields.h"

namespace engine {
namespace {

constexpr float kWheelStep = 110;
/// How much of a pull beyond the end the content follows.
constexpr float kGive = 0.3f;
// Rates at which a fling slows down and an overshoot springs back, per second.
constexpr float kFriction = 2.5f;
constexpr float kSpring = 14;
// In units per second; a slower fling stops altogether.
constexpr float kSlowestCoast = 8;
constexpr float kShortestThumb = 48;
constexpr float kThumbMargin = 10;

} // namespace

REGISTER_COMPONENT(ScrollView, RectTransform);

float ScrollView::Range::Clamp(float position) const
{
    // The start is the larger number, so the usual order of the bounds is reversed.
    return std::max(std::min(position, start), end);
}

RectTransform* ScrollView::Content() const
{
    // Looked up at each call and null if the path leads to no rectangle, which callers have to
    // expect.
    return RectTransform::Of(GetNode().TryFind(mContentPath).Get());
}

// At the start the left or bottom edges of content and viewport meet, at the end the right or top
// ones. Content of 1000 in a room of 300, with anchor and pivot at the top, has start 1000 - 300 =
// 700 and end 0.
ScrollView::Range ScrollView::RangeOf(const RectTransform& content, int axis) const
{
    const RectTransform* viewport = RectTransform::Of(content.GetNode().ParentNode());
    const float room = (viewport ? *viewport : RT()).Size()[axis];
    const float length = content.Size()[axis];
    const float pivot = content.Pivot()[axis];
    const float start =
        length * pivot - room * LerpUnclamped(content.AnchorMin()[axis], content.AnchorMax()[axis], pivot);
    if (length > room)
        return {start, start + room - length};
    // Content that fits rests against the edge that its pivot is on.
    const float rest = start + (room - length) * pivot;
    return {rest, rest};
}

float ScrollView::NormalizedPosition(int axis) const
{
    const RectTransform* content = Content();
    if (!content)
        return 0;
    const Range range = RangeOf(*content, axis);
    return InverseLerp(range.start, range.end, content->AnchoredPosition()[axis]);
}

void ScrollView::SetNormalizedPosition(int axis, float position)
{
    RectTransform* content = Content();
    if (!content)
        return;
    const Range range = RangeOf(*content, axis);
    Vec2 place = content->AnchoredPosition();
    // The end is taken as it is, without rounding from the interpolation.
    place[axis] = position >= 1 ? range.end : Lerp(range.start, range.end, position);
    content->SetAnchoredPosition(place);
    mVelocity[axis] = 0;
}

void ScrollView::OnBeginDrag(const PointerEvent& event)
{
    const RectTransform* content = Content();
    mDragging = content != nullptr;
    // Measured in the view's own space, which does not move with the content. Adding the pointer's
    // later place to it keeps the grabbed point under the finger.
    if (content)
        mDragOrigin = content->AnchoredPosition() - RT().ScreenToLocal(event.pressPosition);
}

void ScrollView::OnDrag(const PointerEvent& event)
{
    RectTransform* content = Content();
    if (!content || !mDragging)
        return;
    const Vec2 wanted = mDragOrigin + RT().ScreenToLocal(event.position);
    Vec2 place = content->AnchoredPosition();
    for (const int axis : {0, 1}) {
        // Within the range both ends of the Lerp are equal and the content follows exactly. Pulled
        // to -100 where the range ends at 0, it goes to -30.
        if (Scrolls(axis))
            place[axis] = Lerp(RangeOf(*content, axis).Clamp(wanted[axis]), wanted[axis], kGive);
    }
    content->SetAnchoredPosition(place);
    mSprung = true;
}

void ScrollView::OnEndDrag(const PointerEvent&)
{
    mDragging = false;
}

void ScrollView::OnWheel(const PointerEvent& event)
{
    RectTransform* content = Content();
    const int axis = mVertical ? 1 : 0;
    if (!content || !Scrolls(axis))
        return;
    Vec2 place = content->AnchoredPosition();
    // With both axes on, the wheel moves the vertical one. It stops at the ends without
    // overshooting.
    place[axis] = RangeOf(*content, axis).Clamp(place[axis] + event.wheel * (mVertical ? -kWheelStep : kWheelStep));
    content->SetAnchoredPosition(place);
    mVelocity = {};
}

void ScrollView::OnDisable()
{
    mDragging = false;
    mSprung = false;
    mVelocity = {};
}

void ScrollView::OnLateUpdate()
{
    RectTransform* content = Content();
    const float elapsed = Time::UnscaledDelta();
    if (!content || elapsed <= 0)
        return;
    // Averaging with the last speed smooths out uneven frames. A finger held still halves it each
    // frame, so letting go after a pause hardly flings.
    if (mDragging)
        mVelocity = Lerp(mVelocity, (content->AnchoredPosition() - mLastPosition) / elapsed, 0.5f);
    else
        Coast(*content, elapsed);
    PlaceThumb(*content);
    // Comes after the speed is measured, which needs the previous frame's position.
    if (std::exchange(mLastPosition, content->AnchoredPosition()) != content->AnchoredPosition())
        onValueChanged.Raise({NormalizedPosition(0), NormalizedPosition(1)});
}

void ScrollView::Coast(RectTransform& content, float elapsed)
{
    // Pressing on the view catches a running fling.
    if (glm::length(mVelocity) < kSlowestCoast ||
        (Input::PointerPressed() && RT().ContainsScreenPoint(Input::PointerPosition())))
        mVelocity = {};
    Vec2 place = content.AnchoredPosition() + mVelocity * elapsed;
    bool overshoots = false;
    for (const int axis : {0, 1}) {
        if (!Scrolls(axis)) {
            place[axis] = content.AnchoredPosition()[axis];
            continue;
        }
        // Only a finger's overshoot springs back; a position that code has set is put in range at once.
        const float inRange = RangeOf(content, axis).Clamp(place[axis]);
        // Exponential decay makes the spring independent of the frame rate: an overshoot of 30
        // shrinks to about 15 in 0.05 seconds.
        const float overshoot = mSprung ? (place[axis] - inRange) * std::exp(-kSpring * elapsed) : 0;
        // Beyond the end the speed dies away much faster, at a rate of 42 instead of 2.5.
        mVelocity[axis] *= std::exp(-(place[axis] == inRange ? kFriction : 3 * kSpring) * elapsed);
        const bool rests = std::abs(overshoot) < 0.5f;
        place[axis] = rests ? inRange : inRange + overshoot;
        overshoots |= !rests;
    }
    // Lasts until the fling is over too, so that one that runs into the end may overshoot.
    mSprung &= overshoots || mVelocity != Vec2();
    content.SetAnchoredPosition(place);
}

void ScrollView::PlaceThumb(const RectTransform& content)
{
    RectTransform* thumb = RectTransform::Of(GetNode().TryFind("Thumb").Get());
    if (!thumb)
        return;
    const Range range = RangeOf(content, 1);
    thumb->GetNode().SetActive(range.start != range.end);
    if (range.start == range.end)
        return;
    const float track = RT().Height() - 2 * kThumbMargin;
    // The fraction is room over content length: 320 of 1280 gives a quarter of the track.
    const float length = std::max(track * (1 - (range.start - range.end) / content.Height()), kShortestThumb);
    // Place counts from the top, where the normalized position is 1, hence the reversal.
    thumb->Place(1, kThumbMargin + (track - length) * (1 - NormalizedPosition(1)), length);
}

void ScrollView::Bind(Fields& f)
{
    f("content", mContentPath);
    f("vertical", mVertical);
    f("horizontal", mHorizontal);
}

} // namespace engine
