#pragma once

#include "guided/tutorial/TutorialState.h"

class Panel;

namespace Quorvane::Tutorial {

/// Module 4: spend gold on a hero level; the second hero joins.
class TutorialStateLevelUpHero : public TutorialState {
public:
    static constexpr double kStartingGold = 54;

    explicit TutorialStateLevelUpHero(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Update() override;
    void SetupPrerequisites() override;
    void OnUIBlockerDeactivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemyDied(Enemy* enemy) override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    void Spend1Button_OnClicked();
    void GettingBetter_OnClicked();
    void GettingBetter2_OnClicked();
    void GettingBetter3_OnClicked();
    void GettingBetter4_OnClicked();
    /// Listens for the level that the hand asks for, with the gold for it.
    void AwaitTheLevel();
    void Player_HeroLeveledUp(RosterHero* hero);
    /// The first hero back at level 1; an empty slot is left alone.
    void ResetFirstHero();

    int mEnemyDeathsRequired = 3;
    int mEnemyDeathCounter = 0;
    double mStartTime = -1;
    double mDuration = 1;
    bool mWaitingForDialog = false;
};

/// Module 8: claim the first achievement on its screen; the fourth hero joins.
class TutorialStateCollectAchievement : public TutorialState {
public:
    static constexpr int kAchievementId = 10;
    static constexpr int kQuantity = 40;
    static constexpr int kClaimRound = 24;

    explicit TutorialStateCollectAchievement(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnUIBlockerDeactivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemyDied(Enemy* enemy) override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

    /// The achievements screen has opened; its closing moves the module on.
    void RegisterAchievementPanel();

private:
    void GotHeroButton_OnClicked();
    void AchievementPanel_Destroyed(Panel& panel);

    bool mCompletedEarly = false;
    bool mCounted = false;
};

/// Module 9: rounds 25 to 29 with the heroes scaled for the boss; the fifth hero joins.
class TutorialStateFinishQuest : public TutorialState {
public:
    static constexpr int kBossRound = 29;
    static constexpr double kBossPower = 200;

    explicit TutorialStateFinishQuest(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnDialogUp() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;
    void Level_EnemyDied(Enemy* enemy) override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    void TeamComplete1Button_OnClicked();
    void TeamComplete2Button_OnClicked();
    void TeamComplete3Button_OnClicked();
    bool mWon = false;
};

/// Told by the achievements screen when it opens, so that a module waiting for it can follow it.
void AchievementPanelOpened();

} // namespace Quorvane::Tutorial
