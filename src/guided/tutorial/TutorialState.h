#pragma once

#include "guided/GuidedState.h"

#include <vector>

class Enemy;
class Hero;
class RosterHero;
class WebRequest;

namespace Quorvane::Tutorial {

/// Base of every state of the tutorial. Beyond what every guided state has, it hears of the level's enemies while it
/// is current, reports its module's trigger when it exits, and has the team and the hero fanfare in its toolkit.
class TutorialState : public Guided::GuidedState {
public:
    static constexpr int BOSS_MULTIPLAYER_ID = 3;
    /// The triggers that no state reports on its exit: the root's, the age check's and the name entry's.
    static constexpr int kUnreportedTriggers[] = {0, 523, 526};
    static constexpr double kDeathDelay = 1;

    TutorialState(IState* parent, bool registerEventHandlers);

    void Exit() override;
    void Update() override;

    void RegisterEventHandlers() override;
    virtual void ScaleHeroPower(int heroIndex, double averagePower);
    virtual void ResetHeroPower(int heroIndex);
    virtual void OnUpdateTutorialStatus(const WebRequest& webRequest);

    int TriggerID() const { return mTriggerID; }
    void SetTriggerID(int id) { mTriggerID = id; }
    int ModuleID() const { return mModuleID; }
    void SetModuleID(int id) { mModuleID = id; }

protected:
    LogTypes LogType() const override { return LogTypes::Tutorial; }
    /// The first of the tutorial's roots prepares the screens.
    bool RunsPrerequisites() const override;
    void UnRegisterEventHandlers() override;

    static const std::vector<int>& HeroIDs();
    /// The id at that place of the tutorial's hero order; 0 past its end.
    static int HeroID(int index);

    void SetHero(int index, int heroID);
    void SetNullHero(int index);
    RosterHero* GetHero(int index) const;
    /// The id of the hero in that slot of the team; 0 for an empty slot.
    int HeroInSlot(int index) const;
    /// When the slot is empty, the hero of the tutorial's order at that place.
    void FillSlot(int index);
    void PresentHero(int heroID, bool onlyFirstName);
    void StartDeathDelay();
    /// Opens the loading screen's door: under the white it fades to nothing, and once the white lifts the loading
    /// screen is gone and this state is complete.
    void OpenLoadingScreenDoor();
    /// The hero fighting for that slot of the local team; none in an empty slot.
    static Hero* HeroUnit(int index);

    /// Real time at which a death delay began; -1 while none runs.
    double mDeathDelayStart = -1;

private:
    void ReportTrigger();

    int mTriggerID = 0;
    int mModuleID = 0;
};

} // namespace Quorvane::Tutorial

using Quorvane::Tutorial::TutorialState;

namespace Quorvane::Tutorial {
/// Makes the states of the modules by their class's name.
using TutorialStateRegistry = Registry<TutorialState, States::IState*>;
} // namespace Quorvane::Tutorial

/// Lets the builder make a module's state by its name; put it in the class's source file.
#define REGISTER_TUTORIAL_STATE(Type)                                                                                  \
    static const ::Quorvane::Tutorial::TutorialStateRegistry::Entry<Type> kTutorialState##Type(#Type)
