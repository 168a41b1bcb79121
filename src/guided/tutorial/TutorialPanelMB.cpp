/*
 * Turns input on the overlay's age and name boxes into typed events and passes the root's
 * animation events to the current state. OnCreate installs the character filters and connects the
 * buttons; from then on a click runs a handler that raises the matching event. Dates take another
 * path: the picker's thread stores one under a mutex and sets an atomic flag, and OnUpdate sees
 * the flag and writes the text. Widgets are touched only on the update side of that hand-over.
 */
#include "guided/tutorial/TutorialPanelMB.h"

#include "app/OperationsManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "guided/tutorial/TutorialPanel.h"
#include "ui/PopupOperations.h"
#include "ui/text/TextFilters.h"

#include <charconv>

REGISTER_COMPONENT(TutorialPanelMB);

namespace {

/// A whole number without sign, as the age field lets one in.
std::optional<int> ParseAge(const std::string& text)
{
    int age = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), age);
    // The whole text has to be consumed: "12" gives 12, but "12a" stops at the letter and gives
    // nothing. Empty text and a number too large for an int give nothing as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return age;
}

void Subscribe(const Ref<Button>& button, TutorialPanelMB* behaviour, void (TutorialPanelMB::*handler)())
{
    // A button missing from the template is skipped, and the others are still connected.
    if (button)
        button->onClick.Add(behaviour, handler);
}

} // namespace

void TutorialPanelMB::Bind(Fields& f)
{
    f("m_UIBlocker", m_UIBlocker);
    f("m_EnterUsername", m_EnterUsername);
    f("m_EnterUsernameCOPPA", m_EnterUsernameCOPPA);
    f("m_Dialog", m_Dialog);
    f("m_EnterAge", m_EnterAge);
    f("m_AgeOKButton", m_AgeOKButton);
    f("m_UsernameOKButton", m_UsernameOKButton);
    f("m_COPPAOKButton", m_COPPAOKButton);
    f("m_COPPAAdjectiveButton", m_COPPAAdjectiveButton);
    f("m_COPPANounButton", m_COPPANounButton);
    f.Method("OnAnimationEventString", [this](const AnimationEvent& event) { OnAnimationEventString(event.text); });
}

void TutorialPanelMB::OnCreate()
{
    InstallValidators();
    BindButtons();
}

void TutorialPanelMB::OnEnable()
{
    self = this;
    mTutorialPanelAnimator = GetNode().Get<Animator>();
}

void TutorialPanelMB::OnUpdate()
{
    // The exchange reads and clears the flag in one step, before the date is read. A date set
    // after it raises the flag again and is shown at a later update, and several dates set between
    // two updates cost one refresh.
    if (mUpdateText.exchange(false))
        ShowSelectedDate();
}

void TutorialPanelMB::DateCallback::onDateSet(const void* /*view*/, int year, int monthOfYear, int dayOfMonth)
{
    {
        const std::scoped_lock lock(sDateMutex);
        // The picker's January is 0 and becomes 1, its December is 11 and becomes 12.
        selectedDate = DateTime::From(year, monthOfYear + 1, dayOfMonth);
    }
    // Set only after the date is stored, so an update that sees the flag also finds the new date.
    mUpdateText = true;
}

DateTime TutorialPanelMB::SelectedDate()
{
    const std::scoped_lock lock(sDateMutex);
    // The first call without a picked date stores the present time, so later calls return that
    // same moment until the picker sets another. The caller gets a copy, which it can use without
    // the lock.
    if (!selectedDate)
        selectedDate = Time::LocalNow();
    return *selectedDate;
}

void TutorialPanelMB::ShowSelectedDate()
{
    const Ref<Node> area = GetNode().TryFind("AgeCheck/imgBackground/DateBut/TextArea");
    if (!area)
        return;
    // The hint is emptied by hand because the date is written straight to the Text node beside it.
    if (const Ref<Text> placeholder = area->TryFind<Text>("Placeholder"))
        placeholder->SetText("");
    if (const Ref<Text> text = area->TryFind<Text>("Text"))
        text->SetText(SelectedDate().ToShortDateString());
}

void TutorialPanelMB::InstallValidators()
{
    mFontFilter = TextFilters::self->GetFilter<FontFilter>(TextFilters::kFontFilter);
    if (m_EnterUsername) {
        m_EnterUsername->onValidateInput = [this](const std::string&, int, char32_t typed) {
            return mFontFilter->Filter(typed);
        };
    }
    if (m_EnterAge) {
        m_EnterAge->onValidateInput = [](const std::string&, int, char32_t typed) {
            // Digits pass unchanged and any other character becomes the null character, so a minus
            // sign or a letter is not passed on.
            return typed >= U'0' && typed <= U'9' ? typed : U'\0';
        };
    }
}

void TutorialPanelMB::BindButtons()
{
    Subscribe(m_AgeOKButton, this, &TutorialPanelMB::AgeCheckButton_OnClicked);
    Subscribe(m_UsernameOKButton, this, &TutorialPanelMB::EnterUsernameOKButton_OnClicked);
    Subscribe(m_COPPAOKButton, this, &TutorialPanelMB::EnterUsernameCOPPA_OKButton_OnClicked);
    Subscribe(m_COPPAAdjectiveButton, this, &TutorialPanelMB::EnterUsernameAdjectiveButton_OnClicked);
    Subscribe(m_COPPANounButton, this, &TutorialPanelMB::EnterUsernameNounButton_OnClicked);
}

void TutorialPanelMB::OnAnimationEventString(const std::string& strEvent)
{
    if (const Ref<Quorvane::States::IState> state = mCurrentState)
        state->OnAnimationEventString(strEvent);
}

void TutorialPanelMB::EnableDialog()
{
    if (m_Dialog)
        m_Dialog->SetActive(true);
}

void TutorialPanelMB::DisableDialog()
{
    if (m_Dialog)
        m_Dialog->SetActive(false);
}

void TutorialPanelMB::AgeCheckButton_OnClicked()
{
    if (mHasConfirmedAge)
        return;
    // A missing age field counts as empty text and ends in the error popup.
    const auto age = ParseAge(m_EnterAge ? m_EnterAge->GetText() : std::string());
    // Both 0 and 150 are accepted, 151 is not. The lower bound matters because from_chars reads a
    // leading minus: "-5" parses as -5 and is refused here. A refusal leaves mHasConfirmedAge
    // false, so the player can try again.
    if (!age || *age < 0 || *age > kOldestAge) {
        OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", LocaleIds::kStrings::Tutorial_BadAge);
        return;
    }
    // Set before the event goes out, so a click that arrives during or after the listeners' work
    // returns at the top, and a listener that clears the flag has the last word.
    mHasConfirmedAge = true;
    EnterAgeOKButton_Clicked.Raise(*age);
}

void TutorialPanelMB::EnterUsernameOKButton_OnClicked()
{
    // The name goes out as the field holds it, and as an empty string if there is no field.
    EnterUsernameOKButton_Clicked.Raise(m_EnterUsername ? m_EnterUsername->GetText() : std::string());
}

void TutorialPanelMB::EnterUsernameCOPPA_OKButton_OnClicked()
{
    EnterUsernameCOPPA_OKButton_Clicked.Raise();
}

void TutorialPanelMB::EnterUsernameAdjectiveButton_OnClicked()
{
    EnterUsernameCOPPA_AdjectiveButton_Clicked.Raise();
}

void TutorialPanelMB::EnterUsernameNounButton_OnClicked()
{
    EnterUsernameCOPPA_NounButton_Clicked.Raise();
}

void TutorialPanelMB::EnterUsernameScrollerButton_OnClicked()
{
    EnterUsernameCOPPA_NounButton_Clicked.Raise();
}
