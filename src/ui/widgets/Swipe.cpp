/*
 * Moves widgets with the pointer and brings them home. ReturningDrag does the shared work: OnDrag
 * notes the grip and follows within the allowed directions, OnEndDrag works out the direction, and
 * then the widget jumps home or OnFixedUpdate glides it there, with OnHome called on arrival.
 * Swipe adds a callback and can be blocked by a lesson, while DragDrop adds drawing order and slot
 * markers. FollowCursor stands apart: it gets no drag events but polls the input each frame from
 * StartFollowing to End.
 */
#include "ui/widgets/Swipe.h"

#include "engine/input/Input.h"
#include "engine/widgets/Canvas.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "screens/heroes/BarracksPanel.h"
#include "ui/UIMan.h"

REGISTER_COMPONENT(Swipe, RectTransform);
REGISTER_COMPONENT(DragDrop, RectTransform);
REGISTER_COMPONENT(FollowCursor, RectTransform);

namespace {

constexpr int kDraggedOrder = 100;
constexpr int kRestingOrder = 3;

bool SwipingIsBlocked()
{
    return TeachingMomentsManager::self->DisableShopBanner();
}

/// The wanted coordinate if it lies on an allowed side of home, else home.
float Limit(float wanted, float home, bool mayFall, bool mayRise)
{
    // With home at 0 and only rising allowed, 30 stays 30 and -30 becomes 0.
    return (wanted > home ? mayRise : mayFall) ? wanted : home;
}

void ShowIfAuthored(const Ref<Node>& node, bool shown)
{
    if (node)
        node->SetActive(shown);
}

} // namespace

void ReturningDrag::Bind(Fields& f)
{
    f("snapBack", snapBack);
    f("mMoveTime", mMoveTime);
}

void ReturningDrag::OnCreate()
{
    Widget::OnCreate();
    // Home is wherever the widget lies at creation; later moves by other code do not change it.
    mPanelAnchoredPos = RT().AnchoredPosition();
}

void ReturningDrag::ResetPos()
{
    // Moving the start of the glide home as well keeps a glide under way from pulling the widget
    // out again.
    mUpPos = mPanelAnchoredPos;
    RT().SetAnchoredPosition(mPanelAnchoredPos);
}

void ReturningDrag::OnPointerDown(const PointerEvent& /*event*/)
{
    // Another press during a drag must not wipe the direction.
    if (!mDragging)
        mDir = kSwipeDir::None;
}

void ReturningDrag::OnDrag(const PointerEvent& event)
{
    // Catching the widget in mid-glide stops the glide, which would otherwise fight the finger.
    mTimer = -1;
    if (!mPanelLocalPos)
        mPanelLocalPos = GetNode().LocalPosition();
    // The press is taken from the drag, because a button on the widget may have had it.
    if (!std::exchange(mDragging, true))
        mPointerOffset = RT().ScreenToLocal(event.pressPosition);
    if (mCanMove)
        Follow(event.position);
}

void ReturningDrag::Follow(Vec2 pointer)
{
    const RectTransform* parent = RectTransform::Of(GetNode().ParentNode());
    if (!parent)
        return;
    // Subtracting the grip keeps the grabbed point under the finger: gripped 20 right of its
    // origin, with the pointer at 120, the widget goes to 100.
    const Vec2 wanted = parent->ScreenToLocal(pointer) - mPointerOffset;
    GetNode().SetLocalPosition({Limit(wanted.x, mPanelLocalPos->x, mAllowed.left, mAllowed.right),
                                Limit(wanted.y, mPanelLocalPos->y, mAllowed.down, mAllowed.up), 0});
}

void ReturningDrag::OnEndDrag(const PointerEvent& event)
{
    mDragging = false;
    // Measured on the pointer and not on the widget, so a swipe also counts when the widget may
    // not move.
    mDir = DirectionOf(event.position - event.pressPosition);
    if (snapBack) {
        ResetPos();
        OnHome();
    } else {
        mUpPos = RT().AnchoredPosition();
        mTimer = 0;
    }
}

kSwipeDir ReturningDrag::DirectionOf(Vec2 travel) const
{
    // The vertical axis is tested first: with all directions allowed and resists of 50, a travel
    // of (200, 60) is Up. One allowed direction opens its whole axis, so a widget that may only
    // rise can still report Down.
    if ((mAllowed.up || mAllowed.down) && std::abs(travel.y) > mSwipeResist.y)
        return travel.y > 0 ? kSwipeDir::Up : kSwipeDir::Down;
    if ((mAllowed.left || mAllowed.right) && std::abs(travel.x) > mSwipeResist.x)
        return travel.x > 0 ? kSwipeDir::Right : kSwipeDir::Left;
    return kSwipeDir::None;
}

void ReturningDrag::OnFixedUpdate()
{
    if (mTimer < 0)
        return;
    mTimer += Time::Delta();
    // The glide is even: with a mMoveTime of 0.3, a third of the way is done after 0.1 seconds.
    RT().SetAnchoredPosition(Lerp(mUpPos, mPanelAnchoredPos, mTimer / mMoveTime));
    if (mTimer >= mMoveTime) {
        // Ends the glide before OnHome is told, so that it is called once per glide.
        mTimer = -1;
        OnHome();
    }
}

void Swipe::Bind(Fields& f)
{
    ReturningDrag::Bind(f);
    f("mCanMove", mCanMove);
    f("mCanUp", mAllowed.up);
    f("mCanLeft", mAllowed.left);
    f("mCanRight", mAllowed.right);
    f("mCanDown", mAllowed.down);
}

void Swipe::SetMove(bool canMove, bool canUp, bool canLeft, bool canRight, bool canDown)
{
    mCanMove = canMove;
    if (canMove)
        mAllowed = {.up = canUp, .left = canLeft, .right = canRight, .down = canDown};
}

void Swipe::OnPointerDown(const PointerEvent& event)
{
    if (!SwipingIsBlocked())
        ReturningDrag::OnPointerDown(event);
}

void Swipe::OnPointerUp(const PointerEvent& /*event*/)
{
    // A release in mid-drag is not a click. This relies on the release arriving before OnEndDrag,
    // which clears mDragging.
    if (const func callback = mSwipeFunc; callback && !mDragging && !SwipingIsBlocked())
        callback(kSwipeDir::Click);
}

void Swipe::OnDrag(const PointerEvent& event)
{
    // A block that begins in mid-drag only stops the following; OnEndDrag still brings the widget
    // home.
    if (!SwipingIsBlocked())
        ReturningDrag::OnDrag(event);
}

void Swipe::OnEndDrag(const PointerEvent& event)
{
    // A drag that a lesson has blocked from its start is no swipe.
    if (!mDragging)
        return;
    ReturningDrag::OnEndDrag(event);
    if (const func callback = mSwipeFunc) {
        // Called on a copy, so the callback may replace itself. It can still read mDir, which is
        // cleared only afterwards; without a callback mDir stays until the next press.
        callback(mDir);
        mDir = kSwipeDir::None;
    }
}

void DragDrop::Bind(Fields& f)
{
    ReturningDrag::Bind(f);
    f("slotsObj", slotsObj);
}

void DragDrop::OnDrag(const PointerEvent& event)
{
    if (const Ref<Canvas> canvas = GetNode().Get<Canvas>())
        canvas->SetSortingOrder(kDraggedOrder);
    ReturningDrag::OnDrag(event);
    ShowIfAuthored(slotsObj, true);
}

void DragDrop::OnEndDrag(const PointerEvent& event)
{
    // Has to come first, since it sets the mDir tested below.
    ReturningDrag::OnEndDrag(event);
    ShowIfAuthored(slotsObj, false);
    if (const func callback = mUpFunc; callback && mDir == kSwipeDir::Up)
        callback();
}

void DragDrop::OnHome()
{
    // Lowered on arrival and not at release, so the card passes over its neighbours while it
    // glides back.
    if (const Ref<Canvas> canvas = GetNode().Get<Canvas>())
        canvas->SetSortingOrder(kRestingOrder);
}

void FollowCursor::Bind(Fields& f)
{
    f("mSlotsObj", mSlotsObj);
    f("mHighlightsObj", mHighlightsObj);
    f("mAnim", mAnim);
}

void FollowCursor::OnCreate()
{
    Widget::OnCreate();
    mPanelAnchoredPos = RT().AnchoredPosition();
}

void FollowCursor::OnUpdate()
{
    // While not following, the card is held at home: a move made by other code is undone in the
    // next frame.
    if (!mIsFollowing)
        _SnapBack();
    else if (Input::PointerReleased() || Input::PointerPressed() || Input::TouchCount() > 1)
        End();
    else
        GetNode().SetPosition(UIMan::self->CanvasT()->Get<RectTransform>()->ScreenToWorld(Input::PointerPosition()));
}

void FollowCursor::_SnapBack()
{
    if (RT().AnchoredPosition() != mPanelAnchoredPos)
        RT().SetAnchoredPosition(mPanelAnchoredPos);
}

void FollowCursor::SetFollowing(bool following)
{
    mIsFollowing = following;
    ShowIfAuthored(mSlotsObj, following);
    ShowIfAuthored(mHighlightsObj, following);
    if (mAnim)
        mAnim->SetEnabled(following);
    if (const Ref<Canvas> canvas = GetNode().Get<Canvas>()) {
        canvas->SetOverrideSorting(following);
        canvas->SetSortingOrder(following ? kDraggedOrder : kRestingOrder);
    }
}

void FollowCursor::StartFollowing()
{
    SetFollowing(true);
    // The swapping state is only for a hero taken from the team, but End clears it along with both
    // dragging flags in either case.
    if (const Ref<BarracksPanel> heroes = BarracksPanel::Shown(); heroes && heroes->DraggingTeamHero())
        heroes->RosterSetSwappingState(true);
}

void FollowCursor::End()
{
    SetFollowing(false);
    _SnapBack();
    // An animation stopped part-way can leave the card scaled.
    if (mAnim)
        GetNode().SetLocalScale(Vec3(1));
    if (const Ref<BarracksPanel> heroes = BarracksPanel::Shown()) {
        heroes->SetDraggingRosterHero(false);
        heroes->SetDraggingTeamHero(false);
        heroes->RosterSetSwappingState(false);
    }
}
