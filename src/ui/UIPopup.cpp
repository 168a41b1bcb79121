/*
 * Puts a node tree on the canvas as a popup and carries it from its queue to its closing. Create
 * hides the root and hands the popup to UIMan; the first FrameUpdate shows it, and from then on
 * each one advances the auto-close time, the ignore time and the slide-in. The exit button, the
 * other buttons, the swipe, the timer and a lost root all end in Destruct, which moves the queue
 * on before it destroys the root. mIgnoreTime is shared: while it is positive, clicks are
 * swallowed, but the swipe and the auto-close still work.
 */
#include "ui/UIPopup.h"

#include "app/Game.h"
#include "content/Locale.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "metrics/MetricsManager.h"
#include "ui/Gfx.h"
#include "ui/KeepAlive.h"
#include "ui/UIMan.h"
#include "ui/widgets/Swipe.h"

namespace {

constexpr float kSlideInSeconds = 0.3f;
constexpr Vec2 kToastSwipeResist{100, 20};
constexpr const char* kGearHandPointer = "BG/YesBut/HandPointerContainer";
constexpr const char* kChestDetailsHandPointer = "BG/ExitBut/HandPointerContainer";
constexpr std::string_view kHandOverHint = "Hint";

/// From the popup's place to where its slide-in starts.
Vec2 SlideOffset(UIPopup::kScreenSide side)
{
    // Relies on the order of kScreenSide: Top is 0 degrees, Right 90, Bottom 180 and Left 3 * 90 =
    // 270. None would come out as 360, the same direction as Top, so the constructor leaves it out
    // before calling. Rounding removes the small remainders of the trigonometry, so that the slide
    // stays on one axis.
    constexpr float kDegreesPerSide = 90;
    const Vec2 direction = glm::round(Gfx::DirToVec2(static_cast<float>(side) * kDegreesPerSide));
    return direction * (Gfx::kBaseH * Gfx::GetScreenAspect());
}

void ShowAnimatedHandPointer(const Node& root)
{
    const Ref<Node> pointer = root.TryFind("HandPointer");
    if (!pointer)
        return;
    pointer->SetActive(true);
    // The animator is taken from the root, not from the pointer node, and it is enabled only when
    // the template has a pointer.
    if (const Ref<Animator> animator = root.Get<Animator>())
        animator->SetEnabled(true);
}

} // namespace

Ref<UIPopup> UIPopup::Create(const Ref<Node>& obj, kPopupType type, kScreenSide screenSide, bool showHandPointer)
{
    if (!obj)
        return {};

    // Destruct calls shared_from_this, which needs an object owned by a shared_ptr; a UIPopup made
    // in any other way would throw there.
    const auto popup = std::make_shared<UIPopup>(obj, screenSide);
    popup->mType = type;
    KeepAlive::Attach(*obj, popup);
    if (popup->mExitBut)
        popup->mExitBut->onClick.Add(popup.get(), &UIPopup::OnExitButton);

    obj->SetParent(UIMan::self->CanvasT(), Keep::Local);
    obj->SetAsLastSibling();
    // An inactive root is what FrameUpdate takes as "not shown yet", so the popup must enter its
    // queue switched off.
    obj->SetActive(false);
    UIMan::self->AddPopup(popup, type);
    if (showHandPointer)
        ShowAnimatedHandPointer(*obj);
    return popup.get();
}

Ref<UIPopup> UIPopup::Load(std::string_view name, kPopupType type, kScreenSide screenSide, bool showHandPointer)
{
    return Create(Gfx::Load(Format("UI/Popups/{0}", name), UIMan::self->CanvasT()), type, screenSide, showHandPointer);
}

// The metrics name is copied now because Destruct may need it when the root no longer exists. The
// hint is looked up here once, so a "Hint" child added later does not make the popup a hand-over.
UIPopup::UIPopup(const Ref<Node>& obj, kScreenSide screenDirection)
    : mPopupObj(obj), mExitBut(obj->Get<Button>()), mHint(obj->TryFind(kHandOverHint)), mMetricsPopupName(obj->Name())
{
    if (screenDirection != kScreenSide::None) {
        // The position laid out in the template is the end of the slide; SetAnim then moves the
        // root to the start at once.
        const Vec2 place = RT()->AnchoredPosition();
        SetAnim(kSlideInSeconds, place + SlideOffset(screenDirection), place);
    }
}

Ref<RectTransform> UIPopup::RT() const
{
    return RectTransform::Of(mPopupObj.Get());
}

bool UIPopup::IsHandOver() const
{
    return mPopupObj && mHint;
}

void UIPopup::SetHintCovered(bool covered)
{
    // Covering a hint that is already off returns before mHintCovered is set. The later
    // SetHintCovered(false) then finds false == false and returns too, so that hint is not
    // switched on by mistake.
    if (covered == mHintCovered || !mHint || (covered && !mHint->IsActiveSelf()))
        return;
    mHintCovered = covered;
    mHint->SetActive(!covered);
}

void UIPopup::Destruct()
{
    // The flag is set before any event is raised, so a handler of Closing or a step of the queue
    // that calls Destruct again returns here.
    if (std::exchange(mIsDestructed, true))
        return;
    // Keeps the object alive to the end of this method, whatever the handlers and the destruction
    // of the root release; members are still read after both.
    const std::shared_ptr<UIPopup> held = shared_from_this();

    // A popup closed while it was still waiting has no open time and reports nothing.
    if (mPopupOpenTime)
        SessionMetrics().UpdatePopupTime(mMetricsPopupName, (Time::UtcNow() - *mPopupOpenTime).TotalMilliseconds());
    Closing.Raise(*this);
    // The queue must be sound again before the nodes' own hooks can look at it.
    UIMan::self->PopupNext(mType);
    if (mPopupObj)
        mPopupObj->Destroy();
    if (mFreezeGame)
        Game::self->SetFrozen(false);
    Destructed.Raise(*this);
}

void UIPopup::Show()
{
    // Counts from the showing, so the time spent in the queue is not part of the metric. Once it
    // is set, Waits() is false and the ShowOnlyWhen condition is not asked again.
    mPopupOpenTime = Time::UtcNow();
    // A screen opened while the popup waited its turn must not cover it.
    mPopupObj->SetAsLastSibling();
    mPopupObj->SetActive(true);
}

void UIPopup::FrameUpdate()
{
    // A popup whose root was destroyed behind its back must not block its queue.
    if (!mPopupObj)
        return Destruct();
    if (!mPopupObj->IsActiveSelf())
        Show();

    UpdateAutoClose(Time::Delta());
    // The auto-close may just have destroyed the root, which the slide-in below would still move.
    if (mIsDestructed)
        return;
    UpdateIgnoreTime(Time::Delta());
    UpdateAnim(Time::Delta());
}

void UIPopup::UpdateAutoClose(float deltaTime)
{
    // Zero, the default, means that the popup does not close by itself. With 0.02 s left and a
    // frame of 0.03 s the rest becomes -0.01 and the popup closes; the text is skipped in that
    // frame, so it does not show a negative time.
    if (mAutoCloseTime <= 0)
        return;
    mAutoCloseTime -= deltaTime;
    if (mAutoCloseTime <= 0)
        Destruct();
    else if (mTimerText)
        mTimerText->SetText(Locale::self->GetString(LocaleIds::kStrings::Multiplayer_RewardTimer, mAutoCloseTime));
}

void UIPopup::UpdateIgnoreTime(float deltaTime)
{
    // The frame that uses up the time still returns here, so the buttons become interactable one
    // frame later. From then on they are switched on again in every frame, which undoes any
    // attempt to disable a listed button elsewhere.
    if (mIgnoreTime > 0) {
        mIgnoreTime -= deltaTime;
        return;
    }
    for (const Ref<Button>& button : mIgnoreButs) {
        if (button)
            button->SetInteractable(true);
    }
}

// The time must be above zero, since UpdateAnim divides by it. The root is placed at the start
// right away, so that it does not appear at its end position first.
void UIPopup::SetAnim(float time, Vec2 start, Vec2 end)
{
    mAnimTime = 0;
    mAnimEndTime = time;
    mAnimStartPos = start;
    mAnimEndPos = end;
    RT()->SetAnchoredPosition(start);
}

void UIPopup::UpdateAnim(float deltaTime)
{
    if (mAnimTime < 0)
        return;
    mAnimTime += deltaTime;
    // With a slide of 0.3 s, 0.15 s gives a progress of 0.5, halfway. At 1 the time goes back to
    // -1, after which the root can be moved freely without being overwritten.
    const float progress = mAnimTime / mAnimEndTime;
    RT()->SetAnchoredPosition(Lerp(mAnimStartPos, mAnimEndPos, progress));
    if (progress >= 1)
        mAnimTime = -1;
}

void UIPopup::SetButtonFunc(func callback, bool selfDestruct)
{
    mFunc = std::move(callback);
    for (const Ref<Button>& button : mPopupObj->GetAllInChildren<Button>(true)) {
        // The root's button is left out because Create has already tied it to OnExitButton.
        if (button != mExitBut) {
            // The name is copied now, so renaming the node later does not change what the callback
            // gets.
            button->onClick.Add(
                this, [this, name = button->GetNode().Name(), selfDestruct] { OnButton(name, selfDestruct); });
        }
    }
}

void UIPopup::OnButton(const std::string& name, bool selfDestruct)
{
    if (mIgnoreTime > 0)
        return;
    // The copy lets the callback call SetButtonFunc without destroying the function that is
    // running. It may also close the popup itself, since a second Destruct does nothing.
    if (const func callback = mFunc)
        callback(name);
    // ForcePrestige is asked only for "YesBut", and only after the callback has run, so it sees
    // what the callback changed.
    if (selfDestruct || (name == "YesBut" && TeachingMomentsManager::self->ForcePrestige()))
        Destruct();
}

void UIPopup::OnExitButton()
{
    if (mIgnoreTime <= 0)
        Destruct();
}

void UIPopup::SetExitBut(std::string_view path)
{
    if (const Ref<Button> button = mPopupObj->Find<Button>(path))
        button->onClick.Add(this, &UIPopup::OnExitButton);
}

void UIPopup::SetExitButton(const Ref<Button>& button)
{
    if (!button)
        return;
    // This also drops the listener that SetButtonFunc added, so call it after SetButtonFunc; the
    // other way round, the button would report to the callback as well.
    button->onClick.Clear();
    button->onClick.Add(this, &UIPopup::OnExitButton);
}

void UIPopup::CloseOnSwipeUp()
{
    // The root must carry a Swipe: it is used without a test.
    const Ref<Swipe> swipe = mPopupObj->Get<Swipe>();
    swipe->SetResists(kToastSwipeResist.x, kToastSwipeResist.y);
    swipe->SetSwipeFunc(Guard(this, [this](kSwipeDir dir) {
        if (dir == kSwipeDir::Up)
            Destruct();
    }));
}

void UIPopup::AddIgnoreButton(const Ref<Button>& button)
{
    mIgnoreButs.push_back(button);
}

void UIPopup::SetTimerText(const Ref<Text>& text)
{
    mTimerText = text;
}

void UIPopup::SetFreezeGame(bool freeze)
{
    mFreezeGame = freeze;
    if (freeze)
        Game::self->SetFrozen(true);
}

Ref<Node> UIPopup::Find(std::string_view name) const
{
    return mPopupObj ? mPopupObj->Find(name) : nullptr;
}

void UIPopup::SetText(std::string_view text, std::string_view objName)
{
    SetText(text, Find(objName));
}

void UIPopup::SetText(std::string_view text, const Ref<Node>& objT)
{
    if (const Ref<Text> label = objT ? objT->Get<Text>() : nullptr)
        label->SetText(ReplaceAll(text, "\\n", "\n"));
}

void UIPopup::SetSprite(SpritePtr sprite, std::string_view objName)
{
    SetSprite(std::move(sprite), objName, mPopupObj);
}

void UIPopup::SetSprite(SpritePtr sprite, std::string_view objName, const Ref<Node>& parent)
{
    if (const Ref<Image> image = parent ? parent->Find<Image>(objName) : nullptr)
        image->SetSprite(std::move(sprite));
}

void UIPopup::SetActive(bool b, std::string_view objName)
{
    if (const Ref<Node> node = mPopupObj ? mPopupObj->TryFind(objName) : nullptr)
        node->SetActive(b);
}

void UIPopup::EnableGearPopupHandPointer()
{
    SetActive(true, kGearHandPointer);
}

void UIPopup::DisableGearPopupHandPointer()
{
    SetActive(false, kGearHandPointer);
}

void UIPopup::EnableChestDetailsPopupHandPointer()
{
    SetActive(true, kChestDetailsHandPointer);
}

void UIPopup::DisableChestDetailsPopupHandPointer()
{
    SetActive(false, kChestDetailsHandPointer);
}

void UIPopup::DisableCloseButton()
{
    // Goes by the path, so a close button that sits on the root itself is not affected.
    BarracksPanelMB::DisableInteractable(Find("BG/ExitBut"), BarracksPanelMB::ButtonTypes::All);
}
