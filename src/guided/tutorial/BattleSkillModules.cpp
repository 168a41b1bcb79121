/*
 * Runs battle lessons of the tutorial as states that wait for something to happen in the fight,
 * stop it to explain, and go on once the player has done what was asked. Talk moves in a loop:
 * OnDialogUp picks the next line from mDialogCompleteID, Dialog_TextComplete arms the continue
 * button for the line that has finished, the button's handler swaps the text or hides the dialog,
 * and OnDialogDown opens the system dialog, hands control back or completes the lesson. The
 * lessons share the switches of TutorialManager and the frozen state of the game, so a switch set
 * in one handler is often cleared in a much later one. Changes must keep those pairs together.
 */
#include "guided/tutorial/BattleSkillModules.h"

#include "app/Game.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "battle/units/FairyUnit.h"
#include "battle/units/Hero.h"
#include "battle/units/ShotUnit.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/OpeningModules.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetPlayer.h"
#include "profile/ProfileSupport.h"

namespace Quorvane::Tutorial {

REGISTER_TUTORIAL_STATE(TutorialStateFairy);
REGISTER_TUTORIAL_STATE(TutorialStateFightMobsTwo);
REGISTER_TUTORIAL_STATE(TutorialStateUseAbility);
REGISTER_TUTORIAL_STATE(TutorialStateTapBossProjectile);
REGISTER_TUTORIAL_STATE(TutorialStateHold);

namespace {

constexpr int kAbilityOrder = 45;
// Looked up both below a shot and below the hold progress bar, so both need this same layout.
constexpr std::string_view kShotPointer = "cvsShurikenUI/HandPointer";

// The manager is dereferenced without a test, so it must exist whenever a lesson runs.
TutorialManager& Flags()
{
    return *TutorialManager::self;
}

void Freeze(bool frozen)
{
    Game::self->SetFrozen(frozen);
}

// Matches any part of the name, so a prefix or suffix does no harm, but a shot renamed without
// this word would no longer start or end the hold lesson.
bool IsHoldShot(const ShotUnit& shot)
{
    return Contains(shot.Name(), "HoldShot");
}

NetPlayer* LocalNetPlayer()
{
    // Null when there is no local player; callers test the result before touching its events.
    const Player* player = Profile::LocalPlayer();
    return player ? player->GetNetPlayer() : nullptr;
}

} // namespace

void PlayMusic(const char* group)
{
    AudioManager::self->PlayRandomMusic(group);
}

void EnableAbilities(std::initializer_list<int> slots)
{
    // Without a game panel the slots are skipped and nothing is remembered for later, so a panel
    // that appears afterwards keeps its own button state.
    for (const int slot : slots) {
        if (GamePanelMB::self)
            GamePanelMB::self->EnableHeroAbilityButton(slot);
    }
}

void DisableAbilities(std::initializer_list<int> slots)
{
    for (const int slot : slots) {
        if (GamePanelMB::self)
            GamePanelMB::self->DisableHeroAbilityButton(slot);
    }
}

// Module 3

void TutorialStateFairy::SetupPrerequisites()
{
    FillSlot(0);
    GoToRound(4);
    // BlimpTap2 takes this blocker down again when the blimp is to be tapped.
    ActivateUIBlocker();
}

void TutorialStateFairy::Enter()
{
    TutorialState::Enter();
    // Without the dialog animator no blimp is spawned and mFairyStartTime stays at -1, so Update
    // never starts the talk.
    if (!mTutorialDialogAnimator)
        return;
    Flags().SetTeamInvincible(true);
    Flags().SetDisableHeroAttacks(true);
    Flags().SetUpdateGamePanelInput(false);
    SpawnFairy();
    mFairyStartTime = Time::Real();
    // FairyUnit_Touched flips both of these flags, and it pays the lesson's gold itself.
    Flags().SetDisableFairy(false);
    Flags().SetGiveFairyRewards(false);
}

void TutorialStateFairy::SpawnFairy()
{
    mFairyUnit = FairyUnit::TutorialSpawn(Unit::kType::Item, kFairyGold);
    if (!mFairyUnit)
        return;
    // The handlers belong to one unit, so each replacement blimp needs them added anew.
    mFairyUnit->Touched.Add(this, &TutorialStateFairy::FairyUnit_Touched);
    mFairyUnit->Died.Add(this, &TutorialStateFairy::FairyUnit_Died);
}

void TutorialStateFairy::LetFairyGo()
{
    if (!mFairyUnit)
        return;
    // Only the handlers go. mFairyUnit is kept, because FairyUnit_Touched still has to unfreeze it
    // and hide its hand after this call.
    mFairyUnit->Touched.RemoveAll(this);
    mFairyUnit->Died.RemoveAll(this);
}

void TutorialStateFairy::Update()
{
    TutorialState::Update();
    // A start time of -1 means no countdown is running. With 1.75 seconds to wait and a start at
    // 100.0, the talk begins on the first update after 101.75. Setting the time back to -1 below
    // keeps it from starting again on every later update.
    if (mFairyStartTime == -1 || Time::Real() - mFairyStartTime <= mFairyDuration)
        return;
    Freeze(true);
    if (mFairyUnit)
        mFairyUnit->Freeze();
    Speaker(IMG_TAMSEL_SHOCK);
    ShowDialog(nullptr, Str::Tutorial_Blimp_Tap1);
    mFairyStartTime = -1;
}

void TutorialStateFairy::OnDialogUp()
{
    TutorialState::OnDialogUp();
    // The first dialog finds no finished line and shows Tap1. The system dialog that follows finds
    // Tap1 finished and shows Tap2.
    ShowDialogText(mDialogCompleteID == Str::Tutorial_Blimp_Tap1 ? Str::Tutorial_Blimp_Tap2 : Str::Tutorial_Blimp_Tap1);
}

void TutorialStateFairy::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Blimp_Tap1)
        EnableContinueButton([this] { BlimpTap1_OnClicked(); });
    else if (dialogID == Str::Tutorial_Blimp_Tap2)
        EnableContinueButton([this] { BlimpTap2(); });
}

void TutorialStateFairy::BlimpTap1_OnClicked()
{
    DisableContinueButton(true);
    HideDialog();
}

void TutorialStateFairy::BlimpTap2()
{
    Flags().SetUpdateGamePanelInput(true);
    DisableContinueButton(true);
    HideSystemDialog();
    // The blocker that the fight left up would take the touch meant for the blimp.
    DeactivateUIBlocker();
    if (mFairyUnit)
        mFairyUnit->ActivateHand();
}

void TutorialStateFairy::OnDialogDown()
{
    TutorialState::OnDialogDown();
    // Only the close after Tap1 leads to the system dialog. The close after Tap2 must stop here,
    // or the dialog would open again over the blimp.
    if (mDialogCompleteID != Str::Tutorial_Blimp_Tap1)
        return;
    SystemSpeaker();
    ShowSystemDialog();
}

void TutorialStateFairy::FairyUnit_Touched(Vec3 touchPosition)
{
    if (Player* player = Profile::LocalPlayer())
        player->AddGold(kFairyGold, touchPosition, kFairyCoins, true);
    mFairyTouched = true;
    // Must come before the lesson completes: if FairyUnit_Died were still attached, the end of the
    // touched blimp would spawn another.
    LetFairyGo();
    Flags().SetDisableFairy(true);
    Flags().SetGiveFairyRewards(true);
    if (mFairyUnit) {
        mFairyUnit->UnFreeze();
        mFairyUnit->DeactivateHand();
    }
    Complete();
}

void TutorialStateFairy::FairyUnit_Died()
{
    // A blimp that goes untouched is replaced until one is tapped. The old handlers are dropped
    // first, because SpawnFairy overwrites the reference needed to reach them.
    LetFairyGo();
    SpawnFairy();
}

// Module 2

void TutorialStateFightMobsTwo::SetupPrerequisites()
{
    FillSlot(0);
    GoToRound(5);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
}

void TutorialStateFightMobsTwo::Enter()
{
    TutorialState::Enter();
    if (Level::self)
        Level::self->_ChangeRound(5, true);
    // The blimp lesson turns hero attacks off and does not turn them back on itself.
    Flags().SetDisableHeroAttacks(false);
}

void TutorialStateFightMobsTwo::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    // The count goes up before the test, so kills one to three only start the delay and the fourth
    // completes the lesson.
    if (++mKillCount < mKillCountComplete)
        return StartDeathDelay();
    Complete();
}

// Module 5

void TutorialStateUseAbility::SetupPrerequisites()
{
    FillSlot(0);
    FillSlot(1);
    if (Level::self)
        Level::self->_ChangeRound(5, true);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
}

void TutorialStateUseAbility::Enter()
{
    TutorialState::Enter();
    // Slot 0 comes back when the last line has closed, and slot 1 once an ability has been used.
    DisableAbilities({0, 1});
    GoToRound(5);
    WatchHero();
    Flags().SetDisableHeroDodge(true);
}

void TutorialStateUseAbility::WatchHero()
{
    // The hero of the slot is made anew now and then, and the lesson follows whichever stands there.
    Hero* hero = HeroUnit(1);
    // Nothing is left to watch once help was asked for or an ability used. The comparison keeps
    // the handler from being added twice to the same hero.
    if (mUsedAbility || mAskedForHelp || hero == mHero.Get())
        return;
    if (mHero)
        mHero->LowHealth.RemoveAll(this);
    mHero = hero;
    if (mHero)
        mHero->LowHealth.Add(this, &TutorialStateUseAbility::Hero_LowHealth);
}

void TutorialStateUseAbility::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    // Runs on every enemy spawn, boss or not, since that is when a replaced hero gets noticed.
    WatchHero();
    if (!enemy || !enemy->IsBoss())
        return;
    PlayMusic("TutorialBossMusic");
    mEnemyUnit = enemy;
    // Keeps the boss alive until the player has used an ability; NetPlayer_PlayerUsedAbility lifts
    // it.
    Flags().SetEnemyInvincible(true);
    SetIdle(*enemy, 1);
    if (NetPlayer* net = LocalNetPlayer()) {
        // A boss can spawn again when the round is restarted, so the old handler is removed first
        // to keep one use of an ability from being reported twice.
        net->PlayerUsedAbility.RemoveAll(this);
        net->PlayerUsedAbility.Add(this, &TutorialStateUseAbility::NetPlayer_PlayerUsedAbility);
    }
}

void TutorialStateUseAbility::Hero_LowHealth()
{
    if (mHero)
        mHero->LowHealth.RemoveAll(this);
    // The state is tested first, so a call that arrives while another state is current leaves
    // mAskedForHelp false. The exchange sets the flag and lets only the first call through.
    if (!IsCurrent() || std::exchange(mAskedForHelp, true))
        return;
    ActivateUIBlocker();
    Speaker(IMG_TAMSEL_WORRY);
    ShowDialog(nullptr, Str::Tutorial_Use_Ability_Heal1);
}

void TutorialStateUseAbility::OnDialogUp()
{
    TutorialState::OnDialogUp();
    if (mDialogCompleteID == Str::None) {
        ShowDialogText(Str::Tutorial_Use_Ability_Heal1);
        // The battle runs on while the dialog rises and stops only now. It stays frozen through
        // both lines until an ability is used.
        Freeze(true);
    } else if (mDialogCompleteID == Str::Tutorial_Use_Ability_Heal1) {
        ShowDialogText(Str::Tutorial_Use_Ability_Heal2);
    }
}

void TutorialStateUseAbility::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Use_Ability_Heal1)
        EnableContinueButton([this] { Heal1Button_OnClicked(); });
    else if (dialogID == Str::Tutorial_Use_Ability_Heal2)
        EnableContinueButton([this] { Heal2Button_OnClicked(); });
}

void TutorialStateUseAbility::Heal1Button_OnClicked()
{
    DisableContinueButton(true);
    HideDialog();
}

void TutorialStateUseAbility::Heal2Button_OnClicked()
{
    HideSystemDialog();
}

void TutorialStateUseAbility::OnDialogDown()
{
    TutorialState::OnDialogDown();
    // The close after Heal1 opens the system dialog, which shows Heal2. The close after Heal2
    // points at the first hero's button, which has to be enabled here because Enter turned it off.
    if (mDialogCompleteID == Str::Tutorial_Use_Ability_Heal1) {
        SystemSpeaker();
        ShowSystemDialog();
    } else if (mDialogCompleteID == Str::Tutorial_Use_Ability_Heal2 && GamePanelMB::self) {
        GamePanelMB::self->ActivateAbilityHandPointer();
        GamePanelMB::self->EnableHeroAbilityButton(0);
        GamePanelMB::self->HighlightHeroAbilityButton(0, kAbilityOrder);
    }
}

void TutorialStateUseAbility::NetPlayer_PlayerUsedAbility(int /*abilityIndex*/)
{
    // The index is not looked at, because the lesson has turned on only slot 0 by now. The flag
    // makes a second use do nothing.
    if (!IsCurrent() || mUsedAbility)
        return;
    Freeze(false);
    DeactivateUIBlocker();
    mUsedAbility = true;
    Flags().SetEnemyInvincible(false);
    if (GamePanelMB::self) {
        GamePanelMB::self->DeactivateAbilityHandPointer();
        GamePanelMB::self->EnableHeroAbilityButton(1);
        GamePanelMB::self->UnHighlightHeroAbilityButton(0);
    }
    Flags().SetUpdateGamePanelInput(true);
    StopListening();
    if (mEnemyUnit)
        SetIdle(*mEnemyUnit, 0);
}

void TutorialStateUseAbility::StopListening()
{
    if (NetPlayer* net = LocalNetPlayer())
        net->PlayerUsedAbility.RemoveAll(this);
    if (mHero)
        mHero->LowHealth.RemoveAll(this);
}

void TutorialStateUseAbility::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    // Once an ability was used, the next enemy to die ends the lesson, whether or not it is the
    // boss.
    if (mUsedAbility) {
        PlayMusic("TutorialMusic");
        Flags().SetDisableHeroDodge(false);
        return Complete();
    }
    // A boss that dies before the ability was used would leave nothing to teach on, so the same
    // round starts over.
    if (enemy && enemy->IsBoss())
        Level::self->_ChangeRound(Level::self->RoundIndex(), true);
    else
        StartDeathDelay();
}

// Module 6

void TutorialStateTapBossProjectile::SetupPrerequisites()
{
    FillSlot(0);
    FillSlot(1);
    if (Level::self)
        Level::self->_ChangeRound(10, true);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
    EnableAbilities({0, 1});
}

void TutorialStateTapBossProjectile::Enter()
{
    TutorialState::Enter();
    Flags().SetUpdateGamePanelInput(true);
    if (GamePanelMB::self) {
        GamePanelMB::self->UnHighlightHeroAbilityButton(0);
        GamePanelMB::self->UnHighlightHeroAbilityButton(1);
    }
    // The same call that follows an ordinary kill, made here although nothing has died yet.
    StartDeathDelay();
}

void TutorialStateTapBossProjectile::Exit()
{
    Flags().SetOverrideShotUnitRotation(false);
    StopListeningToShots();
    TutorialState::Exit();
}

void TutorialStateTapBossProjectile::Clear()
{
    StopListeningToShots();
    TutorialState::Clear();
}

void TutorialStateTapBossProjectile::StopListeningToShots()
{
    // These events belong to the class, not to one shot, and outlive this state. Exit and Clear
    // both come through here so that no handler is left behind on either way out.
    ShotUnit::ShotUnitSpawned.RemoveAll(this);
    ShotUnit::ShotUnitTap.RemoveAll(this);
}

void TutorialStateTapBossProjectile::Update()
{
    TutorialState::Update();
    // The shot flies for a second before the battle stops: one seen at 40.0 freezes the game on
    // the first update after 41.0. The shot may be gone by then, so the blocker is optional, but
    // the freeze is not.
    if (mShotUnitStartTime == -1 || Time::Real() - mShotUnitStartTime <= mShotUnitPauseTime)
        return;
    if (mShotUnit)
        mShotUnit->ActivateUIBlocker();
    Freeze(true);
    mShotUnitStartTime = -1;
}

void TutorialStateTapBossProjectile::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    if (!enemy || !enemy->IsBoss() || mEnemyUnit)
        return;
    PlayMusic("TutorialBossMusic");
    Flags().SetOverrideShotUnitRotation(true);
    mEnemyUnit = enemy;
    Flags().SetEnemyInvincible(true);
    SetIdle(*enemy, 1);
    // With the boss found, later spawns no longer matter to this state, and the shot handlers
    // below are added just once.
    Level::self->EnemySpawned.RemoveAll(this);
    ShotUnit::ShotUnitSpawned.Add(this, &TutorialStateTapBossProjectile::ShotUnit_ShotUnitSpawned);
    ShotUnit::ShotUnitTap.Add(this, &TutorialStateTapBossProjectile::ShotUnit_ShotUnitTap);
}

void TutorialStateTapBossProjectile::ShotUnit_ShotUnitSpawned(ShotUnit* shot)
{
    // Shots of the heroes raise the same event, so the type has to be tested.
    if (!shot || mHasSeenShot || shot->BaseType() != Unit::kType::EnemyShot)
        return;
    mHasSeenShot = true;
    Flags().SetUpdateGamePanelInput(false);
    Speaker(IMG_TAMSEL_WORRY);
    ShowDialog(nullptr, Str::Tutorial_Tap_Boss_Projectile_Remove1);
    // Stays set from the first enemy shot until the tap handler clears it.
    Flags().SetOverrideShotUnitDeath(true);
    mShotUnit = shot;
    mShotUnitStartTime = Time::Real();
}

void TutorialStateTapBossProjectile::ShotUnit_ShotUnitTap(ShotUnit* shot)
{
    Flags().SetOverrideShotUnitDeath(false);
    if (shot) {
        shot->DeactivateUIBlocker();
        if (GamePanelMB::self)
            GamePanelMB::self->UnHighlightTransform(shot->Obj());
    }
    Freeze(false);
    mTappedProjectile = true;
    // One tap is enough, and the shot is not compared with mShotUnit, so a tap on any shot counts.
    ShotUnit::ShotUnitTap.RemoveAll(this);
    Flags().SetEnemyInvincible(false);
}

void TutorialStateTapBossProjectile::OnDialogUp()
{
    TutorialState::OnDialogUp();
    if (mDialogCompleteID == Str::Tutorial_Tap_Boss_Projectile_Remove1)
        return ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove2);
    if (!mTappedProjectile)
        return ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove1);
    if (mDialogCompleteID == Str::Tutorial_Tap_Boss_Projectile_Remove6)
        return ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove7, HeroName(HeroInSlot(2), true));
    ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove3, GameValues::self->Username());
}

void TutorialStateTapBossProjectile::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    switch (dialogID) {
    case Str::Tutorial_Tap_Boss_Projectile_Remove1: return EnableContinueButton([this] { Remove1Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove2: return EnableContinueButton([this] { Remove2Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove3: return EnableContinueButton([this] { Remove3Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove4: return EnableContinueButton([this] { Remove4Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove5: return EnableContinueButton([this] { Remove5Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove6: return EnableContinueButton([this] { Remove6Button_OnClicked(); });
    case Str::Tutorial_Tap_Boss_Projectile_Remove7: return EnableContinueButton([this] { Remove7Button_OnClicked(); });
    default: return;
    }
}

void TutorialStateTapBossProjectile::Remove1Button_OnClicked()
{
    DisableContinueButton(true);
    HideDialog();
}

void TutorialStateTapBossProjectile::Remove3Button_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove4);
}

void TutorialStateTapBossProjectile::Remove4Button_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove5);
}

void TutorialStateTapBossProjectile::Remove5Button_OnClicked()
{
    DisableContinueButton(true);
    ShowDialogText(Str::Tutorial_Tap_Boss_Projectile_Remove6);
}

void TutorialStateTapBossProjectile::Remove7Button_OnClicked()
{
    // Must be set before the dialog is hidden, because OnDialogDown reads it to complete the
    // lesson.
    mFinishedDialog = true;
    DeactivateUIBlocker();
    HideDialog();
}

void TutorialStateTapBossProjectile::Remove2Button_OnClicked()
{
    DisableContinueButton(true);
    Flags().SetUpdateGamePanelInput(true);
    HideSystemDialog();
    // Input is back on and the dialog is closing by now, so the returns below cost only the
    // pointing hand; the tap itself is still listened for.
    if (!mShotUnit)
        return LogError("Remove2Button_OnClicked", "Shot Unit is NULL");
    if (!mShotUnit->Obj())
        return LogError("Remove2Button_OnClicked", "Shot Unit transform is NULL");
    const Ref<Node> pointer = mShotUnit->Obj()->TryFind(kShotPointer);
    if (!pointer)
        return LogError("Remove2Button_OnClicked", "Hand Pointer transform is NULL");
    // The hand sits two levels below the shot's own node, so its grandparent is the node the
    // search began at, and the animator is expected there.
    const Ref<Node> holder = pointer->Parent() ? pointer->Parent()->Parent() : nullptr;
    const Ref<Animator> animator = holder ? holder->Get<Animator>() : nullptr;
    if (!animator)
        return LogError("Remove2Button_OnClicked", "Animator is NULL");
    pointer->SetActive(true);
    animator->SetEnabled(true);
}

void TutorialStateTapBossProjectile::Remove6Button_OnClicked()
{
    DisableContinueButton(true);
    SetHero(1, HeroID(1));
    PresentHero(HeroID(2), true);
    SetHero(2, HeroID(2));
    HideDialog();
}

void TutorialStateTapBossProjectile::UIPopup_Destructed(UIPopup& uiPopup)
{
    TutorialState::UIPopup_Destructed(uiPopup);
    OnceTheDialogIsDown([this] { ShowDialog(nullptr, Str::Tutorial_Tap_Boss_Projectile_Remove7); });
}

void TutorialStateTapBossProjectile::OnDialogDown()
{
    TutorialState::OnDialogDown();
    if (mFinishedDialog) {
        Flags().SetUpdateGamePanelInput(true);
        Flags().SetDisableHeroAttacks(false);
        return Complete();
    }
    if (mEnemyUnit && !mTappedProjectile && mDialogCompleteID != Str::Tutorial_Tap_Boss_Projectile_Remove2) {
        SystemSpeaker();
        ShowSystemDialog();
    }
}

void TutorialStateTapBossProjectile::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    if (!enemy || !enemy->IsBoss())
        return StartDeathDelay();
    PlayMusic("TutorialMusic");
    // A boss beaten without the tap restarts the round, since the lesson has not been learned.
    if (!mTappedProjectile)
        return Level::self->_ChangeRound(Level::self->RoundIndex(), true);
    ActivateUIBlocker();
    // Attacks stay off through the closing talk and come back in OnDialogDown once the last line
    // is closed.
    Flags().SetDisableHeroAttacks(true);
    Speaker(IMG_TAMSEL_HAPPY);
    ShowDialog(nullptr,
               Locale::self->GetString(Str::Tutorial_Tap_Boss_Projectile_Remove3, GameValues::self->Username()));
}

// Module 7

void TutorialStateHold::SetupPrerequisites()
{
    for (const int slot : {0, 1, 2})
        FillSlot(slot);
    if (Level::self)
        Level::self->_ChangeRound(15, true);
    Flags().SetDisableHeroAttacks(false);
    Flags().SetApplyNonInputDamage(true);
    Flags().SetUpdateGamePanelInput(true);
    EnableAbilities({0, 1, 2});
}

void TutorialStateHold::Enter()
{
    TutorialState::Enter();
    GoToRound(15);
}

void TutorialStateHold::Exit()
{
    StopListeningToShots();
    TutorialState::Exit();
}

void TutorialStateHold::Clear()
{
    StopListeningToShots();
    TutorialState::Clear();
}

void TutorialStateHold::StopListeningToShots()
{
    ShotUnit::ShotUnitSpawned.RemoveAll(this);
    ShotUnit::ShotUnitDied.RemoveAll(this);
    ShotUnit::HoldProgressBarSpawned.RemoveAll(this);
}

void TutorialStateHold::Level_EnemyDied(Enemy* enemy)
{
    TutorialState::Level_EnemyDied(enemy);
    // Breaking the shot does not end the lesson by itself; the next enemy death does.
    if (mPlayerDealtHoldDamage) {
        Flags().SetHoldStateComplete(true);
        return Complete();
    }
    const int round = Level::self->Round();
    // In round 17 a kill only starts the delay. In round 18 it first asks for the hold grunt, so
    // the request is in place before round 19. In round 19 a kill without the broken shot does
    // neither.
    if (round == kArmingRound)
        Flags().SetSpawnHoldGrunt(true);
    if (round <= kArmingRound)
        StartDeathDelay();
}

void TutorialStateHold::Level_EnemySpawned(Enemy* enemy)
{
    TutorialState::Level_EnemySpawned(enemy);
    // The flag lets only the first enemy of the round through, so the shot handlers are not added
    // a second time.
    if (!AtRound(kHoldRound) || mHasSpawnedHoldEnemy)
        return;
    Flags().SetSpawnHoldGrunt(false);
    // Holds until the hold shot dies, so the enemy can't be beaten before the player has broken
    // it.
    Flags().SetEnemyInvincible(true);
    ShotUnit::HoldProgressBarSpawned.Add(this, &TutorialStateHold::ShotUnit_HoldProgressBarSpawned);
    ShotUnit::ShotUnitSpawned.Add(this, &TutorialStateHold::ShotUnit_ShotUnitSpawned);
    ShotUnit::ShotUnitDied.Add(this, &TutorialStateHold::ShotUnit_ShotUnitDied);
    mHasSpawnedHoldEnemy = true;
}

void TutorialStateHold::ShotUnit_ShotUnitSpawned(ShotUnit* shot)
{
    // Only the hold shot can be broken by holding, so only it may stop the battle.
    if (!shot || mShotUnit || !IsHoldShot(*shot))
        return;
    mShotUnit = shot;
    Freeze(true);
    Flags().SetUpdateGamePanelInput(false);
    Flags().SetFreezeEnemyHold(true);
    shot->ActivateUIBlocker();
    SystemSpeaker();
    ShowSystemDialog();
}

void TutorialStateHold::ShotUnit_HoldProgressBarSpawned(Node* bar)
{
    mHoldProgressBar = bar;
    // The hand stays hidden while the dialog is up; OnDialogDown shows it.
    ShowBarPointer(false);
}

void TutorialStateHold::ShowBarPointer(bool shown) const
{
    // The bar may not have spawned yet, in which case the call does nothing.
    const Ref<Node> pointer = mHoldProgressBar ? mHoldProgressBar->TryFind(kShotPointer) : nullptr;
    if (pointer && pointer->IsActiveSelf() != shown)
        pointer->SetActive(shown);
}

void TutorialStateHold::OnDialogUp()
{
    TutorialState::OnDialogUp();
    if (mDialogCompleteID == Str::None)
        ShowDialogText(Str::Tutorial_Hold_Module_DealDamge1);
}

void TutorialStateHold::Dialog_TextComplete(Str dialogID)
{
    TutorialState::Dialog_TextComplete(dialogID);
    if (dialogID == Str::Tutorial_Hold_Module_DealDamge1)
        EnableContinueButton([this] { HandleDealDamage1(); });
}

void TutorialStateHold::HandleDealDamage1()
{
    DisableContinueButton(true);
    HideSystemDialog();
}

void TutorialStateHold::OnDialogDown()
{
    TutorialState::OnDialogDown();
    if (mDialogCompleteID != Str::Tutorial_Hold_Module_DealDamge1)
        return;
    // Input returns here, but the battle stays frozen until the shot dies, so the player has time
    // to hold.
    Flags().SetUpdateGamePanelInput(true);
    ShowBarPointer(true);
}

void TutorialStateHold::ShotUnit_ShotUnitDied(ShotUnit* shot)
{
    // Other shots die during the fight too and must not count as the player's success.
    if (!shot || !IsHoldShot(*shot))
        return;
    // The enemy can now be killed, and its death is what completes the lesson in Level_EnemyDied.
    Flags().SetEnemyInvincible(false);
    mPlayerDealtHoldDamage = true;
    Freeze(false);
    Flags().SetFreezeEnemyHold(false);
    if (mShotUnit)
        mShotUnit->DeactivateUIBlocker();
    StopListeningToShots();
}

} // namespace Quorvane::Tutorial
