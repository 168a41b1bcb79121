/*
 * Takes the tutorial from the server's list to its end. PopulateData records the ids, Init has the
 * builder make the machine, Execute starts it and Update drives it. SetComplete hands the game
 * back to normal play, while Restart only clears the way for another Init. Init has to come before
 * Execute for the listed modules to play, because the constructor puts in a machine without any.
 */
#include "guided/tutorial/TutorialManager.h"

#include "app/State.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "engine/core/Json.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"

namespace Quorvane::Tutorial {

TutorialManager::TutorialManager()
    : mBuilder(Registry<ITutorialBuilder>::Create("TutorialBuilder")),
      mStateMachineTutorial(std::make_shared<States::StateMachine>())
{
}

const std::map<int, std::string>& TutorialManager::ModuleIDtoTutorialState()
{
    // The names are the keys by which the builder asks the registry for a state, so they must
    // match the registered ones. A module id missing here is logged and left out of the tutorial.
    static const std::map<int, std::string> states{
        {1, "TutorialStateEnterUsername"},
        {2, "TutorialStateFightMobsTwo"},
        {3, "TutorialStateFairy"},
        {4, "TutorialStateLevelUpHero"},
        {5, "TutorialStateUseAbility"},
        {6, "TutorialStateTapBossProjectile"},
        {7, "TutorialStateHold"},
        {8, "TutorialStateCollectAchievement"},
        {9, "TutorialStateFinishQuest"},
        {16, "TutorialStateAgeCheck"},
        {17, "TutorialStateIlverasDoor"},
        {18, "TutorialStateTapMob"},
        {19, "TutorialStateFightMobsOne"},
        {20, "TutorialStateIntroduceBoss"},
        {21, "TutorialStateAddTeam"},
        {22, "TutorialStateMultiplayerIntro"},
        {23, "TutorialStateMultiplayerDefeat"},
        {24, "TutorialStateMultiplayerBossRunsAway"},
    };
    return states;
}

int TutorialManager::HeroID(int index) const
{
    // With five ids, index 4 gives the fifth, while 5 and -1 both give 0.
    return index >= 0 && index < std::ssize(mHeroIDs) ? mHeroIDs[index] : 0;
}

void TutorialManager::PopulateData(const Json& list)
{
    const Json& modules = json::Array(list, "data");
    // An empty list keeps the ids of an earlier call.
    if (modules.empty())
        return;
    mTriggerIDs.clear();
    mTriggerIDtoModuleID.clear();
    mModuleIDtoTriggerID.clear();
    for (const Json& item : modules) {
        if (!json::Has(item, "trigger_id") || !json::Has(item, "module_id"))
            continue;
        const int triggerId = json::Int(item, "trigger_id");
        const int moduleId = json::Int(item, "module_id");
        mTriggerIDs.push_back(triggerId);
        // The first entry wins in both maps, while the vector keeps repeats. Trigger 5 listed with
        // modules 1 and 2 appears twice in mTriggerIDs but maps to 1.
        mTriggerIDtoModuleID.try_emplace(triggerId, moduleId);
        mModuleIDtoTriggerID.try_emplace(moduleId, triggerId);
    }
}

void TutorialManager::Init(const Json& list)
{
    if (!mBuilder || mBuilder->IsBuilt())
        return;
    mStateMachineTutorial = mBuilder->Build(list);
    // The builder returns null without marking itself built when there is nothing to play, so a
    // later Init may try again.
    mIsActive = mStateMachineTutorial != nullptr;
}

void TutorialManager::Execute()
{
    // A second call does nothing until SetComplete or Restart clears the flag.
    if (mIsRunning)
        return;
    if (mStateMachineTutorial)
        mStateMachineTutorial->Execute();
    mIsRunning = true;
}

void TutorialManager::Update(float /*deltaTime*/)
{
    // The flag stays set after the tutorial, when the battle screen reads its own input again.
    if (mIsActive && mUpdateGamePanelInput && GamePanel::self)
        GamePanel::self->_UpdateInput();
    if (mStateMachineTutorial)
        mStateMachineTutorial->Update();
}

void TutorialManager::SetComplete()
{
    if (mStateMachineTutorial) {
        // The member is emptied before Clear, so code that Clear reaches finds no current machine
        // here.
        mFinishedMachine = std::exchange(mStateMachineTutorial, nullptr);
        mFinishedMachine->Clear();
    }
    // Cleared ahead of the calls below, so that the screens and the level they reach see the
    // tutorial as over.
    mIsActive = false;
    mIsRunning = false;
    AudioManager::self->PlayRandomMusic("GruntMusic");
    if (UIMan::self)
        UIMan::self->SetState(UIMan::kState::Game);
    if (GamePanel::self) {
        GamePanel::self->ShouldShowClubDot(true);
        // The levels that the tutorial held back are for sale now, not only from the next change of gold.
        GamePanel::self->TeamUpdateCostButs();
    }
    if (Level::self)
        Level::self->ZoneInit(1, 0, 0);
}

void TutorialManager::Restart()
{
    // After SetComplete there is nothing to restart, so a finished tutorial stays finished.
    if (!mIsActive)
        return;
    if (mStateMachineTutorial) {
        mReplacedMachines.push_back(std::exchange(mStateMachineTutorial, nullptr));
        mReplacedMachines.back()->Clear();
    }
    mIsActive = false;
    mIsRunning = false;
    // The old builder still reports itself as built, and Init would turn the next list away.
    mBuilder = Registry<ITutorialBuilder>::Create("TutorialBuilder");
}

} // namespace Quorvane::Tutorial
