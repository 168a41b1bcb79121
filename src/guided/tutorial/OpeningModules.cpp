/*
 * Drives four battle lessons by callbacks. A raised dialog shows a line, the completed line arms
 * the continue button, and the button either shows the next line or lowers the dialog, whose
 * departure lets the battle or the module go on. Where a dialog rises more than once,
 * mDialogCompleteID, the last line completed, tells which step is due. Limits on taps, damage and
 * hero attacks are switches in TutorialManager, so one module can leave a switch set for a later
 * one to undo.
 */
#include "guided/tutorial/OpeningModules.h"

#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/units/BossManager.h"
#include "battle/units/Enemy.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/UnitFSMOwner.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialStateRoot.h"
#include "multiplayer/NetMan.h"

namespace Quorvane::Tutorial {

REGISTER_TUTORIAL_STATE(TutorialStateIlverasDoor);
REGISTER_TUTORIAL_STATE(TutorialStateTapMob);
REGISTER_TUTORIAL_STATE(TutorialStateFightMobsOne);
REGISTER_TUTORIAL_STATE(TutorialStateIntroduceBoss);

void SetIdle(Enemy& enemy, int idle)
{
    if (UnitFSMOwner* owner = enemy.FSMOwner())
        owner->GetBlackboard().SetValue("Idle", idle);
}

bool AtRound(int roundIndex)
{
    // With no level loaded the answer is false for every index, so false does not prove that a
    // level stands at another round.
    return Level::self && Level::self->Round() == roundIndex;
}

void GoToRound(int roundIndex)
{
    // The level is tested here as well, because AtRound also answers false without one and the
    // call would then go through a null pointer.
    if (Level::self && !AtRound(roundIndex))
        Level::self->_ChangeRound(roundIndex, true);
}

// Module 17

void TutorialStateIlverasDoor::Enter()
{
    TutorialState::Enter();
    if (!mTutorialDialogAnimator)
        return;
    Speaker(IMG_TAMSEL_WORRY);
    ShowDialog(nullptr, Str::Tutorial_Ilveras_Door_NeedHelp2);
}

void TutorialStateIlverasDoor::OnFadeOutToBlack()
{
    TutorialState::OnFadeOutToBlack();
    FadeInFromBlack();
}

void TutorialStateIlverasDoor::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Ilveras_Door_NeedHelp2);
    StartWobbleText();
}

void TutorialStateIlverasDoor::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Ilveras_Door_NeedHelp2)
        EnableContinueButton([this] { NeedHelp2Button_OnClicked(); });
    else if (dialogID == Str::Tutorial_Ilveras_Door_NeedHelp3)
        EnableContinueButton([this] { NeedHelp3Button_OnClicked(); });
}

void TutorialStateIlverasDoor::NeedHelp2Button_OnClicked()
{
    DisableContinueButton(true);
    StartLeftRightText();
    ShowDialogText(Str::Tutorial_Ilveras_Door_NeedHelp3);
}

void TutorialStateIlverasDoor::NeedHelp3Button_OnClicked()
{
    StopLeftRightText();
    DisableContinueButton(true);
    HideDialog();
}

void TutorialStateIlverasDoor::OnDialogDown()
{
    TutorialState::OnDialogDown();
    DisableContinueButton(true);
    // The door waits until the dialog is gone, which happens after the second line's button.
    OpenLoadingScreenDoor();
}

// Module 18

void TutorialStateTapMob::Enter()
{
    TutorialState::Enter();
    TutorialManager::self->SetSpawnCloudGrunt(true);
    mStartDelay = Time::Real();
}

void TutorialStateTapMob::Update()
{
    TutorialState::Update();
    // A start time of -1 means no delay is running. Entered at 10.0 with a duration of 0.5, the
    // module waits through 10.5 and goes on at the first update after it; the reset to -1 keeps
    // later updates from raising the blocker again.
    if (mStartDelay == -1 || Time::Real() - mStartDelay <= mStartDuration)
        return;
    mStartDelay = -1;
    ActivateUIBlocker();
}

void TutorialStateTapMob::OnUIBlockerActivated()
{
    TutorialState::OnUIBlockerActivated();
    // The blocker rises again for the closing line, when RoomTrouble3 is already complete. Without
    // this test that second rise would restart the round and the opening line.
    if (mDialogCompleteID != Str::None)
        return;
    // Calls the level directly rather than GoToRound, which would do nothing if the level already
    // stood at round 0.
    if (Level::self)
        Level::self->_ChangeRound(0, true);
    // Stays off beyond this module: the continue button of TutorialStateFightMobsOne turns it on
    // again.
    TutorialManager::self->SetApplyNonInputDamage(false);
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog(nullptr, Str::Tutorial_Tap_Mob_RoomTrouble1);
}

void TutorialStateTapMob::OnDialogUp()
{
    TutorialState::OnDialogUp();
    // The dialog rises three times: first with nothing completed, which falls to the last branch;
    // then after RoomTrouble2, for RoomTrouble3; and, once an enemy has died, after RoomTrouble3,
    // for WellDone.
    if (mDialogCompleteID == Str::Tutorial_Tap_Mob_RoomTrouble2) {
        ShowDialogText(Str::Tutorial_Tap_Mob_RoomTrouble3);
    } else if (mDialogCompleteID == Str::Tutorial_Tap_Mob_RoomTrouble3) {
        ActivateUIBlocker();
        ShowDialogText(Str::Tutorial_Tap_Mob_WellDone);
    } else {
        ShowDialogText(Str::Tutorial_Tap_Mob_RoomTrouble1);
    }
}

void TutorialStateTapMob::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    switch (dialogID) {
    case Str::Tutorial_Tap_Mob_RoomTrouble1: return EnableContinueButton([this] { RoomTrouble1Button_OnClicked(); });
    case Str::Tutorial_Tap_Mob_RoomTrouble2: return EnableContinueButton([this] { RoomTrouble2Button_OnClicked(); });
    case Str::Tutorial_Tap_Mob_RoomTrouble3: return EnableContinueButton([this] { RoomTrouble3Button_OnClicked(); });
    case Str::Tutorial_Tap_Mob_WellDone: return EnableContinueButton([this] { RoomTrouble4Button_OnClicked(); });
    default: return;
    }
}

void TutorialStateTapMob::RoomTrouble1Button_OnClicked()
{
    DisableContinueButton(true);
    SetDialogImage(IMG_TAMSEL_WORRY);
    ShowDialogText(Str::Tutorial_Tap_Mob_RoomTrouble2);
}

void TutorialStateTapMob::RoomTrouble2Button_OnClicked()
{
    DisableContinueButton(true);
    HideDialog();
}

void TutorialStateTapMob::RoomTrouble3Button_OnClicked()
{
    DisableContinueButton(false);
    HideSystemDialog();
}

void TutorialStateTapMob::RoomTrouble4Button_OnClicked()
{
    DisableContinueButton(false);
    Complete();
}

void TutorialStateTapMob::OnDialogDown()
{
    TutorialState::OnDialogDown();
    // Lowering after RoomTrouble2 just changes the speaker, and the dialog comes straight back.
    // Lowering after RoomTrouble3 hands the battle to the player, with panel input switched on
    // before the blocker goes.
    if (mDialogCompleteID == Str::Tutorial_Tap_Mob_RoomTrouble2) {
        SystemSpeaker();
        ShowSystemDialog();
    } else if (mDialogCompleteID == Str::Tutorial_Tap_Mob_RoomTrouble3) {
        TutorialManager::self->SetUpdateGamePanelInput(true);
        if (TutorialPanel::self)
            TutorialPanel::self->ClearDialogUIText();
        DeactivateUIBlocker();
    }
}

void TutorialStateTapMob::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog(nullptr, Str::Tutorial_Tap_Mob_WellDone);
}

// Module 19

void TutorialStateFightMobsOne::SetupPrerequisites()
{
    GoToRound(0);
    if (!mIsDialogUp) {
        ActivateUIBlocker();
        ShowSystemDialog();
    }
    FillSlot(0);
}

void TutorialStateFightMobsOne::Enter()
{
    TutorialState::Enter();
    TutorialManager::self->SetSpawnCloudGrunt(false);
    StartDeathDelay();
    SystemSpeaker();
    ShowSystemDialog();
}

void TutorialStateFightMobsOne::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Fight_Mobs_One_KeepTapping);
}

void TutorialStateFightMobsOne::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    // The module has a single line, so the id is not examined. Its button releases what was held
    // back: the blocker, damage that does not come from input, and hero attacks.
    EnableContinueButton([this] {
        DisableContinueButton(false);
        DeactivateUIBlocker();
        HideSystemDialog();
        TutorialManager::self->SetApplyNonInputDamage(true);
        TutorialManager::self->SetDisableHeroAttacks(false);
    });
}

void TutorialStateFightMobsOne::OnDialogDown()
{
    TutorialState::OnDialogDown();
    TutorialManager::self->SetUpdateGamePanelInput(true);
}

void TutorialStateFightMobsOne::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    // Deaths one to three restart the delay; the fourth makes the count equal to
    // mKillCountComplete and falls through to the ending.
    if (++mKillCount < mKillCountComplete)
        return StartDeathDelay();
    ActivateUIBlocker();
    GoldUnit::FinishAll();
    DisableContinueButton(false);
    if (TutorialPanel::self)
        TutorialPanel::self->ClearDialogUIText();
    Complete();
}

// Module 20

void TutorialStateIntroduceBoss::SetupPrerequisites()
{
    GoToRound(3);
    ActivateUIBlocker();
}

void TutorialStateIntroduceBoss::Enter()
{
    TutorialState::Enter();
    if (!mTutorialDialogAnimator)
        return;
    StartDeathDelay();
    Speaker(IMG_TAMSEL_WORRY);
    ShowDialog(nullptr, Str::Tutorial_Introduce_Boss_NeedBackup);
}

void TutorialStateIntroduceBoss::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    if (!enemy)
        return;
    // An ordinary enemy is removed and the boss requested in its place, provided its data and the
    // network manager exist. The boss's own spawn passes this test and goes on below.
    if (!enemy->IsBoss()) {
        Level::self->_DestroyEnemy();
        if (BossManager::self->GetBossData(BOSS_SINGLE_PLAYER_ID) && NetMan::self)
            NetMan::self->ServerSpawnEnemy(true, BOSS_SINGLE_PLAYER_ID);
        return;
    }
    AudioManager::self->PlayRandomMusic("TutorialBossMusic");
    // The boss can neither be hurt nor attack while it is announced.
    TutorialManager::self->SetEnemyInvincible(true);
    SetIdle(*enemy, 0);
}

void TutorialStateIntroduceBoss::OnDialogUp()
{
    TutorialState::OnDialogUp();
    ShowDialogText(Str::Tutorial_Introduce_Boss_NeedBackup);
}

void TutorialStateIntroduceBoss::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Introduce_Boss_NeedBackup)
        EnableContinueButton([this] { HideDialog(); });
}

void TutorialStateIntroduceBoss::OnDialogDown()
{
    TutorialState::OnDialogDown();
    DeactivateUIBlocker();
}

// Last link of the chain: the button hides the dialog, OnDialogDown lowers the blocker, and the
// lowered blocker completes the module.
void TutorialStateIntroduceBoss::OnUIBlockerDeactivated()
{
    TutorialState::OnUIBlockerDeactivated();
    DisableContinueButton(true);
    Complete();
}

} // namespace Quorvane::Tutorial
