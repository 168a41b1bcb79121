#pragma once

#include "guided/tutorial/TutorialState.h"

class LoadPanelMB;

namespace Quorvane::Tutorial {

/// The top of the tutorial: it opens the overlay, lets the modules follow each other, and ends the tutorial when the
/// server has accepted the end of the last match module.
class TutorialStateRoot : public TutorialState {
public:
    /// The seconds between two reports of the end that the server refused.
    static constexpr double kRetrySeconds = 4;

    explicit TutorialStateRoot(IState* parent);

    void Enter() override;
    void Update() override;
    void ChildStateCompleted(IState& child) override;
    void OnFadeInFromWhite() override;
    void OnUpdateTutorialStatus(const WebRequest& webRequest) override;

    /// Keeps a module's state for the rest of the run, whatever becomes of the machine.
    void Keep(std::shared_ptr<TutorialState> state) { mStates.push_back(std::move(state)); }
    /// Ends the end's popup: the overlay fades in from white and the battle goes on.
    void Finish();

private:
    void ReportEnd();
    void RunEndSequence();
    void _TutorialCompletePopup();
    void Popup_Destructed(UIPopup& popup);

    int mHeroID = 0;
    std::vector<std::shared_ptr<TutorialState>> mStates;
    /// Real time at which a refused end is reported again; -1 while none waits.
    double mRetryAt = -1;
    bool mShownRefusal = false;
};

/// Always the root's first child: it locks the battle screen, opens the overlay and sees the loading screen out.
class TutorialStateActivateTutorialPanel : public TutorialState {
public:
    explicit TutorialStateActivateTutorialPanel(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
    void Update() override;

private:
    /// The door module is not listed, so this state takes the loading screen's hand-over.
    bool mPartialTutorial = false;
};

/// Module 21: nothing is left for it to do.
class TutorialStateAddTeam : public TutorialState {
public:
    explicit TutorialStateAddTeam(IState* parent) : TutorialState(parent, true) {}

    void Enter() override;
};

/// Moves the loading screen above the overlay, or destroys it.
void RaiseLoadingScreen();
void DestroyLoadingScreen();

} // namespace Quorvane::Tutorial
