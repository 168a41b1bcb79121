#pragma once

#include "guided/tutorial/TutorialState.h"

namespace Quorvane::Tutorial {

/// Module 17: Tamsel calls for help in front of the loading screen's door, which then opens into the battle.
class TutorialStateIlverasDoor : public TutorialState {
public:
    explicit TutorialStateIlverasDoor(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void OnFadeOutToBlack() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;

private:
    void NeedHelp2Button_OnClicked();
    void NeedHelp3Button_OnClicked();
};

/// Module 18: the first tap, on a single cloud at the first round.
class TutorialStateTapMob : public TutorialState {
public:
    explicit TutorialStateTapMob(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Update() override;
    void OnUIBlockerActivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemyDied(Enemy* enemy) override;

private:
    void RoomTrouble1Button_OnClicked();
    void RoomTrouble2Button_OnClicked();
    void RoomTrouble3Button_OnClicked();
    void RoomTrouble4Button_OnClicked();
    double mStartDelay = -1;
    double mStartDuration = 0.5;
};

/// Module 19: four more enemies, with the first hero fighting along.
class TutorialStateFightMobsOne : public TutorialState {
public:
    explicit TutorialStateFightMobsOne(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemyDied(Enemy* enemy) override;

private:
    int mKillCount = 0;
    int mKillCountComplete = 4;
};

/// Module 20: the tutorial's boss takes the next enemy's place and is announced.
class TutorialStateIntroduceBoss : public TutorialState {
public:
    explicit TutorialStateIntroduceBoss(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnUIBlockerDeactivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;
};

/// The tutorial bosses attack while their behaviour graph's integer "Idle" is 1, and stand while it is 0.
void SetIdle(Enemy& enemy, int idle);
/// Whether the level's round index is that one.
bool AtRound(int roundIndex);
/// Moves the level to that round index, unless it stands there already.
void GoToRound(int roundIndex);

} // namespace Quorvane::Tutorial
