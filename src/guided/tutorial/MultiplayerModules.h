#pragma once

#include "guided/tutorial/TutorialState.h"

namespace Quorvane::Tutorial {

/// Module 22: the match boss looms, friends are called, and a scripted local match against it is won.
class TutorialStateMultiplayerIntro : public TutorialState {
public:
    explicit TutorialStateMultiplayerIntro(IState* parent);

    void Enter() override;
    void SetupPrerequisites() override;
};

/// Its first child: it passes at once.
class TutorialStateMultiplayerIntroSilhouette : public TutorialState {
public:
    explicit TutorialStateMultiplayerIntroSilhouette(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
};

/// Its second child: it passes too, once the overlay points at it.
class TutorialStateMultiplayerIntroFacadeMatch : public TutorialState {
public:
    explicit TutorialStateMultiplayerIntroFacadeMatch(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
};

/// Its third child: the boss stands dark in the distance, and a toast brings the friends.
class TutorialStateMultiplayerIntroTamsel : public TutorialState {
public:
    explicit TutorialStateMultiplayerIntroTamsel(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void OnUIBlockerDeactivated() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;
    void Level_EnemySpawned(Enemy* enemy) override;

private:
    void HandleDialog0();
    void Toast_Destructed(UIPopup& toast);

    /// The toast has closed: the blocker's lowering that follows is this state's own.
    bool mToastClosed = false;
};

/// Its last child: the match itself, which the player's side cannot lose.
class TutorialStateMultiplayerIntroRealMatch : public TutorialState {
public:
    static constexpr double kMatchPower = 500;

    explicit TutorialStateMultiplayerIntroRealMatch(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Update() override;
    void OnUIBlockerActivated() override;
    void OnFadeOutToBlack() override;
    void OnDialogUp() override;
    void OnDialogDown() override;
    void Dialog_TextComplete(Str dialogID) override;

private:
    void TeamComplete1Button_OnClicked();
    void Level_StartMP();
    void Level_ReturnToSinglePlayer();
    void Victory_Destructed(UIPopup& popup);

    double mObservationStartTime = -1;
    double mObservationDuration = 1;
    bool mWon = false;
};

/// Module 23: the team comes back, and its completion ends the tutorial.
class TutorialStateMultiplayerDefeat : public TutorialState {
public:
    explicit TutorialStateMultiplayerDefeat(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
};

/// Module 24: the boss gets away, and Tamsel urges the player to grow stronger.
class TutorialStateMultiplayerBossRunsAway : public TutorialState {
public:
    explicit TutorialStateMultiplayerBossRunsAway(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void SetupPrerequisites() override;
    void OnFadeInFromBlack() override;
    void OnFadeOutToBlack() override;
    void OnDialogUp() override;
    void Dialog_TextComplete(Str dialogID) override;

private:
    void GetStronger1Button_OnClicked();
    void GetStronger2Button_OnClicked();
};

} // namespace Quorvane::Tutorial
