#pragma once

#include "guided/tutorial/TutorialState.h"

class FairyUnit;
class Hero;
class ShotUnit;

namespace Quorvane::Tutorial {

/// Module 3: tap Tamsel's blimp as it flies by, for gold.
class TutorialStateFairy : public TutorialState {
public:
    static constexpr double kFairyGold = 55;
    static constexpr int kFairyCoins = 10;

    explicit TutorialStateFairy(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Update() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;

private:
    void SpawnFairy();
    void LetFairyGo();
    void BlimpTap1_OnClicked();
    void BlimpTap2();
    void FairyUnit_Touched(Vec3 touchPosition);
    void FairyUnit_Died();

    double mFairyStartTime = -1;
    double mFairyDuration = 1.75;
    Ref<FairyUnit> mFairyUnit;
    bool mFairyTouched = false;
};

/// Module 2: four enemies from round index 5, without a word.
class TutorialStateFightMobsTwo : public TutorialState {
public:
    explicit TutorialStateFightMobsTwo(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void Level_EnemyDied(Enemy* enemy) override;

private:
    int mKillCount = 0;
    int mKillCountComplete = 4;
};

/// Module 5: when the second hero runs low in a boss fight, the first hero's ability saves the day.
class TutorialStateUseAbility : public TutorialState {
public:
    explicit TutorialStateUseAbility(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;
    void Level_EnemyDied(Enemy* enemy) override;

private:
    void Hero_LowHealth();
    void Heal1Button_OnClicked();
    void Heal2Button_OnClicked();
    void WatchHero();
    void NetPlayer_PlayerUsedAbility(int abilityIndex);
    void StopListening();

    bool mUsedAbility = false;
    bool mAskedForHelp = false;
    Ref<Hero> mHero;
    Ref<Enemy> mEnemyUnit;
};

/// Module 6: tap the boss's missile to stop it, then beat the boss; two more heroes join.
class TutorialStateTapBossProjectile : public TutorialState {
public:
    explicit TutorialStateTapBossProjectile(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Exit() override;
    void Update() override;
    void Clear() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;
    void Level_EnemyDied(Enemy* enemy) override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    void ShotUnit_ShotUnitSpawned(ShotUnit* shot);
    void ShotUnit_ShotUnitTap(ShotUnit* shot);
    void Remove1Button_OnClicked();
    void Remove2Button_OnClicked();
    void Remove3Button_OnClicked();
    void Remove4Button_OnClicked();
    void Remove5Button_OnClicked();
    void Remove6Button_OnClicked();
    void Remove7Button_OnClicked();
    void StopListeningToShots();

    double mShotUnitStartTime = -1;
    double mShotUnitPauseTime = 1;
    bool mTappedProjectile = false;
    bool mFinishedDialog = false;
    /// The first enemy shot has come; it may be gone since, but no later one starts the lesson again.
    bool mHasSeenShot = false;
    Ref<Enemy> mEnemyUnit;
    Ref<ShotUnit> mShotUnit;
};

/// Module 7: hold on a grunt's tough missile until it breaks.
class TutorialStateHold : public TutorialState {
public:
    static constexpr int kArmingRound = 18;
    static constexpr int kHoldRound = 19;

    explicit TutorialStateHold(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Exit() override;
    void Clear() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;
    void Level_EnemyDied(Enemy* enemy) override;

private:
    void ShotUnit_ShotUnitSpawned(ShotUnit* shot);
    void ShotUnit_ShotUnitDied(ShotUnit* shot);
    void ShotUnit_HoldProgressBarSpawned(Node* bar);
    void HandleDealDamage1();
    void StopListeningToShots();
    void ShowBarPointer(bool shown) const;

    bool mPlayerDealtHoldDamage = false;
    Ref<ShotUnit> mShotUnit;
    bool mHasSpawnedHoldEnemy = false;
    Ref<Node> mHoldProgressBar;
};

/// Plays a music group of the tutorial, fading over 0.2 seconds.
void PlayMusic(const char* group);
/// Switches the ability buttons of those slots on or off.
void EnableAbilities(std::initializer_list<int> slots);
void DisableAbilities(std::initializer_list<int> slots);

} // namespace Quorvane::Tutorial
