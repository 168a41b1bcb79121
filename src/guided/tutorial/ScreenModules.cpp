/*
 * Teaches the player to buy a hero level, collect an achievement and beat a boss, with a new hero
 * joining in each lesson. SetupPrerequisites puts rounds, heroes and switches into the state a
 * module expects; from there dialogs, popups, the blocker and enemy deaths call the module forward
 * step by step. The three share TutorialManager's switches, and each completes with hero attacks
 * and panel input on again, so that the next can start from a running battle.
 */
#include "guided/tutorial/ScreenModules.h"

#include "app/Game.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/Hero.h"
#include "guided/tutorial/BattleSkillModules.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/OpeningModules.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "profile/ProfileSupport.h"
#include "profile/RosterHero.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/meta/AchievementPanel.h"

namespace Quorvane::Tutorial {

REGISTER_TUTORIAL_STATE(TutorialStateLevelUpHero);
REGISTER_TUTORIAL_STATE(TutorialStateCollectAchievement);
REGISTER_TUTORIAL_STATE(TutorialStateFinishQuest);

namespace {

constexpr int kLevelUpOrder = 45;
constexpr float kNotificationSeconds = 999;

TutorialManager& Flags()
{
    return *TutorialManager::self;
}

void ClearVisibleText()
{
    if (TutorialPanel::self)
        TutorialPanel::self->ClearDialogUIText();
}

/// The tutorial's module that is playing now, if any.
States::IState* CurrentModule()
{
    // The outer machine's current state is the tutorial's root, and the root's own machine holds
    // the module. A gap at any step gives null. The pointer is borrowed from the machine, so use
    // it at once and do not store it.
    const auto& machine = TutorialManager::self->StateMachineTutorial();
    const auto root = machine ? machine->CurrentState() : nullptr;
    const auto children = root ? root->GetStateMachine() : nullptr;
    return children ? children->CurrentState().get() : nullptr;
}

} // namespace

void AchievementPanelOpened()
{
    if (!TutorialManager::self->IsRunning())
        return;
    // The cast gives null for any other module, so the panel is followed just while the
    // achievement module is playing.
    if (auto* module = dynamic_cast<TutorialStateCollectAchievement*>(CurrentModule()))
        module->RegisterAchievementPanel();
}

// Module 4

void TutorialStateLevelUpHero::SetupPrerequisites()
{
    ActivateUIBlocker();
    Flags().SetApplyNonInputDamage(false);
    Flags().SetDisableHeroAttacks(true);
    if (UserData* account = Profile::LocalAccount())
        account->SetGold(kStartingGold);
    if (GamePanel::self)
        GamePanel::self->RefreshGold();
    FillSlot(0);
    GoToRound(4);
    // If the dialog is not up it is raised here, and the flag makes OnDialogUp begin with Spend1
    // whichever line was completed before.
    if (TutorialPanel::self && !TutorialPanel::self->DialogVisible()) {
        SetDialogImage(IMG_TAMSEL_HAPPY);
        ShowSystemDialog();
        mWaitingForDialog = true;
    }
    ResetFirstHero();
}

// Puts the first hero back to level 1 and refreshes the panel, so that the purchase the lesson
// asks for starts from there. Without a hero in the slot nothing happens.
void TutorialStateLevelUpHero::ResetFirstHero()
{
    if (Hero* hero = HeroUnit(0)) {
        hero->SetLevel(1);
        if (GamePanel::self)
            GamePanel::self->RefreshHeroUI(HeroInSlot(0));
    }
}

void TutorialStateLevelUpHero::Enter()
{
    TutorialState::Enter();
    DisableAbilities({0, 1});
    // The battle screen's display of the hero follows its reset too, as on a resume: a level bought before the module
    // would otherwise still show there.
    ResetFirstHero();
    ShowSystemDialog();
}

void TutorialStateLevelUpHero::Update()
{
    TutorialState::Update();
    // Player_HeroLeveledUp starts this pause, and -1 means none is running. When it has passed,
    // the dialog rises with Spend1 as the last completed line, so OnDialogUp goes on to
    // GettingBetter.
    if (mStartTime == -1 || Time::Real() - mStartTime <= mDuration)
        return;
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog();
    mStartTime = -1;
}

void TutorialStateLevelUpHero::OnDialogUp()
{
    TutorialState::OnDialogUp();
    // Nothing completed gives Spend1, the bought level gives GettingBetter, and the closed hero
    // popup gives GettingBetter4. GettingBetter2 and GettingBetter3 are absent because the button
    // handlers show them while the dialog stays up.
    if (mWaitingForDialog || mDialogCompleteID == Str::None) {
        ShowDialogText(Str::Tutorial_Level_Up_Spend1);
        mWaitingForDialog = false;
    } else if (mDialogCompleteID == Str::Tutorial_Level_Up_Spend1) {
        ShowDialogText(Str::Tutorial_Level_Up_GettingBetter);
    } else if (mDialogCompleteID == Str::Tutorial_Level_Up_GettingBetter3) {
        ShowDialogText(Str::Tutorial_Level_Up_GettingBetter4);
    }
}

void TutorialStateLevelUpHero::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    switch (dialogID) {
    case Str::Tutorial_Level_Up_Spend1: return EnableContinueButton([this] { Spend1Button_OnClicked(); });
    case Str::Tutorial_Level_Up_GettingBetter: return EnableContinueButton([this] { GettingBetter_OnClicked(); });
    case Str::Tutorial_Level_Up_GettingBetter2: return EnableContinueButton([this] { GettingBetter2_OnClicked(); });
    case Str::Tutorial_Level_Up_GettingBetter3: return EnableContinueButton([this] { GettingBetter3_OnClicked(); });
    case Str::Tutorial_Level_Up_GettingBetter4: return EnableContinueButton([this] { GettingBetter4_OnClicked(); });
    default: return;
    }
}

void TutorialStateLevelUpHero::Spend1Button_OnClicked()
{
    DisableContinueButton(true);
    HideSystemDialog();
}

void TutorialStateLevelUpHero::GettingBetter_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Level_Up_GettingBetter2);
}

void TutorialStateLevelUpHero::GettingBetter2_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Level_Up_GettingBetter3);
}

void TutorialStateLevelUpHero::GettingBetter3_OnClicked()
{
    // The dialog makes way for the hero popup; when the popup closes, UIPopup_Destructed raises
    // the dialog again for the last line.
    HideDialog();
    PresentHero(HeroID(1), true);
    SetHero(1, HeroID(1));
    // Enter disabled this ability before the hero took slot 1, so it is disabled again for the
    // newcomer.
    DisableAbilities({1});
}

void TutorialStateLevelUpHero::GettingBetter4_OnClicked()
{
    DisableContinueButton(true);
    HideSystemDialog();
}

void TutorialStateLevelUpHero::OnDialogDown()
{
    TutorialState::OnDialogDown();
    if (mDialogCompleteID == Str::Tutorial_Level_Up_Spend1) {
        GoldUnit::FinishAll();
        // The game stands still until a level is bought, when Player_HeroLeveledUp releases it.
        // The listener and the gold are put in place before the hand invites the press.
        Game::self->SetFrozen(true);
        AwaitTheLevel();
        if (GamePanelMB::self) {
            GamePanelMB::self->ActivateLevelUpHandPointer();
            GamePanelMB::self->HighlightHeroLevelUpButton(0, kLevelUpOrder);
        }
    } else if (mDialogCompleteID == Str::Tutorial_Level_Up_GettingBetter4) {
        // Completes the module through OnUIBlockerDeactivated, which checks for this same line.
        DeactivateUIBlocker();
    }
}

void TutorialStateLevelUpHero::AwaitTheLevel()
{
    // Only a level bought from now on counts. Levels bought while the dialog spoke, by a press held on from the module
    // before, would otherwise leave the hand pointing at a hero past the tutorial's highest level, with nothing waiting
    // for the level and perhaps no gold for it.
    Player* player = Profile::LocalPlayer();
    if (!player)
        return;
    // Removed first so that a repeated call leaves one registration, not two.
    player->HeroLeveledUp.RemoveAll(this);
    player->HeroLeveledUp.Add(this, &TutorialStateLevelUpHero::Player_HeroLeveledUp);
    ResetFirstHero();
    const RosterHero* hero = GetHero(0);
    UserData* account = Profile::LocalAccount();
    // Gold equal to the cost is enough and stays untouched; anything less is replaced by the
    // starting amount, not added to it.
    if (!hero || !account || account->Gold() >= hero->LevelCost())
        return;
    account->SetGold(kStartingGold);
    if (GamePanel::self)
        GamePanel::self->RefreshGold();
}

void TutorialStateLevelUpHero::Player_HeroLeveledUp(RosterHero* /*hero*/)
{
    if (GamePanelMB::self) {
        GamePanelMB::self->DeactivateLevelUpHandPointer();
        GamePanelMB::self->UnHighlightHeroLevelUpButton(0);
    }
    Game::self->SetFrozen(false);
    // One level is enough: with the listener gone, a further purchase does not restart the pause.
    if (Player* player = Profile::LocalPlayer())
        player->HeroLeveledUp.RemoveAll(this);
    ClearVisibleText();
    mStartTime = Time::Real();
}

void TutorialStateLevelUpHero::UIPopup_Destructed(UIPopup& uiPopup)
{
    TutorialState::UIPopup_Destructed(uiPopup);
    // The popup may close while the dialog hidden by the same button is still on its way down, so
    // raising it again has to wait.
    OnceTheDialogIsDown([this] {
        SystemSpeaker();
        ShowSystemDialog();
    });
}

void TutorialStateLevelUpHero::OnUIBlockerDeactivated()
{
    TutorialState::OnUIBlockerDeactivated();
    // The module before may have lowered the blocker just as it ended; only this state's own lowering ends it.
    if (mDialogCompleteID != Str::Tutorial_Level_Up_GettingBetter4)
        return;
    Flags().SetUpdateGamePanelInput(true);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Complete();
}

void TutorialStateLevelUpHero::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    // Just the death that reaches the required number clears the text and hides the dialog;
    // earlier and later ones start another delay.
    if (++mEnemyDeathCounter != mEnemyDeathsRequired)
        return StartDeathDelay();
    ClearVisibleText();
    HideDialog();
}

// Module 8

void TutorialStateCollectAchievement::SetupPrerequisites()
{
    for (const int slot : {0, 1, 2})
        FillSlot(slot);
    Flags().SetDisableAchievements(false);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
    EnableAbilities({0, 1, 2});
    const UserData* account = Profile::LocalAccount();
    const bool started = account && account->HasAchievement(kAchievementId);
    const int quantity = started ? account->GetAchievementQuantity(kAchievementId) : 0;
    // Three cases: achievement not begun, round 20; begun but below kQuantity, round 19; kQuantity
    // reached, round 25 with the fourth hero in place and the module finished at once. A missing
    // account counts as not begun.
    if (!started)
        return Level::self->_ChangeRound(20, true);
    if (quantity < kQuantity)
        return Level::self->_ChangeRound(19, true);
    Level::self->_ChangeRound(25, true);
    FillSlot(3);
    // Set before Complete, so that Enter can tell and does not pull the level back from round 25
    // to 20.
    mCompletedEarly = true;
    Complete();
}

void TutorialStateCollectAchievement::Enter()
{
    TutorialState::Enter();
    if (!IsCurrent() || mCompletedEarly)
        return;
    GoToRound(20);
    Flags().SetDisableAchievements(false);
}

void TutorialStateCollectAchievement::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    if (!AtRound(kClaimRound))
        return StartDeathDelay();
    // The exchange returns the old value: the first death at the claim round gets false and goes
    // on, later ones get true and stop, so the achievement is counted once.
    if (std::exchange(mCounted, true))
        return;
    if (UserData* account = Profile::LocalAccount())
        account->IncrementAchievement(kAchievementId, kQuantity, kNotificationSeconds, true);
    Flags().SetDisableAchievements(true);
    // The flag stays set until the achievement panel is destroyed. The blocker and the hero
    // attacks are held longer, until the dialog about the new hero has gone down.
    Flags().SetCollectAchievement(true);
    ActivateUIBlocker();
    Flags().SetDisableHeroAttacks(true);
}

void TutorialStateCollectAchievement::RegisterAchievementPanel()
{
    if (AchievementPanel::self)
        AchievementPanel::self->Destroyed.Add(this, &TutorialStateCollectAchievement::AchievementPanel_Destroyed);
}

// Closing the panel is what brings the fourth hero. Slot 3 is filled in the same call that
// presents him, so the line shown after the popup can read the name from that slot.
void TutorialStateCollectAchievement::AchievementPanel_Destroyed(Panel& panel)
{
    Flags().SetCollectAchievement(false);
    panel.Destroyed.RemoveAll(this);
    PresentHero(HeroID(3), true);
    SetHero(3, HeroID(3));
}

void TutorialStateCollectAchievement::UIPopup_Destructed(UIPopup& uiPopup)
{
    TutorialState::UIPopup_Destructed(uiPopup);
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog(nullptr, Str::Tutorial_Collect_Achievement_GotHero);
}

void TutorialStateCollectAchievement::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Collect_Achievement_GotHero, HeroName(HeroInSlot(3), true));
}

void TutorialStateCollectAchievement::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Collect_Achievement_GotHero)
        EnableContinueButton([this] { GotHeroButton_OnClicked(); });
}

void TutorialStateCollectAchievement::GotHeroButton_OnClicked()
{
    Flags().SetUpdateGamePanelInput(true);
    HideDialog();
}

void TutorialStateCollectAchievement::OnDialogDown()
{
    TutorialState::OnDialogDown();
    Flags().SetDisableHeroAttacks(false);
    DeactivateUIBlocker();
}

void TutorialStateCollectAchievement::OnUIBlockerDeactivated()
{
    TutorialState::OnUIBlockerDeactivated();
    // A lowering before the new hero's line has been completed does not end the module.
    if (mDialogCompleteID == Str::Tutorial_Collect_Achievement_GotHero)
        Complete();
}

// Module 9

void TutorialStateFinishQuest::SetupPrerequisites()
{
    for (const int slot : {0, 1, 2, 3})
        FillSlot(slot);
    Level::self->_ChangeRound(25, true);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
    EnableAbilities({0, 1, 2, 3});
}

void TutorialStateFinishQuest::Enter()
{
    TutorialState::Enter();
    GoToRound(25);
}

void TutorialStateFinishQuest::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    if (!enemy || !enemy->IsBoss())
        return;
    PlayMusic("TutorialBossMusic");
    for (int slot = 0; slot < 4; ++slot)
        ScaleHeroPower(slot, kBossPower);
    // A second loop, so that MaxHealth is read after the scaling and any change this made to it is
    // already included.
    for (int slot = 0; slot < 4; ++slot) {
        if (Hero* hero = HeroUnit(slot))
            hero->SetHealth(hero->MaxHealth());
    }
}

void TutorialStateFinishQuest::Level_EnemyDied(Enemy* /*enemy*/)
{
    if (!AtRound(kBossRound))
        return StartDeathDelay();
    // A further death at the boss round must not run the ending again.
    if (std::exchange(mWon, true))
        return;
    PlayMusic("TutorialMusic");
    // The module stops listening before the closing talk, so a later spawn cannot boost the heroes
    // again once their power has been reset below.
    Level::self->EnemySpawned.RemoveAll(this);
    Level::self->EnemyDied.RemoveAll(this);
    for (int slot = 0; slot < 4; ++slot)
        ResetHeroPower(slot);
    ActivateUIBlocker();
    Flags().SetDisableHeroAttacks(true);
    SetDialogImage(IMG_TAMSEL_CURIOUS);
    ShowDialog(nullptr, Str::Tutorial_Finish_Quest_TeamComplete1);
}

void TutorialStateFinishQuest::OnDialogUp()
{
    TutorialState::OnDialogUp();
    // The second and third lines are shown by the buttons while the dialog stays up, so a rising
    // dialog has just the opening line to show.
    if (mDialogCompleteID == Str::None)
        ShowDialogText(Str::Tutorial_Finish_Quest_TeamComplete1);
}

void TutorialStateFinishQuest::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    switch (dialogID) {
    case Str::Tutorial_Finish_Quest_TeamComplete1:
        return EnableContinueButton([this] { TeamComplete1Button_OnClicked(); });
    case Str::Tutorial_Finish_Quest_TeamComplete2:
        return EnableContinueButton([this] { TeamComplete2Button_OnClicked(); });
    case Str::Tutorial_Finish_Quest_TeamComplete3:
        return EnableContinueButton([this] { TeamComplete3Button_OnClicked(); });
    default: return;
    }
}

void TutorialStateFinishQuest::TeamComplete1Button_OnClicked()
{
    DisableContinueButton(true);
    SetDialogImage(IMG_TAMSEL_SHOCK);
    ShowDialogText(Str::Tutorial_Finish_Quest_TeamComplete2);
}

void TutorialStateFinishQuest::TeamComplete2Button_OnClicked()
{
    DisableContinueButton(true);
    SetDialogImage(IMG_TAMSEL_HAPPY);
    ShowDialogText(Str::Tutorial_Finish_Quest_TeamComplete3);
}

void TutorialStateFinishQuest::TeamComplete3Button_OnClicked()
{
    DisableContinueButton(false);
    PresentHero(HeroID(4), false);
    // The hero whom the achievement module put in slot 3 moves to slot 4, and the newcomer takes
    // slot 3.
    SetHero(4, HeroID(3));
    SetHero(3, HeroID(4));
    HideDialog();
}

void TutorialStateFinishQuest::UIPopup_Destructed(UIPopup& uiPopup)
{
    TutorialState::UIPopup_Destructed(uiPopup);
    // Closing the popup, not lowering the dialog, ends this module and gives back input and
    // attacks.
    DeactivateUIBlocker();
    Flags().SetUpdateGamePanelInput(true);
    Flags().SetDisableHeroAttacks(false);
    Complete();
}

} // namespace Quorvane::Tutorial
