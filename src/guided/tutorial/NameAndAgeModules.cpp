/*
 * Asks a new player for an age and a name, and lets the age decide which name form appears. Below
 * the country's limit the player is marked as restricted and later picks a name from two word
 * lists; otherwise the birth date goes to the server and the name is typed. Each form reports
 * through events of TutorialPanelMB, which the states subscribe to while the form is in use.
 * Server replies come back through weak references, so a reply that arrives after its state is
 * gone is dropped. The name module otherwise moves by its dialog: the line finished last decides
 * what happens when the dialog rises or falls.
 */
#include "guided/tutorial/NameAndAgeModules.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/World.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialPanelMB.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "online/services/SocialNetworkManager.h"
#include "online/wire/NameWords.h"
#include "ui/PopupOperations.h"
#include "ui/text/TextFilters.h"
#include "ui/widgets/Lists.h"

#include <set>

namespace Quorvane::Tutorial {

REGISTER_TUTORIAL_STATE(TutorialStateAgeCheck);
REGISTER_TUTORIAL_STATE(TutorialStateEnterUsername);

namespace {

void ShowErrors(const WebRequest& request)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>(request.GetErrorIDs());
}

} // namespace

// Gives the lowest age at which a player is not restricted. A 15-year-old with country "FR" is
// below 16 and restricted, with "US" above 13 and not. Codes must match exactly, so "fr" would
// give 13.
int AgeLimit(const std::string& country)
{
    static const std::set<std::string, std::less<>> kSixteen{"",   "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI",
                                                             "FR", "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT",
                                                             "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
    return kSixteen.contains(country) ? 16 : 13;
}

// Module 16

void TutorialStateAgeCheck::Enter()
{
    TutorialState::Enter();
    // The handler is attached before the form is shown, so the first press of OK is already heard.
    if (TutorialPanelMB::self)
        TutorialPanelMB::self->EnterAgeOKButton_Clicked.Add(
            this, &TutorialStateAgeCheck::TutorialPanelMB_EnterAgeOKButton_Clicked);
    ActivateUIBlocker();
    if (TutorialPanel::self)
        TutorialPanel::self->ShowAgeCheck();
}

void TutorialStateAgeCheck::TutorialPanelMB_EnterAgeOKButton_Clicked(int enteredAge)
{
    GameValues& values = *GameValues::self;
    // Reaching the limit is enough: at a limit of 16, an age of 16 passes.
    if (enteredAge < AgeLimit(values.m_Country)) {
        // Marked before the request goes out, so the restriction holds while the reply is pending.
        values.m_IsCoppaRestricted = true;
        if (TutorialPanel::self)
            TutorialPanel::self->HideAgeCheck();
        // The reply may arrive after this state has ended, so it holds only a weak reference. The
        // cast is right because that reference was taken from this very object.
        WebAPI::self->CompletedTutorialTrigger(kYoungTrigger, [weak = weak_from_this()](const WebRequest& request) {
            if (const auto state = weak.lock())
                static_cast<TutorialStateAgeCheck&>(*state).OnCompletedTutorialTrigger(request);
        });
        return;
    }
    // Metrics and the social network are started only on this path, after the age has passed the
    // check.
    MetricsManager::self->Init();
    SocialNetworkManager::self->Init();
    // Only an age in years is known, so the date is today's date that many years ago: 20 gives 240
    // months back. The real birthday may lie up to a year earlier.
    const DateTime birthDate = Time::UtcNow().AddMonths(-12 * enteredAge);
    WebAPI::self->SetDate(birthDate, [weak = weak_from_this()](const WebRequest& request) {
        if (const auto state = weak.lock())
            static_cast<TutorialStateAgeCheck&>(*state).OnWebSetDate(request);
    });
}

void TutorialStateAgeCheck::OnCompletedTutorialTrigger(const WebRequest& request)
{
    // The server may not have heard: the player stays restricted all the same, and is not kept waiting.
    if (!request.IsOK())
        ShowErrors(request);
    Settle(true);
}

// Success settles the matter. On failure the form stays open for another try, unless the server
// reports that the age is already set.
void TutorialStateAgeCheck::OnWebSetDate(const WebRequest& request)
{
    if (request.IsOK())
        return Settle(false);
    // Withdraws the confirmation the panel had noted, because the server did not accept it.
    if (TutorialPanelMB::self)
        TutorialPanelMB::self->mHasConfirmedAge = false;
    ShowErrors(request);
    // An age set earlier can't be set again, so trying once more would not help; the player goes
    // on as unrestricted after seeing the error.
    if (std::ranges::count(request.GetErrorIDs(), kAgeAlreadySet) > 0)
        Settle(false);
}

// Both outcomes end here. Lowering the blocker leads to OnUIBlockerDeactivated, which completes
// the state.
void TutorialStateAgeCheck::Settle(bool restricted)
{
    GameValues::self->m_IsCoppaRestricted = restricted;
    if (TutorialPanel::self)
        TutorialPanel::self->HideAgeCheck();
    DeactivateUIBlocker();
}

// Lets go of the OK event before completing, so a late press no longer reaches this state.
void TutorialStateAgeCheck::OnUIBlockerDeactivated()
{
    TutorialState::OnUIBlockerDeactivated();
    if (TutorialPanelMB::self)
        TutorialPanelMB::self->EnterAgeOKButton_Clicked.RemoveAll(this);
    Complete();
}

// Shows an empty line when a dialog rises; its completion arrives with the id None and brings up
// the age form in Dialog_TextComplete.
void TutorialStateAgeCheck::OnDialogUp()
{
    TutorialState::OnDialogUp();
    if (TutorialPanel::self)
        TutorialPanel::self->ShowDialogText(Str::None);
}

void TutorialStateAgeCheck::OnDialogDown()
{
    TutorialState::OnDialogDown();
    DisableContinueButton(true);
}

void TutorialStateAgeCheck::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::None && TutorialPanel::self)
        TutorialPanel::self->ShowAgeCheck();
}

// Module 1

const std::span<const std::string_view> TutorialStateEnterUsername::kAdjectives = wire::names::kAdjectives;
// Both spans view the shared word tables without copying them. The order of the words matters,
// because a name is sent as positions in these tables.
const std::span<const std::string_view> TutorialStateEnterUsername::kNouns = wire::names::kNouns;

// The filter is fetched once here, so TextFilters has to exist before this state is built.
TutorialStateEnterUsername::TutorialStateEnterUsername(IState* parent)
    : TutorialState(parent, true), mNameFilter(TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter))
{
}

// Raises the dialog ahead of Enter if none is visible. The flag then leaves the first line to
// OnDialogUp; with a dialog already up, Enter writes it.
void TutorialStateEnterUsername::SetupPrerequisites()
{
    if (TutorialPanel::self && TutorialPanel::self->DialogVisible())
        return;
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog();
    ActivateUIBlocker();
    mWaitingForDialog = true;
}

void TutorialStateEnterUsername::Enter()
{
    TutorialState::Enter();
    if (World::self)
        World::self->ClearEffects();
    if (!mWaitingForDialog)
        ShowDialogText(Str::Tutorial_Enter_UserName_TakeThis1);
}

void TutorialStateEnterUsername::OnDialogUp()
{
    TutorialState::OnDialogUp();
    if (mWaitingForDialog || mDialogCompleteID == Str::None) {
        ShowDialogText(Str::Tutorial_Enter_UserName_TakeThis1);
        mWaitingForDialog = false;
    } else if (mDialogCompleteID == Str::Tutorial_Enter_UserName_TakeThis1) {
        ShowDialogText(Str::Tutorial_Enter_UserName_TakeThis2);
    } else {
        ShowDialogText(Str::Tutorial_Enter_UserName_TakeThis4, GameValues::self->Username());
    }
}

// Each finished line gets its own action for the continue button; other ids leave the button
// alone.
void TutorialStateEnterUsername::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    switch (dialogID) {
    case Str::Tutorial_Enter_UserName_TakeThis1: return EnableContinueButton([this] { TakeThis1Button_OnClicked(); });
    case Str::Tutorial_Enter_UserName_TakeThis2: return EnableContinueButton([this] { TakeThis2Button_OnClicked(); });
    case Str::Tutorial_Enter_UserName_TakeThis3: return EnableContinueButton([this] { TakeThis3Button_OnClicked(); });
    case Str::Tutorial_Enter_UserName_TakeThis4: return EnableContinueButton([this] { TakeThis4Button_OnClicked(); });
    default: return;
    }
}

void TutorialStateEnterUsername::TakeThis1Button_OnClicked()
{
    HideDialog();
    DisableContinueButton(true);
}

void TutorialStateEnterUsername::TakeThis2Button_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Enter_UserName_TakeThis3);
}

void TutorialStateEnterUsername::TakeThis3Button_OnClicked()
{
    DisableContinueButton(false);
    HideDialog();
}

void TutorialStateEnterUsername::TakeThis4Button_OnClicked()
{
    DisableContinueButton(false);
    HideDialog();
}

void TutorialStateEnterUsername::OnDialogDown()
{
    TutorialState::OnDialogDown();
    if (mDialogCompleteID == Str::Tutorial_Enter_UserName_TakeThis1) {
        PresentHero(HeroID(0), true);
        SetHero(0, HeroID(0));
        // The hero is on the field but may neither use the ability nor attack yet.
        if (GamePanelMB::self)
            GamePanelMB::self->DisableHeroAbilityButton(0);
        TutorialManager::self->SetDisableHeroAttacks(true);
        DisableContinueButton(true);
    } else if (mDialogCompleteID == Str::Tutorial_Enter_UserName_TakeThis4) {
        TutorialManager::self->SetUpdateGamePanelInput(true);
        Complete();
    } else {
        OpenNameEntry();
    }
}

void TutorialStateEnterUsername::UIPopup_Destructed(UIPopup& uiPopup)
{
    TutorialState::UIPopup_Destructed(uiPopup);
    OnceTheDialogIsDown([this] {
        Speaker(IMG_TAMSEL_HAPPY);
        ShowDialog(nullptr, Str::Tutorial_Enter_UserName_TakeThis2);
    });
}

// Needs both the panel's node side and its overlay; without either, no form opens. An unrestricted
// player gets the text field, a restricted one the two word lists.
void TutorialStateEnterUsername::OpenNameEntry()
{
    TutorialPanelMB* root = TutorialPanelMB::self.Get();
    TutorialPanel* overlay = TutorialPanel::self.Get();
    if (!root || !overlay)
        return;
    if (!GameValues::self->m_IsCoppaRestricted) {
        root->EnterUsernameOKButton_Clicked.Add(
            this, &TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameOKButton_Clicked);
        return overlay->ShowEnterUsername();
    }
    // The restricted form has three buttons, each with its own event; NameSettled removes all
    // three again.
    root->EnterUsernameCOPPA_OKButton_Clicked.Add(
        this, &TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPAOKButton_Clicked);
    root->EnterUsernameCOPPA_AdjectiveButton_Clicked.Add(
        this, &TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPAAdjectiveButton_Clicked);
    root->EnterUsernameCOPPA_NounButton_Clicked.Add(
        this, &TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPANounButton_Clicked);
    // Puts this form last among its siblings. NameSettled gives that place to the dialog
    // afterwards.
    if (root->m_EnterUsernameCOPPA)
        root->m_EnterUsernameCOPPA->SetAsLastSibling();
    overlay->ShowEnterUsernameCOPPA();
}

void TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameOKButton_Clicked(const std::string& strEnteredUsername)
{
    // A request is already under way, so a second press is ignored.
    if (mNameSent)
        return;
    // A name the chat filter objects to is refused on the spot, without asking the server; the
    // form stays open.
    if (mNameFilter->Contains(strEnteredUsername)) {
        OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", Str::API_ERROR_86);
        LogManager::Warning(LogTypes::Tutorial, Format("Username is NAUGHTY: {0}", strEnteredUsername));
        return;
    }
    mEnteredUsername = strEnteredUsername;
    // A player who already has a name keeps it: nothing is sent, and the text just entered is not
    // used.
    if (!GameValues::self->Username().empty()) {
        if (TutorialPanel::self)
            TutorialPanel::self->HideEnterUsername();
        return NameSettled();
    }
    // Set before the request goes out and cleared in the reply. Presses in between are ignored, so
    // mEnteredUsername still holds the name that was sent when the answer comes.
    mNameSent = true;
    WebAPI::self->SetName(mEnteredUsername, [weak = weak_from_this()](const WebRequest& request) {
        if (const auto state = weak.lock())
            static_cast<TutorialStateEnterUsername&>(*state).OnWebSetName(request);
    });
}

void TutorialStateEnterUsername::OnWebSetName(const WebRequest& request)
{
    mNameSent = false;
    // The username is stored only after the server has accepted it. On refusal the form stays open
    // and keeps its handlers, so the player can try another name.
    if (!request.IsOK())
        return RefuseName(request, "OnWebSetName");
    GameValues::self->SetUsername(mEnteredUsername);
    if (TutorialPanel::self)
        TutorialPanel::self->HideEnterUsername();
    NameSettled();
}

// Shared by both forms: shows the server's errors and logs the reply's code and message under the
// calling method's name.
void TutorialStateEnterUsername::RefuseName(const WebRequest& request, std::string_view method)
{
    ShowErrors(request);
    LogManager::Info(LogTypes::Web,
                     Format("{0}::{1} - {2}, {3}", ClassName(), method, request.Code(), request.ErrorMessage()));
}

// Opens the one shared list for either kind of word. The handler passed in decides which choice is
// stored, and the current position is handed to the list along with the words.
void TutorialStateEnterUsername::OpenList(std::span<const std::string_view> words, int current,
                                          void (TutorialStateEnterUsername::*chosen)(int, const std::string&))
{
    TutorialPanel* overlay = TutorialPanel::self.Get();
    const Ref<Scroller> list = overlay ? overlay->EnterUsernameCOPPA_Scroller() : nullptr;
    if (!list)
        return;
    list->ButtonClicked.Add(this, chosen);
    list->Populate(std::vector<std::string>(words.begin(), words.end()), current);
    list->Show();
    // The form's buttons are disabled while the list is open, so the other kind of word can't be
    // opened over it and attach a second handler. Chose enables them again.
    overlay->DisableCOPPANameButtons();
}

void TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPAAdjectiveButton_Clicked()
{
    if (mNameSent)
        return;
    OpenList(kAdjectives, mCurrentAdjective,
             &TutorialStateEnterUsername::TutorialPanelMB_ChooseAdjectiveButton_Clicked);
}

void TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPANounButton_Clicked()
{
    if (mNameSent)
        return;
    OpenList(kNouns, mCurrentNoun, &TutorialStateEnterUsername::TutorialPanelMB_ChooseNounButton_Clicked);
}

// Stores the position, which is what gets sent, and passes the word itself to the form for
// display.
void TutorialStateEnterUsername::TutorialPanelMB_ChooseAdjectiveButton_Clicked(int position, const std::string& word)
{
    mCurrentAdjective = position;
    if (TutorialPanel::self)
        TutorialPanel::self->EnterUsernameCOPPA_SetAdjective(word);
    Chose();
}

void TutorialStateEnterUsername::TutorialPanelMB_ChooseNounButton_Clicked(int position, const std::string& word)
{
    mCurrentNoun = position;
    if (TutorialPanel::self)
        TutorialPanel::self->EnterUsernameCOPPA_SetNoun(word);
    Chose();
}

// Closes the list after either choice. The handler has to go first, because the same list serves
// both kinds of word, and a leftover one would take the next choice as its own.
void TutorialStateEnterUsername::Chose()
{
    TutorialPanel* overlay = TutorialPanel::self.Get();
    if (!overlay || !overlay->EnterUsernameCOPPA_Scroller())
        return;
    overlay->EnterUsernameCOPPA_Scroller()->ButtonClicked.RemoveAll(this);
    // The argument is true only when both words are chosen; a negative position means none yet.
    // Adjective 4 with noun -1 gives false.
    overlay->EnableCOPPANameButtons(mCurrentAdjective >= 0 && mCurrentNoun >= 0);
    overlay->EnterUsernameCOPPA_Scroller()->Hide();
}

void TutorialStateEnterUsername::TutorialPanelMB_EnterUsernameCOPPAOKButton_Clicked()
{
    if (mNameSent)
        return;
    // As in the other form, an existing name is kept and the chosen words are not sent.
    if (!GameValues::self->Username().empty()) {
        if (TutorialPanel::self)
            TutorialPanel::self->HideEnterUsernameCOPPA();
        return NameSettled();
    }
    // Without both words there is no name to send.
    if (mCurrentAdjective < 0 || mCurrentNoun < 0)
        return;
    // While the reply is pending, this flag also keeps both word lists from opening, so the chosen
    // positions stay as sent.
    mNameSent = true;
    if (TutorialPanel::self)
        TutorialPanel::self->DisableCOPPANameButtons();
    // Positions are sent counting from one: the first word, at index 0, goes out as 1.
    WebAPI::self->SetNameCOPPA(mCurrentAdjective + 1, mCurrentNoun + 1,
                               [weak = weak_from_this()](const WebRequest& request) {
                                   if (const auto state = weak.lock())
                                       static_cast<TutorialStateEnterUsername&>(*state).OnWebSetNameCOPPA(request);
                               });
}

void TutorialStateEnterUsername::OnWebSetNameCOPPA(const WebRequest& request)
{
    mNameSent = false;
    if (!request.IsOK()) {
        // Both words were chosen before sending, so the form can be enabled in full for another
        // try.
        if (TutorialPanel::self)
            TutorialPanel::self->EnableCOPPANameButtons(true);
        return RefuseName(request, "OnWebSetNameCOPPA");
    }
    GameValues& values = *GameValues::self;
    // Read as an unsigned long and kept in 32 bits; higher bits would be lost.
    values.m_Identifier = static_cast<std::uint32_t>(json::ULong(request.GetJSONData(), "i"));
    // The name is put together here from the unshifted positions, with nothing between the words:
    // "Red" and "Fox" would give "RedFox". Neither index can be negative, since the sender refused
    // that.
    values.SetUsername(Format("{0}{1}", kAdjectives[static_cast<std::size_t>(mCurrentAdjective)],
                              kNouns[static_cast<std::size_t>(mCurrentNoun)]));
    if (TutorialPanel::self)
        TutorialPanel::self->HideEnterUsernameCOPPA();
    NameSettled();
}

void TutorialStateEnterUsername::NameSettled()
{
    if (TutorialPanelMB* root = TutorialPanelMB::self.Get()) {
        root->EnterUsernameOKButton_Clicked.RemoveAll(this);
        root->EnterUsernameCOPPA_OKButton_Clicked.RemoveAll(this);
        root->EnterUsernameCOPPA_AdjectiveButton_Clicked.RemoveAll(this);
        root->EnterUsernameCOPPA_NounButton_Clicked.RemoveAll(this);
        if (root->m_Dialog)
            root->m_Dialog->SetAsLastSibling();
    }
    // OnDialogUp writes the line itself, since it also supplies the username.
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog(nullptr, Str::Tutorial_Enter_UserName_TakeThis4);
}

} // namespace Quorvane::Tutorial
