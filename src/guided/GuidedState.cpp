/*
 * Gives the states of a guided tutorial their shared life cycle and the tools to work the tutorial
 * overlay. Enter makes the state current and points the overlay's behaviours at it; their
 * animation events then come back through OnAnimationEventString, and the fade, blocker and text
 * events through the handlers that RegisterEventHandlers adds. The toolkit methods mostly start
 * something on the overlay, and the On... handlers tell when it has happened. The flag mIsDialogUp
 * follows those events rather than the requests, and mIsCurrent keeps late events and clicks from
 * a state that has been left.
 */
#include "guided/GuidedState.h"

#include "app/TypeName.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "content/Locale.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialPanelBehaviours.h"
#include "guided/tutorial/TutorialPanelMB.h"
#include "ui/UIPopup.h"
#include "ui/widgets/TextWidgets.h"

namespace Quorvane::Guided {
namespace {

// The sort order of a dialog that is about to be raised; OnDialogDown sets it back to 1.
constexpr int kDialogOrder = 206;

// Null while there is no panel, so callers test it at each use instead of keeping it.
TutorialPanel* Overlay()
{
    return TutorialPanel::self.Get();
}

} // namespace

GuidedState::GuidedState(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers)
    : State(parent, std::move(initialState)), mRegisterEventHandlers(registerEventHandlers)
{
}

std::string GuidedState::ClassName() const
{
    // The dynamic type names the derived state, so that a log line shows which one ran. Only what
    // follows the last colon is kept: "A::B::Intro" gives "Intro".
    const std::string name = TypeName(typeid(*this));
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

void GuidedState::Log(std::string_view method) const
{
    LogManager::Info(LogType(), Format("{0}::{1}", ClassName(), method));
}

void GuidedState::Log(std::string_view method, std::string_view line) const
{
    LogManager::Info(LogType(), Format("{0}::{1}\n{2}", ClassName(), method, line));
}

void GuidedState::LogError(std::string_view method, std::string_view line) const
{
    LogManager::Error(LogType(), Format("{0}::{1}\n{2}", ClassName(), method, line));
}

std::string GuidedState::HeroName(int heroID, bool onlyFirstName)
{
    const std::string name = Locale::self->GetStringByTag(Format("DisplayName_Heroes{0}", heroID));
    const auto blank = name.find(' ');
    // "Ann Lee" is cut to "Ann". A name without a blank, or with one at its very start, stays
    // whole, so the cut never gives an empty name.
    return onlyFirstName && blank != 0 && blank != std::string::npos ? name.substr(0, blank) : name;
}

// The life of a state

void GuidedState::Enter()
{
    // Must come before the prerequisites: they may finish the state at once, and the test below
    // finds that out by seeing the flag cleared again by Exit or Clear.
    mIsCurrent = true;
    if (RunsPrerequisites()) {
        SetupPrerequisites();
        // A state that is done before it begins must leave the overlay to the one that follows.
        if (!mIsCurrent)
            return;
    }
    State::Enter();
    // Rounds count from 0 but are logged from 1, which leaves 0 to mean that there is no level.
    Log("Enter", Format("Round: {0}", Level::self ? Level::self->Round() + 1 : 0));

    if (TutorialPanel* overlay = Overlay()) {
        mTutorialDialogAnimator = overlay->DialogAnimator();
        mTutorialPanelMB = TutorialPanelMB::self;
        mTutorialPanelDialogMB = TutorialPanelDialogMB::self;
        mTutorialCinematicBarsMB = TutorialCinematicBarsMB::self;
    }
    // Without the dialog's animator the state still runs, but it takes over none of the behaviours
    // and registers no handlers.
    if (!mTutorialDialogAnimator)
        return;
    // Replaces the state that these forwarded to before. Exit does not undo this, which is why
    // OnAnimationEventString checks mIsCurrent.
    for (TutorialStateForwarder* forwarder :
         std::initializer_list<TutorialStateForwarder*>{mTutorialPanelDialogMB.Get(), mTutorialCinematicBarsMB.Get()}) {
        if (forwarder)
            forwarder->SetState(this);
    }
    if (mTutorialPanelMB)
        mTutorialPanelMB->SetState(this);
    if (mRegisterEventHandlers)
        RegisterEventHandlers();
}

void GuidedState::Exit()
{
    mIsCurrent = false;
    State::Exit();
    Log("Exit");
    if (mRegisterEventHandlers)
        UnRegisterEventHandlers();
}

// Unlike Exit, this removes the handlers whatever mRegisterEventHandlers says, so it also covers a
// derived state that registered them by itself.
void GuidedState::Clear()
{
    Log("Clear");
    mIsCurrent = false;
    UnRegisterEventHandlers();
    State::Clear();
}

// Only reports to the parent, which decides what follows. mIsCurrent is not touched here but in
// Exit and Clear.
void GuidedState::Complete()
{
    if (IState* parent = Parent())
        parent->ChildStateCompleted(*this);
}

// Events

void GuidedState::RegisterEventHandlers()
{
    // Each source is optional and is tested by itself, so one that is missing does not keep the
    // others from being heard. All are added under this state as owner, by which
    // UnRegisterEventHandlers finds them again.
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->GetDialog())
        overlay->GetDialog()->TextComplete.Add(this, [this](Str id) { Dialog_TextComplete(id); });
    if (TutorialPanelBlackFadeMB::self)
        TutorialPanelBlackFadeMB::self->BlackFadeEvent.Add(this, &GuidedState::TutorialPanel_BlackFadeEvent);
    if (TutorialPanelWhiteFadeMB::self)
        TutorialPanelWhiteFadeMB::self->WhiteFadeEvent.Add(this, &GuidedState::TutorialPanel_WhiteFadeEvent);
    if (TutorialPanelUIBlockerMB::self)
        TutorialPanelUIBlockerMB::self->UIBlockerEvent.Add(this, &GuidedState::TutorialPanel_UIBlockerEvent);
}

void GuidedState::UnRegisterEventHandlers()
{
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->GetDialog())
        overlay->GetDialog()->TextComplete.RemoveAll(this);
    if (TutorialPanelBlackFadeMB::self)
        TutorialPanelBlackFadeMB::self->BlackFadeEvent.RemoveAll(this);
    if (TutorialPanelWhiteFadeMB::self)
        TutorialPanelWhiteFadeMB::self->WhiteFadeEvent.RemoveAll(this);
    if (TutorialPanelUIBlockerMB::self)
        TutorialPanelUIBlockerMB::self->UIBlockerEvent.RemoveAll(this);
}

void GuidedState::TutorialPanel_UIBlockerEvent(const std::string& strEvent)
{
    // Fading out to the blocker means that it now covers the screen, hence "activated". Other
    // event names are ignored.
    if (strEvent == "OnFadeOutToUIBlocker")
        OnUIBlockerActivated();
    else if (strEvent == "OnFadeInFromUIBlocker")
        OnUIBlockerDeactivated();
}

void GuidedState::TutorialPanel_WhiteFadeEvent(const std::string& strEvent)
{
    if (strEvent == "FadeInFromWhite")
        OnFadeInFromWhite();
    else if (strEvent == "FadeOutToWhite")
        OnFadeOutToWhite();
}

void GuidedState::TutorialPanel_BlackFadeEvent(const std::string& strEvent)
{
    if (strEvent == "FadeInFromBlack")
        OnFadeInFromBlack();
    else if (strEvent == "FadeOutToBlack")
        OnFadeOutToBlack();
}

void GuidedState::OnAnimationEventString(const std::string& strEvent)
{
    // The base class gets every event, even when this state is no longer current; only the
    // overlay's handlers below are held back.
    State::OnAnimationEventString(strEvent);
    // The overlay's behaviours point at a state until the next one takes them over.
    if (!mIsCurrent)
        return;
    if (strEvent == "DialogUp")
        OnDialogUp();
    else if (strEvent == "DialogDown")
        OnDialogDown();
    else if (strEvent == "CinematicBarsIn")
        OnCinematicBarsIn();
    else if (strEvent == "CinematicBarsOut")
        OnCinematicBarsOut();
}

// The virtual handlers

void GuidedState::OnUIBlockerActivated()
{
    Log("OnUIBlockerActivated", "");
}

void GuidedState::OnUIBlockerDeactivated()
{
    Log("OnUIBlockerDeactivated", "");
}

void GuidedState::OnFadeInFromWhite()
{
    Log("OnFadeInFromWhite", "");
}

void GuidedState::OnFadeOutToWhite()
{
    Log("OnFadeOutToWhite", "Fade out to White");
}

void GuidedState::OnFadeInFromBlack()
{
    Log("OnFadeInFromBlack", "Fade in from Black");
}

void GuidedState::OnFadeOutToBlack()
{
    Log("OnFadeOutToBlack", "Fade out to Black");
}

void GuidedState::OnDialogUp()
{
    Log("OnDialogUp", "Dialog Up");
    TutorialManager::self->SetUpdateGamePanelInput(false);
    // Set by the animation's event, not by ShowDialog. Between the request and this event the
    // dialog still counts as down.
    mIsDialogUp = true;
}

void GuidedState::OnDialogDown()
{
    Log("OnDialogDown", "Dialog Down");
    if (mTutorialPanelDialogMB)
        mTutorialPanelDialogMB->SetSortOrder(1);
    if (TutorialPanel* overlay = Overlay()) {
        overlay->ClearDialogText();
        overlay->ClearDialogUIText();
    }
    // Must be cleared before the waiting call runs, since that call may show a dialog and
    // MayRaiseDialog refuses while the flag is set.
    mIsDialogUp = false;
    // The slot is emptied before the call, so the call runs once and may itself leave a new one
    // for the next time.
    if (const auto raise = std::exchange(mAfterTheDialog, nullptr))
        raise();
}

void GuidedState::OnCinematicBarsIn()
{
    Log("OnCinematicBarsIn");
}

void GuidedState::OnCinematicBarsOut()
{
    Log("OnCinematicBarsOut");
}

void GuidedState::Dialog_TextComplete(Str dialogID)
{
    mDialogCompleteID = dialogID;
    Log("Dialog_TextComplete", Format("Dialog ID: {0}", dialogID));
}

void GuidedState::Level_EnemySpawned(Enemy* enemy)
{
    Log("Level_EnemySpawned", enemy ? enemy->Name() : std::string());
}

void GuidedState::Level_EnemyDied(Enemy* enemy)
{
    Log("Level_EnemyDied", enemy ? enemy->Name() : std::string());
}

void GuidedState::UIPopup_Destructed(UIPopup& uiPopup)
{
    Log("UIPopup_Destructed");
    // An override that does not call this one keeps its subscription on the popup.
    uiPopup.Destructed.RemoveAll(this);
}

// The toolkit

bool GuidedState::MayRaiseDialog(std::string_view method)
{
    Log(method);
    if (mTutorialPanelDialogMB)
        mTutorialPanelDialogMB->SetSortOrder(kDialogOrder);
    if (mIsDialogUp)
        Log(method, "Dialog is already up");
    return !mIsDialogUp && Overlay();
}

void GuidedState::ShowDialog()
{
    if (MayRaiseDialog("ShowDialog"))
        Overlay()->ShowDialog();
}

void GuidedState::ShowSystemDialog()
{
    if (MayRaiseDialog("ShowSystemDialog"))
        Overlay()->ShowSystemDialog();
}

void GuidedState::ShowDialog(const char* sprite, Str textID)
{
    // This check, the one in the overload it calls and the one in ShowDialog() all agree, because
    // mIsDialogUp changes only with the animation's events.
    if (MayRaiseDialog("ShowDialog"))
        ShowDialog(sprite, Locale::self->GetString(textID));
}

void GuidedState::ShowDialog(const char* sprite, std::string text)
{
    if (!MayRaiseDialog("ShowDialog"))
        return;
    TutorialPanel& overlay = *Overlay();
    overlay.ClearDialogText();
    overlay.ClearDialogUIText();
    // A null path, or one that does not load, gives a text without a picture.
    overlay.SetDialogImageAndText(sprite ? SpritePtr(Resources::TryLoad<Sprite>(sprite)) : nullptr, std::move(text));
    ShowDialog();
}

void GuidedState::ShowDialogText(Str textID)
{
    // Does not ask MayRaiseDialog, so the text can be replaced while the dialog is up.
    ShowFormattedText(textID, {});
}

void GuidedState::ShowFormattedText(Str textID, std::span<const FormatArg> args)
{
    Log("ShowDialogText");
    TutorialPanel* overlay = Overlay();
    if (!overlay)
        return;
    overlay->ClearDialogUIText();
    overlay->SetDialogImageAndText(nullptr, Locale::self->GetStringFromList(textID, args));
    overlay->ShowDialogText(textID);
}

void GuidedState::SetDialogImage(const char* path)
{
    Log("SetDialogImage");
    if (TutorialPanel* overlay = Overlay())
        overlay->SetSprite(path);
}

void GuidedState::SetDialogBubbleImage(const char* path)
{
    Log("SetDialogBubbleImage");
    if (TutorialPanel* overlay = Overlay())
        overlay->SetBubbleImage(path);
}

void GuidedState::HideDialog()
{
    Log("HideDialog");
    // The button goes first, so that no click is taken while the dialog is on its way down. The
    // dialog's UI text is left in place until OnDialogDown clears it.
    DisableContinueButton(false);
    if (TutorialPanel* overlay = Overlay())
        overlay->HideDialog();
}

// Runs the call at once if the dialog is down, and otherwise from OnDialogDown. There is one slot,
// so a second call made while waiting replaces the first. If the state is left before the dialog
// is down, the call does not run, as the event no longer gets through.
void GuidedState::OnceTheDialogIsDown(std::function<void()> raise)
{
    if (!mIsDialogUp)
        return raise();
    mAfterTheDialog = std::move(raise);
}

void GuidedState::HideSystemDialog()
{
    Log("HideSystemDialog");
    DisableContinueButton(false);
    if (TutorialPanel* overlay = Overlay())
        overlay->HideSystemDialog();
}

void GuidedState::EnableContinueButton(OKButtonHandler okButtonHandler)
{
    Log("EnableContinueButton");
    const Ref<TutorialPanelDialogMB> dialog = TutorialPanelDialogMB::self;
    if (!dialog || !dialog->BtnOK())
        return;
    // Enabling twice must not leave two handlers on the button, or one click would advance the
    // tutorial twice.
    dialog->BtnOK()->onClick.Clear();
    // The continue button outlives the states that it serves.
    dialog->BtnOK()->onClick.Add(this, [this, handler = std::move(okButtonHandler)] {
        if (mIsCurrent)
            handler();
    });
    if (dialog->Caret())
        dialog->Caret()->SetActive(true);
    dialog->BtnOK()->SetInteractable(true);
}

// Chains one text to the next within a raised dialog. The click switches the button off before the
// new text appears, so a further click does nothing until the button is enabled again.
void GuidedState::ContinueTo(Str textID)
{
    EnableContinueButton([this, textID] {
        DisableContinueButton(true);
        ShowDialogText(textID);
    });
}

void GuidedState::DisableContinueButton(bool clearDialogUIText)
{
    Log("DisableContinueButton");
    // Comes before the test for the button, so the UI text is cleared even when there is no button
    // to disable.
    if (TutorialPanel* overlay = Overlay(); overlay && clearDialogUIText)
        overlay->ClearDialogUIText();
    const Ref<TutorialPanelDialogMB> dialog = TutorialPanelDialogMB::self;
    if (!dialog || !dialog->BtnOK())
        return;
    dialog->BtnOK()->onClick.Clear();
    if (dialog->Caret())
        dialog->Caret()->SetActive(false);
    dialog->BtnOK()->SetInteractable(false);
}

void GuidedState::StartWobbleText()
{
    Log("StartWobbleText");
    if (TutorialPanel* overlay = Overlay())
        overlay->StartWobbleText();
}

void GuidedState::StopWobbleText()
{
    Log("StopWobbleText");
    if (TutorialPanel* overlay = Overlay())
        overlay->StopWobbleText();
}

void GuidedState::StartLeftRightText()
{
    Log("StartLeftRightText");
    if (TutorialPanel* overlay = Overlay())
        overlay->StartLeftRightText();
}

void GuidedState::StopLeftRightText()
{
    Log("StopLeftRightText");
    if (TutorialPanel* overlay = Overlay())
        overlay->StopLeftRightText();
}

void GuidedState::ActivateUIBlocker()
{
    Log("ActivateUIBlocker");
    // When the overlay answers true, the handler runs right here. It also runs on the blocker's
    // own event, so an override can be reached by either way.
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->ActivateUIBlocker())
        OnUIBlockerActivated();
}

void GuidedState::DeactivateUIBlocker()
{
    Log("DeactivateUIBlocker");
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->DeactivateUIBlocker())
        OnUIBlockerDeactivated();
}

// Only starts the fade. OnFadeInFromWhite follows with the fade's event, which reaches the state
// only if its handlers are registered; the other fades work alike.
void GuidedState::FadeInFromWhite()
{
    Log("FadeInFromWhite");
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeInFromWhite();
}

void GuidedState::FadeOutToWhite()
{
    Log("FadeOutToWhite");
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeOutToWhite(1);
}

void GuidedState::FadeInFromBlack()
{
    Log("FadeInFromBlack");
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeInFromBlack();
}

void GuidedState::FadeOutToBlack()
{
    // Unlike the blocker methods, this never calls its handler itself: without an overlay it just
    // logs.
    Log("FadeOutToBlack");
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeOutToBlack();
}

} // namespace Quorvane::Guided
