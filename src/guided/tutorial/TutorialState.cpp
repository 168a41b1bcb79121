#include "guided/tutorial/TutorialState.h"

#include "app/LogManager.h"
#include "app/TypeName.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Hero.h"
#include "content/Locale.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialPanelBehaviours.h"
#include "guided/tutorial/TutorialPanelMB.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/RosterTeam.h"
#include "ui/UIPopup.h"
#include "ui/widgets/TextWidgets.h"

namespace Quorvane::Tutorial {
namespace {

constexpr float kHeroFanfareSeconds = 3;
constexpr int kDialogOrder = 206;

TutorialPanel* Overlay()
{
    return TutorialPanel::self.Get();
}

RosterTeam* SelectedTeam()
{
    const Player* player = Profile::LocalPlayer();
    return player && player->GetRoster() ? player->GetRoster()->GetSelectedTeam() : nullptr;
}

} // namespace

TutorialState::TutorialState(IState* parent, bool registerEventHandlers)
    : State(parent, nullptr), mRegisterEventHandlers(registerEventHandlers)
{
}

std::string TutorialState::ClassName() const
{
    const std::string name = TypeName(typeid(*this));
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

void TutorialState::Log(std::string_view method, std::string_view line) const
{
    LogManager::Info(LogTypes::Tutorial,
                     Format(line.empty() ? "{0}::{1}" : "{0}::{1}\n{2}", ClassName(), method, line));
}

const std::vector<int>& TutorialState::HeroIDs()
{
    return TutorialManager::self->HeroIDs();
}

int TutorialState::HeroID(int index)
{
    return TutorialManager::self->HeroID(index);
}

// The life of a state

void TutorialState::Enter()
{
    mIsCurrent = true;
    const auto& roots = TutorialManager::self->RootStates();
    if (!roots.empty() && roots.front() == std::type_index(typeid(*this))) {
        SetupPrerequisites();
        // A module that is done before it begins must leave the overlay to the one that follows.
        if (!mIsCurrent)
            return;
    }
    State::Enter();
    Log("Enter", Format("Round: {0}", Level::self ? Level::self->Round() + 1 : 0));

    if (TutorialPanel* overlay = Overlay()) {
        mTutorialDialogAnimator = overlay->DialogAnimator();
        mTutorialPanelMB = TutorialPanelMB::self;
        mTutorialPanelDialogMB = TutorialPanelDialogMB::self;
        mTutorialCinematicBarsMB = TutorialCinematicBarsMB::self;
    }
    if (!mTutorialDialogAnimator)
        return;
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

void TutorialState::Exit()
{
    mIsCurrent = false;
    State::Exit();
    Log("Exit");
    if (mRegisterEventHandlers)
        UnRegisterEventHandlers();
    if (std::ranges::find(kUnreportedTriggers, mTriggerID) == std::end(kUnreportedTriggers) &&
        ClassName() != "TutorialStateRoot")
        ReportTrigger();
    SessionMetrics().TutorialStateCompleted(ClassName());
}

void TutorialState::ReportTrigger()
{
    WebAPI::self->CompletedTutorialTrigger(mTriggerID, [weak = weak_from_this()](const WebRequest& request) {
        if (const auto state = weak.lock())
            static_cast<TutorialState&>(*state).OnUpdateTutorialStatus(request);
    });
}

void TutorialState::Update()
{
    State::Update();
    if (mDeathDelayStart == -1 || Time::Real() - mDeathDelayStart <= kDeathDelay)
        return;
    mDeathDelayStart = -1;
    if (Level::self)
        Level::self->_ChangeRound(Level::self->RoundIndex() + 1, true);
}

void TutorialState::Clear()
{
    Log("Clear");
    UnRegisterEventHandlers();
    State::Clear();
}

void TutorialState::Complete()
{
    if (IState* parent = Parent())
        parent->ChildStateCompleted(*this);
}

// Events

void TutorialState::RegisterEventHandlers()
{
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->GetDialog())
        overlay->GetDialog()->TextComplete.Add(this, [this](Str id) { Dialog_TextComplete(id); });
    if (Level::self) {
        Level::self->EnemySpawned.Add(this, [this](Enemy* enemy) { Level_EnemySpawned(enemy); });
        Level::self->EnemyDied.Add(this, [this](Enemy* enemy) { Level_EnemyDied(enemy); });
    }
    if (TutorialPanelBlackFadeMB::self)
        TutorialPanelBlackFadeMB::self->BlackFadeEvent.Add(this, &TutorialState::OnBlackFadeEvent);
    if (TutorialPanelWhiteFadeMB::self)
        TutorialPanelWhiteFadeMB::self->WhiteFadeEvent.Add(this, &TutorialState::OnWhiteFadeEvent);
    if (TutorialPanelUIBlockerMB::self)
        TutorialPanelUIBlockerMB::self->UIBlockerEvent.Add(this, &TutorialState::OnBlockerEvent);
}

void TutorialState::UnRegisterEventHandlers()
{
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->GetDialog())
        overlay->GetDialog()->TextComplete.RemoveAll(this);
    if (Level::self) {
        Level::self->EnemySpawned.RemoveAll(this);
        Level::self->EnemyDied.RemoveAll(this);
    }
    if (TutorialPanelBlackFadeMB::self)
        TutorialPanelBlackFadeMB::self->BlackFadeEvent.RemoveAll(this);
    if (TutorialPanelWhiteFadeMB::self)
        TutorialPanelWhiteFadeMB::self->WhiteFadeEvent.RemoveAll(this);
    if (TutorialPanelUIBlockerMB::self)
        TutorialPanelUIBlockerMB::self->UIBlockerEvent.RemoveAll(this);
}

void TutorialState::OnBlockerEvent(const std::string& strEvent)
{
    if (strEvent == "OnFadeOutToUIBlocker")
        OnUIBlockerActivated();
    else if (strEvent == "OnFadeInFromUIBlocker")
        OnUIBlockerDeactivated();
}

void TutorialState::OnWhiteFadeEvent(const std::string& strEvent)
{
    if (strEvent == "FadeInFromWhite")
        OnFadeInFromWhite();
    else if (strEvent == "FadeOutToWhite")
        OnFadeOutToWhite();
}

void TutorialState::OnBlackFadeEvent(const std::string& strEvent)
{
    if (strEvent == "FadeInFromBlack")
        OnFadeInFromBlack();
    else if (strEvent == "FadeOutToBlack")
        OnFadeOutToBlack();
}

void TutorialState::OnAnimationEventString(const std::string& strEvent)
{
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

void TutorialState::OnUIBlockerActivated()
{
    Log("OnUIBlockerActivated", "");
}

void TutorialState::OnUIBlockerDeactivated()
{
    Log("OnUIBlockerDeactivated", "");
}

void TutorialState::OnFadeInFromWhite()
{
    Log("OnFadeInFromWhite", "");
}

void TutorialState::OnFadeOutToWhite()
{
    Log("OnFadeOutToWhite", "Fade out to White");
}

void TutorialState::OnFadeInFromBlack()
{
    Log("OnFadeInFromBlack", "Fade in from Black");
}

void TutorialState::OnFadeOutToBlack()
{
    Log("OnFadeOutToBlack", "Fade out to Black");
}

void TutorialState::OnDialogUp()
{
    Log("OnDialogUp", "Dialog Up");
    TutorialManager::self->SetUpdateGamePanelInput(false);
    mIsDialogUp = true;
}

void TutorialState::OnDialogDown()
{
    Log("OnDialogDown", "Dialog Down");
    if (mTutorialPanelDialogMB)
        mTutorialPanelDialogMB->SetSortOrder(1);
    if (TutorialPanel* overlay = Overlay()) {
        overlay->ClearDialogText();
        overlay->ClearDialogUIText();
    }
    mIsDialogUp = false;
}

void TutorialState::OnCinematicBarsIn()
{
    Log("OnCinematicBarsIn");
}

void TutorialState::OnCinematicBarsOut()
{
    Log("OnCinematicBarsOut");
}

void TutorialState::Dialog_TextComplete(Str dialogID)
{
    mDialogCompleteID = dialogID;
    Log("Dialog_TextComplete", Format("Dialog ID: {0}", ToUnderlying(dialogID)));
}

void TutorialState::Level_EnemySpawned(Enemy* enemy)
{
    Log("Level_EnemySpawned", enemy ? enemy->Name() : std::string());
}

void TutorialState::Level_EnemyDied(Enemy* enemy)
{
    Log("Level_EnemyDied", enemy ? enemy->Name() : std::string());
}

void TutorialState::UIPopup_Destructed(UIPopup& uiPopup)
{
    Log("UIPopup_Destructed");
    uiPopup.Destructed.RemoveAll(this);
}

void TutorialState::ScaleHeroPower(int heroIndex, double averagePower)
{
    if (Hero* hero = HeroUnit(heroIndex))
        hero->ScalePower(averagePower);
}

void TutorialState::ResetHeroPower(int heroIndex)
{
    if (Hero* hero = HeroUnit(heroIndex))
        hero->ResetPowerScale();
}

void TutorialState::OnUpdateTutorialStatus(const WebRequest& /*webRequest*/) {}

// The toolkit

bool TutorialState::MayRaiseDialog(std::string_view method)
{
    Log(method);
    if (mTutorialPanelDialogMB)
        mTutorialPanelDialogMB->SetSortOrder(kDialogOrder);
    if (mIsDialogUp)
        Log(method, "Dialog is already up");
    return !mIsDialogUp && Overlay();
}

void TutorialState::ShowDialog()
{
    if (MayRaiseDialog("ShowDialog"))
        Overlay()->ShowDialog();
}

void TutorialState::ShowSystemDialog()
{
    if (MayRaiseDialog("ShowSystemDialog"))
        Overlay()->ShowSystemDialog();
}

void TutorialState::ShowDialog(const char* sprite, Str textID)
{
    if (MayRaiseDialog("ShowDialog"))
        ShowDialog(sprite, Locale::self->GetString(textID));
}

void TutorialState::ShowDialog(const char* sprite, std::string text)
{
    if (!MayRaiseDialog("ShowDialog"))
        return;
    TutorialPanel& overlay = *Overlay();
    overlay.ClearDialogText();
    overlay.ClearDialogUIText();
    overlay.SetDialogImageAndText(sprite ? SpritePtr(Resources::TryLoad<Sprite>(sprite)) : nullptr, std::move(text));
    ShowDialog();
}

void TutorialState::ShowDialogText(Str textID)
{
    ShowFormattedText(textID, {});
}

void TutorialState::ShowFormattedText(Str textID, std::span<const FormatArg> args)
{
    Log("ShowDialogText");
    TutorialPanel* overlay = Overlay();
    if (!overlay)
        return;
    overlay->ClearDialogUIText();
    overlay->SetDialogImageAndText(nullptr, Locale::self->GetStringFromList(textID, args));
    overlay->ShowDialogText(textID);
}

void TutorialState::SetDialogImage(const char* path)
{
    if (TutorialPanel* overlay = Overlay())
        overlay->SetSprite(path);
}

void TutorialState::SetDialogBubbleImage(const char* path)
{
    if (TutorialPanel* overlay = Overlay())
        overlay->SetBubbleImage(path);
}

void TutorialState::HideDialog()
{
    Log("HideDialog");
    DisableContinueButton(false);
    if (TutorialPanel* overlay = Overlay())
        overlay->HideDialog();
}

void TutorialState::HideSystemDialog()
{
    Log("HideSystemDialog");
    DisableContinueButton(false);
    if (TutorialPanel* overlay = Overlay())
        overlay->HideSystemDialog();
}

void TutorialState::EnableContinueButton(OKButtonHandler handler)
{
    Log("EnableContinueButton");
    const Ref<TutorialPanelDialogMB> dialog = TutorialPanelDialogMB::self;
    if (!dialog || !dialog->BtnOK())
        return;
    dialog->BtnOK()->onClick.Clear();
    // The continue button outlives the states that it serves.
    dialog->BtnOK()->onClick.Add(this, [this, handler = std::move(handler)] {
        if (mIsCurrent)
            handler();
    });
    if (dialog->Caret())
        dialog->Caret()->SetActive(true);
    dialog->BtnOK()->SetInteractable(true);
}

void TutorialState::DisableContinueButton(bool clearDialogUIText)
{
    Log("DisableContinueButton");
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

void TutorialState::StartWobbleText()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->StartWobbleText();
}

void TutorialState::StopWobbleText()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->StopWobbleText();
}

void TutorialState::StartLeftRightText()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->StartLeftRightText();
}

void TutorialState::StopLeftRightText()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->StopLeftRightText();
}

void TutorialState::ActivateUIBlocker()
{
    Log("ActivateUIBlocker");
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->ActivateUIBlocker())
        OnUIBlockerActivated();
}

void TutorialState::DeactivateUIBlocker()
{
    Log("DeactivateUIBlocker");
    if (TutorialPanel* overlay = Overlay(); overlay && overlay->DeactivateUIBlocker())
        OnUIBlockerDeactivated();
}

void TutorialState::FadeInFromWhite()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeInFromWhite();
}

void TutorialState::FadeOutToWhite()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeOutToWhite(1);
}

void TutorialState::FadeInFromBlack()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeInFromBlack();
}

void TutorialState::FadeOutToBlack()
{
    if (TutorialPanel* overlay = Overlay())
        overlay->FadeOutToBlack();
}

// The team

void TutorialState::SetHero(int index, int heroID)
{
    Log("SetHero");
    const Player* player = Profile::LocalPlayer();
    if (RosterTeam* team = SelectedTeam(); team && player)
        team->SetHero(index, player->GetRoster()->GetHero(heroID));
}

void TutorialState::SetNullHero(int index)
{
    Log("SetNullHero");
    if (RosterTeam* team = SelectedTeam())
        team->SetHero(index, nullptr);
}

RosterHero* TutorialState::GetHero(int index) const
{
    const RosterTeam* team = SelectedTeam();
    return team ? team->GetHero(index) : nullptr;
}

int TutorialState::HeroInSlot(int index) const
{
    const RosterHero* hero = GetHero(index);
    return hero ? hero->Id() : 0;
}

void TutorialState::FillSlot(int index)
{
    if (!GetHero(index))
        SetHero(index, HeroID(index));
}

Hero* TutorialState::HeroUnit(int index)
{
    const Player* player = Profile::LocalPlayer();
    return player ? player->GetHero(index) : nullptr;
}

std::string TutorialState::HeroName(int heroID, bool onlyFirstName)
{
    const std::string name = Locale::self->GetStringByTag(Format("DisplayName_Heroes{0}", heroID));
    const auto blank = name.find(' ');
    return onlyFirstName && blank != 0 && blank != std::string::npos ? name.substr(0, blank) : name;
}

void TutorialState::PresentHero(int heroID, bool onlyFirstName)
{
    Log("PresentHero");
    const Ref<UIPopup> popup = UIPopup::Load("Fanfare/HeroUnlock", UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    const Player* player = Profile::LocalPlayer();
    if (const RosterHero* hero = player ? player->GetRoster()->GetHero(heroID) : nullptr)
        popup->SetSprite(hero->GetBanner(), "Portrait");
    popup->SetText(HeroName(heroID, onlyFirstName), "HeroName");
    popup->Destructed.Add(this, [this](UIPopup& closed) { UIPopup_Destructed(closed); });
    popup->SetAutoCloseTime(kHeroFanfareSeconds);
}

void TutorialState::StartDeathDelay()
{
    mDeathDelayStart = Time::Real();
}

} // namespace Quorvane::Tutorial
