// The buttons that report the states of a press.

#include "engine/widgets/Image.h"
#include "ui/buttons/UIHoldBut.h"
#include "ui/buttons/UITimedBut.h"

REGISTER_COMPONENT(UIBut);
REGISTER_COMPONENT(UIHoldBut);
REGISTER_COMPONENT(UIHoldButDrag);
REGISTER_COMPONENT(UITimedBut);
REGISTER_COMPONENT(UITimedPopupBut);

namespace {

constexpr const char* kPressed = "Pressed";
constexpr const char* kPop = "Pop";
constexpr const char* kNormal = "Normal";

constexpr double kPopupButLongPress = 0.4;
constexpr double kDetailSeconds = 1.5;

/// Takes the callback by value, since it may replace itself while it runs.
template <class Callback, class... Args>
void Call(Callback callback, Args&&... args)
{
    // An empty callback is skipped, so the buttons can report without testing for a listener
    // first.
    if (callback)
        callback(std::forward<Args>(args)...);
}

} // namespace

void TintedBut::Bind(Fields& f)
{
    f("Interactable", mInteractable);
    f("NormalColor", NormalColor);
    f("NormalMaterial", NormalMaterial);
    f("DisabledColor", DisabledColor);
    f("DisabledMaterial", DisabledMaterial);
}

void TintedBut::OnStart()
{
    mAnim = GetNode().Get<Animator>();
    mImage = GetNode().Get<Image>();
    // Multiplies the image's own tint into NormalColor, so a white NormalColor keeps the image as
    // it was drawn. It must come before ApplyLook, which overwrites the image's colour.
    // DisabledColor is not multiplied and replaces the tint.
    if (mImage)
        NormalColor = NormalColor * mImage->GetColor();
    ApplyLook();
}

void TintedBut::SetInteractable(bool interactable)
{
    mInteractable = interactable;
    ApplyLook();
}

void TintedBut::ApplyLook()
{
    // Before OnStart there is no image yet. A SetInteractable made that early only stores the
    // flag, and OnStart then applies the matching look.
    if (!mImage)
        return;
    mImage->SetColor(mInteractable ? NormalColor : DisabledColor);
    mImage->SetMaterial(mInteractable ? NormalMaterial : DisabledMaterial);
}

// The animator on a button's node may be there for something else than presses.
void TintedBut::SetTrigger(std::string_view name)
{
    if (mAnim && mAnim->IsInitialized() && mAnim->HasParameter(name))
        mAnim->SetTrigger(name);
}

void TintedBut::ResetTrigger(std::string_view name)
{
    if (mAnim && mAnim->HasParameter(name))
        mAnim->ResetTrigger(name);
}

void TintedBut::AnimatePress()
{
    // Clears a Pop left over from an earlier click, so that it does not play in the middle of the
    // new press.
    ResetTrigger(kPop);
    SetTrigger(kPressed);
}

void TintedBut::AnimateLeave()
{
    ResetTrigger(kPressed);
    SetTrigger(kNormal);
}

void UIBut::SetFunc(func callback, std::any userData)
{
    mFunc = std::move(callback);
    mUserData = std::move(userData);
}

void UIBut::OnPointerDown(const PointerEvent& /*event*/)
{
    mIsUp = false;
    AnimatePress();
}

void UIBut::OnPointerUp(const PointerEvent& /*event*/)
{
    mIsUp = true;
}

void UIBut::OnPointerClick(const PointerEvent& /*event*/)
{
    // The pop plays for a button that is not interactable too; only the choice of callback depends
    // on the flag.
    SetTrigger(kPop);
    if (Interactable())
        Call(mFunc, *this, false);
    else if (!mDisableDisabledFunction)
        Call(mDisabledFunc, *this, false);
}

void UIBut::OnPointerExit(const PointerEvent& /*event*/)
{
    // Tells a slide-off from the exit that follows a release. Down, Up, Exit finds mIsUp true and
    // leaves the Pop of the click to play; Down, Exit finds it false and goes back to Normal. The
    // exchange clears the flag for the next press.
    if (!std::exchange(mIsUp, false))
        AnimateLeave();
}

void HoldBut::Report(kState state)
{
    Call(mFunc, state);
}

// The press state and the event are stored before Down is reported, so that the callback can
// already read GetData or end the press with Stop.
void HoldBut::OnPointerDown(const PointerEvent& event)
{
    mIsDown = true;
    mIsHolding = false;
    mShouldClick = true;
    mDownTime = Time::Now();
    mDownData = event;
    if (Interactable())
        Report(kState::Down);
    AnimatePress();
}

void HoldBut::OnUpdate()
{
    const double now = Time::Now();
    // With the default times, a press at 10.0 s gives DownLong just after 10.4, then Hold after
    // about 10.65 and 10.9. The timer restarts from the current time, so one long frame yields a
    // single Hold and not a burst to catch up.
    if (mIsHolding && now > mHoldTimer + mHoldWaitTime) {
        mHoldTimer = now;
        Report(kState::Hold);
        SetTrigger(kPressed);
        SetTrigger(kPop);
    } else if (mIsDown && now > mDownTime + mTimer) {
        // Cleared even when nothing is reported, so the long press is judged once. It also tells
        // OnPointerUp and OnPointerExit that the tap is over: after DownLong neither Up nor Cancel
        // follows from them.
        mIsDown = false;
        if (Interactable() && mFunc) {
            // Set before the report, so that a callback that calls Stop or Cancel has the last word.
            mHoldTimer = now;
            mIsHolding = true;
            Report(kState::DownLong);
        }
    }
}

void HoldBut::OnPointerUp(const PointerEvent& /*event*/)
{
    // mIsDown is still set only if the release came before DownLong, so Up marks a short tap.
    if (Interactable() && mIsDown)
        Report(kState::Up);
    mIsDown = mIsHolding = false;
}

void HoldBut::OnPointerClick(const PointerEvent& /*event*/)
{
    // mShouldClick is armed by each press and allows one Click for it. A hold ends with a Click as
    // well, unless the callback called Stop, for example on DownLong.
    if (!Interactable() || !mShouldClick || !mFunc || !mExecuteClickFunc)
        return;
    mShouldClick = false;
    Report(kState::Click);
    SetTrigger(kPop);
}

void HoldBut::OnPointerExit(const PointerEvent& /*event*/)
{
    if (mIsDown)
        Report(kState::Cancel);
    mIsDown = mIsHolding = false;
    AnimateLeave();
}

void HoldBut::EndPress()
{
    mIsDown = mIsHolding = false;
    ResetTrigger(kPop);
    AnimateLeave();
}

// Also runs from OnDisable, whether or not a press is under way, so a callback must cope with a
// Cancel that had no Down before it.
void HoldBut::Cancel()
{
    EndPress();
    Report(kState::Cancel);
}

void HoldBut::Stop()
{
    EndPress();
    // This is the difference from Cancel, which leaves the click armed and reports.
    mShouldClick = false;
}

void UIHoldBut::SetFunc(func callback, std::any userData)
{
    // Listen binds this button as the first argument by reference. It leaves mFunc empty for an
    // empty callback, because a bound empty function would pass the tests of mFunc and throw when
    // called.
    Listen(*this, std::move(callback), std::move(userData));
}

void UIHoldButDrag::SetFunc(func callback, std::any userData)
{
    Listen(*this, std::move(callback), std::move(userData));
}

void UIHoldButDrag::OnDrag(const PointerEvent& /*event*/)
{
    // Repeated with each drag event; OnEndDrag must follow, or the card would take no more presses
    // through this image.
    if (mImage)
        mImage->SetRaycastTarget(false);
}

void UIHoldButDrag::OnEndDrag(const PointerEvent& /*event*/)
{
    if (mImage)
        mImage->SetRaycastTarget(true);
}

void UITimedBut::SetFunc(func callback, std::any userData)
{
    mFunc = std::move(callback);
    mUserData = std::move(userData);
}

void UITimedBut::Report(kState state)
{
    Call(mFunc, *this, state);
}

void UITimedBut::OnPointerDown(const PointerEvent& /*event*/)
{
    mIsDown = true;
    mDownTime = Time::Now();
    Report(kState::Down);
}

void UITimedBut::OnUpdate()
{
    // The order of the two tests matters: the exchange clears mIsDown and may run only once the
    // time is up. The other way round, the first frame would clear it and DownLong would almost
    // never come.
    if (Time::Now() > mDownTime + mTimer && std::exchange(mIsDown, false))
        Report(kState::DownLong);
}

void UITimedBut::OnPointerUp(const PointerEvent& /*event*/)
{
    mIsDown = false;
    Report(kState::Up);
}

void UITimedBut::OnPointerClick(const PointerEvent& /*event*/)
{
    // The release has already reported Up, so a tap gives Down, Up, Up, and a handler has to
    // accept the second one.
    Report(kState::Up);
}

void UITimedBut::OnPointerExit(const PointerEvent& /*event*/)
{
    if (std::exchange(mIsDown, false))
        Report(kState::Cancel);
}

void UITimedPopupBut::SetFunc(func callback, std::any userData)
{
    mFunc = std::move(callback);
    mUserData = std::move(userData);
}

void UITimedPopupBut::Report(kState state, const std::string& name)
{
    Call(mFunc, *this, state, name);
}

void UITimedPopupBut::SetPopupObj(const Ref<Node>& obj, const Ref<Node>& parent)
{
    // Setting the same object again keeps it and only restarts its display time; another object
    // replaces the old one, which is destroyed. The new object must not be null, since its buttons
    // are searched below.
    if (obj != mPopupObj)
        DestroyPopupObj();
    mPopupObj = obj;
    mPopTime = Time::Now();
    for (const Ref<UIBut>& button : obj->GetAllInChildren<UIBut>())
        button->SetFunc(Guard(this, &UITimedPopupBut::OnPopupBut));
    obj->SetParent(parent, Keep::Local);
}

void UITimedPopupBut::OnPopupBut(UIBut& but, bool /*down*/)
{
    // The handler tells the buttons of the shown object apart by node name, as they carry no
    // datum.
    Report(kState::PopupDown, but.GetNode().Name());
}

void UITimedPopupBut::DestroyPopupObj()
{
    if (mPopupObj)
        mPopupObj->Destroy();
}

void UITimedPopupBut::OnPointerDown(const PointerEvent& /*event*/)
{
    mIsDown = true;
    mDownTime = Time::Now();
    Report(kState::Down);
}

void UITimedPopupBut::OnUpdate()
{
    if (Time::Now() > mDownTime + kPopupButLongPress && std::exchange(mIsDown, false))
        Report(kState::DownLong);
    // Counts from SetPopupObj and not from the press: an object set at 20.0 s goes in the first
    // frame after 21.5, even if the button is still held.
    if (Time::Now() > mPopTime + kDetailSeconds)
        DestroyPopupObj();
}

void UITimedPopupBut::OnPointerUp(const PointerEvent& /*event*/)
{
    // Silent, unlike in UITimedBut: here Up comes from the click alone.
    mIsDown = false;
}

void UITimedPopupBut::OnPointerClick(const PointerEvent& /*event*/)
{
    Report(kState::Up);
}

void UITimedPopupBut::OnPointerExit(const PointerEvent& /*event*/)
{
    if (std::exchange(mIsDown, false))
        Report(kState::Cancel);
}
