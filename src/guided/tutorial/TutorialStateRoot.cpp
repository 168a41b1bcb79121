/*
 * Opens the tutorial and closes it again once the server has accepted its end. On entry the root
 * moves to the first state, which locks the battle screen and completes once the overlay's panel
 * exists; the base class then deals with each child that completes. When the defeat module
 * completes, the root reports the end, repeats a refused report from its update, and then hands
 * the game back: switches, round, check-in and completion popup. Closing the popup starts the
 * fade-in from white, after which the overlay is removed.
 */
#include "guided/tutorial/TutorialStateRoot.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/BossManager.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/MultiplayerModules.h"
#include "guided/tutorial/OpeningModules.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/ProfileOperations.h"
#include "profile/ProfileSupport.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/meta/LoadPanel.h"
#include "ui/PopupOperations.h"
#include "ui/UIMan.h"

namespace Quorvane::Tutorial {
namespace {

constexpr int kTeamSlots = 5;
// An index into the tutorial's hero order, counted from 0, so 5 means the sixth hero.
constexpr int kUnlockedAtTheEnd = 5;
/// A round past every stage, from which the prestige starts the player's first zone afresh.
constexpr int kPastTheTutorial = 10001;
constexpr float kOpeningFade = 0.5f;
/// The tutorial's battle scene, which its zone keeps for the whole tutorial.
constexpr const char* kTutorialScene = "world2";

} // namespace

void RaiseLoadingScreen()
{
    if (LoadPanel::self && LoadPanel::self->ObjT())
        LoadPanel::self->ObjT()->SetAsLastSibling();
}

void DestroyLoadingScreen()
{
    RaiseLoadingScreen();
    if (LoadPanel::self) {
        LoadPanel::self->SetDoNotDestroy(false);
        LoadPanel::self->Destroy();
    }
}

// The root

TutorialStateRoot::TutorialStateRoot(IState* parent) : TutorialState(parent, true) {}

void TutorialStateRoot::Enter()
{
    TutorialState::Enter();
    const auto first = std::make_shared<TutorialStateActivateTutorialPanel>(this);
    // Kept before the transition is asked for, so the root owns the state whatever the machine
    // does with it.
    Keep(first);
    if (const auto machine = mStateMachine)
        machine->RequestTransition(first);
}

void TutorialStateRoot::ChildStateCompleted(IState& child)
{
    // The base call may lead to this root being released, and members are still used after it, so
    // a reference is held to the end of the method.
    const auto held = weak_from_this().lock();
    // Read before the base call, after which the child may no longer be there to ask.
    const bool lastMatch = dynamic_cast<TutorialStateMultiplayerDefeat*>(&child) != nullptr;
    TutorialState::ChildStateCompleted(child);
    if (!lastMatch)
        return;
    RegisterEventHandlers();
    ReportEnd();
}

void TutorialStateRoot::ReportEnd()
{
    // Cleared before sending, so that Update sends no second report while this one is under way; a
    // refusal sets it again.
    mRetryAt = -1;
    // The callback holds the root weakly: an answer that comes after the root is gone is dropped.
    WebAPI::self->CompletedTutorialTrigger(TriggerID(), [weak = weak_from_this()](const WebRequest& request) {
        if (const auto root = weak.lock())
            static_cast<TutorialStateRoot&>(*root).OnUpdateTutorialStatus(request);
    });
}

void TutorialStateRoot::Update()
{
    TutorialState::Update();
    if (mRetryAt != -1 && Time::Real() >= mRetryAt)
        ReportEnd();
}

void TutorialStateRoot::OnUpdateTutorialStatus(const WebRequest& webRequest)
{
    TutorialState::OnUpdateTutorialStatus(webRequest);
    if (webRequest.IsOK())
        return RunEndSequence();
    // The player waits on a white screen, told once, while the end is sent again until the server takes it.
    if (!std::exchange(mShownRefusal, true)) {
        FadeOutToWhite();
        OperationsManager::self->Enqueue<ErrorPopupOperation>(webRequest.GetErrorIDs());
    }
    Log("OnUpdateTutorialStatus", "Error submitting trigger complete");
    // A refusal at real time 100 makes the first update at or after 104 send the report again; the
    // number of tries has no limit.
    mRetryAt = Time::Real() + kRetrySeconds;
}

void TutorialStateRoot::RunEndSequence()
{
    TutorialManager& tutorial = *TutorialManager::self;
    // With five or fewer heroes in the order there is no sixth one, and the unlock is skipped.
    if (tutorial.HeroIDs().size() > kUnlockedAtTheEnd) {
        mHeroID = tutorial.HeroIDs()[kUnlockedAtTheEnd];
        OperationsManager::self->Enqueue<UnlockHeroOperation>(mHeroID, nullptr, false);
    }
    if (GamePanelMB::self) {
        GamePanelMB::self->EnableInteractables();
        // Comes after the general enabling, so that the store button ends up locked.
        GamePanelMB::self->DisableInteractable(GamePanelMB::GamePanelUI::kStoreButton);
        // Left locked, the heroes' abilities would never be ready again.
        for (int slot = 0; slot < kTeamSlots; ++slot)
            GamePanelMB::self->EnableHeroAbilityButton(slot);
    }
    if (GamePanel::self)
        GamePanel::self->ShowMenuNotifRed();
    if (UserData* account = Profile::LocalAccount())
        account->mStoreFirstRun = true;

    // Puts back the switches of the tutorial, among them the four that the first state sets. A
    // switch added there needs its counterpart here, or it outlasts the tutorial.
    tutorial.SetApplyNonInputDamage(true);
    tutorial.SetDisableAchievements(false);
    tutorial.SetDisableFairy(false);
    tutorial.SetDisableFightBossButton(false);
    tutorial.SetEnemyInvincible(false);
    tutorial.SetFreezeEnemyHold(false);
    tutorial.SetGiveFairyRewards(true);
    tutorial.SetOverrideShotUnitDeath(false);
    tutorial.SetTeamInvincible(false);
    tutorial.SetUpdateGamePanelInput(true);

    if (Player* player = Profile::LocalPlayer())
        player->SetIsReady(true);
    if (Level::self) {
        Level::self->SetRound(kPastTheTutorial);
        Level::self->Prestige();
    }
    // The battle stands still until Finish thaws it, which is when the popup closes, or at once
    // when none could be loaded.
    Game::self->SetFrozen(true);
    WebAPI::self->SendCheckin();
    // The last module leaves its dialog up; the completion popup is not to be read through it.
    HideDialog();
    _TutorialCompletePopup();
    tutorial.SetComplete();
}

void TutorialStateRoot::_TutorialCompletePopup()
{
    const Ref<UIPopup> popup = UIPopup::Load("Fanfare/TutorialComplete", UIPopup::kPopupType::Menu);
    if (!popup)
        return Finish();
    popup->SetExitBut("ChestImage");
    popup->Destructed.Add(this, &TutorialStateRoot::Popup_Destructed);
}

void TutorialStateRoot::Popup_Destructed(UIPopup& popup)
{
    popup.Destructed.RemoveAll(this);
    Finish();
}

void TutorialStateRoot::Finish()
{
    // The machine is gone by now; the root listens once more, so that the fade-in takes the overlay away.
    RegisterEventHandlers();
    FadeInFromWhite();
    Game::self->SetFrozen(false);
}

void TutorialStateRoot::OnFadeInFromWhite()
{
    TutorialState::OnFadeInFromWhite();
    if (UIMan::self) {
        UIMan::self->SetActivePanel(UIMan::kState::Game, false, false);
        UIMan::self->DestroyPanel(UIMan::kState::Tutorial);
    }
    // The root clears itself only when the manager no longer counts the tutorial as active.
    if (!TutorialManager::self->IsActive())
        Clear();
}

// The first state

void TutorialStateActivateTutorialPanel::Enter()
{
    TutorialState::Enter();
    if (GamePanelMB::self)
        GamePanelMB::self->DisableInteractables();
    if (GamePanel::self)
        GamePanel::self->HideMenuNotifRed();
    for (int slot = 0; slot < kTeamSlots; ++slot)
        SetNullHero(slot);
    for (int slot = 0; slot < kTeamSlots && GamePanelMB::self; ++slot)
        GamePanelMB::self->DisableHeroAbilityButton(slot);

    TutorialManager& tutorial = *TutorialManager::self;
    tutorial.SetDisableAchievements(true);
    tutorial.SetDisableFairy(true);
    tutorial.SetDisableFightBossButton(true);
    tutorial.SetTeamInvincible(true);
    if (GameCamera::self)
        GameCamera::self->FadeIn(kOpeningFade);
    UIMan::self->SetState(UIMan::kState::Tutorial);
    UIMan::self->SetShowingPopups(true);

    // The keys of the root's transitions show which modules are listed. Without the door state
    // among them, this state opens the loading screen's door itself and completes that way.
    const auto& root = *Parent();
    mPartialTutorial = std::ranges::none_of(root.Transitions(), [](const auto& entry) {
        return entry.first == std::type_index(typeid(TutorialStateIlverasDoor));
    });
    if (mPartialTutorial)
        OpenLoadingScreenDoor();
    if (GamePanelMB::self)
        GamePanelMB::self->DisableInteractable(GamePanelMB::GamePanelUI::kStoreButton);
    AudioManager::self->PlayRandomMusic("TutorialMusic");
    BossManager::self->LoadTutorialBossPrefabs();
    if (Level::self)
        Level::self->LoadScene(kTutorialScene);
}

void TutorialStateActivateTutorialPanel::Update()
{
    TutorialState::Update();
    // The panel is looked for anew on each update until it exists. In the partial case completion
    // comes from the door instead, and a state that is no longer current must not complete again.
    if (!TutorialPanel::self || TutorialPanel::self->IsDestroyed() || mPartialTutorial || !IsCurrent())
        return;
    RaiseLoadingScreen();
    Complete();
}

// Module 21

void TutorialStateAddTeam::Enter()
{
    TutorialState::Enter();
    Complete();
}

REGISTER_TUTORIAL_STATE(TutorialStateAddTeam);

} // namespace Quorvane::Tutorial
