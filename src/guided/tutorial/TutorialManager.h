#pragma once

#include "app/Prelude.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class UIPopup;
class UserData;
namespace Quorvane::States {
class IStateMachine;
}

namespace Quorvane::Tutorial {

/// Turns the server's list of modules into the tutorial's state machine. Found in its registry as "TutorialBuilder".
class ITutorialBuilder {
public:
    virtual ~ITutorialBuilder() = default;
    virtual bool IsBuilt() const = 0;
    /// Null when there is nothing to play.
    virtual std::shared_ptr<States::IStateMachine> Build(const Json& list) = 0;
};

/// Runs the onboarding modules that the account has yet to play, and holds the flags by which they bend the game.
class TutorialManager : public Tracked {
public:
    static inline Lazy<TutorialManager> self;

    TutorialManager();

    /// Reads the ids of the login data's module list.
    void PopulateData(const Json& list);
    /// Builds the tutorial from the same list, at most once per run.
    void Init(const Json& list);
    void Execute();
    void Update(float deltaTime);
    void SetComplete();
    /// A content reload takes the overlay and the battle down; the next login builds the tutorial again from the
    /// modules that the server still lists, as a new run does.
    void Restart();

    /// From a build that gave a machine until the end.
    bool IsActive() const { return mIsActive; }
    /// From `Execute` until the end.
    bool IsRunning() const { return mIsRunning; }
    const std::shared_ptr<States::IStateMachine>& StateMachineTutorial() const { return mStateMachineTutorial; }

    /// Module id to the name of the state class that plays it.
    static const std::map<int, std::string>& ModuleIDtoTutorialState();
    const std::vector<int>& TriggerIDs() const { return mTriggerIDs; }
    const std::map<int, int>& TriggerIDtoModuleID() const { return mTriggerIDtoModuleID; }
    const std::map<int, int>& ModuleIDtoTriggerID() const { return mModuleIDtoTriggerID; }
    const std::vector<int>& NonTapToHoldGruntIDs() const { return mNonTapToHoldGruntIDs; }
    /// The first five fill the team's slots; the sixth is unlocked at the end. The login fills the list.
    std::vector<int>& HeroIDs() { return mHeroIDs; }
    /// The entry of `HeroIDs`; 0, which is no hero, when the list is shorter.
    int HeroID(int index) const;

    /// The account record kept across a relog.
    const std::shared_ptr<UserData>& OldUserData() const { return mOldUserData; }
    void SetOldUserData(std::shared_ptr<UserData> value) { mOldUserData = std::move(value); }
    /// The lobby toast shown last while the tutorial ran.
    const std::shared_ptr<UIPopup>& LobbyToastPopup() const { return mLobbyToastPopup; }
    void SetLobbyToastPopup(std::shared_ptr<UIPopup> value) { mLobbyToastPopup = std::move(value); }
    /// The classes of the listed modules, in playing order.
    const std::vector<std::type_index>& RootStates() const { return mRootStates; }
    void SetRootStates(std::vector<std::type_index> value) { mRootStates = std::move(value); }

    // Control flags. Nothing resets them as a whole: each keeps its last value after the tutorial.

    /// While the tutorial runs, heroes' attacks and abilities land only when this is set.
    bool ApplyNonInputDamage() const { return mApplyNonInputDamage; }
    void SetApplyNonInputDamage(bool value) { mApplyNonInputDamage = value; }
    /// While the tutorial is active, the battle screen reads touches only when this is set.
    bool UpdateGamePanelInput() const { return mUpdateGamePanelInput; }
    void SetUpdateGamePanelInput(bool value) { mUpdateGamePanelInput = value; }
    bool DisableFightBossButton() const { return mDisableFightBossButton; }
    void SetDisableFightBossButton(bool value) { mDisableFightBossButton = value; }
    bool TeamInvincible() const { return mTeamInvincible; }
    void SetTeamInvincible(bool value) { mTeamInvincible = value; }
    bool EnemyInvincible() const { return mEnemyInvincible; }
    void SetEnemyInvincible(bool value) { mEnemyInvincible = value; }
    /// Hold shots are not spawned.
    bool FreezeEnemyHold() const { return mFreezeEnemyHold; }
    void SetFreezeEnemyHold(bool value) { mFreezeEnemyHold = value; }
    bool DisableFairy() const { return mDisableFairy; }
    void SetDisableFairy(bool value) { mDisableFairy = value; }
    bool GiveFairyRewards() const { return mGiveFairyRewards; }
    void SetGiveFairyRewards(bool value) { mGiveFairyRewards = value; }
    /// Shots never finish at their target.
    bool OverrideShotUnitDeath() const { return mOverrideShotUnitDeath; }
    void SetOverrideShotUnitDeath(bool value) { mOverrideShotUnitDeath = value; }
    bool DisableHeroAttacks() const { return mDisableHeroAttacks; }
    void SetDisableHeroAttacks(bool value) { mDisableHeroAttacks = value; }
    bool DisableHeroAbilities() const { return mDisableHeroAbilities; }
    void SetDisableHeroAbilities(bool value) { mDisableHeroAbilities = value; }
    bool DisableAchievements() const { return mDisableAchievements; }
    void SetDisableAchievements(bool value) { mDisableAchievements = value; }
    bool ShowHeroSpawnPoof() const { return mShowHeroSpawnPoof; }
    void SetShowHeroSpawnPoof(bool value) { mShowHeroSpawnPoof = value; }
    /// The player is being walked through claiming an achievement.
    bool CollectAchievement() const { return mCollectAchievement; }
    void SetCollectAchievement(bool value) { mCollectAchievement = value; }
    bool TeamFullHealth() const { return mTeamFullHealth; }
    void SetTeamFullHealth(bool value) { mTeamFullHealth = value; }
    bool BypassMultiplayerCountdown() const { return mBypassMultiplayerCountdown; }
    void SetBypassMultiplayerCountdown(bool value) { mBypassMultiplayerCountdown = value; }
    bool InMultiplayerSequence() const { return mInMultiplayerSequence; }
    void SetInMultiplayerSequence(bool value) { mInMultiplayerSequence = value; }
    bool DisableEnemyAbilities() const { return mDisableEnemyAbilities; }
    void SetDisableEnemyAbilities(bool value) { mDisableEnemyAbilities = value; }
    /// Until this is set, an active tutorial draws its grunts from `NonTapToHoldGruntIDs`.
    bool HoldStateComplete() const { return mHoldStateComplete; }
    void SetHoldStateComplete(bool value) { mHoldStateComplete = value; }
    /// The next enemy stays where it is instead of moving to the spawn point.
    bool IgnoreSpawnOperation() const { return mIgnoreSpawnOperation; }
    void SetIgnoreSpawnOperation(bool value) { mIgnoreSpawnOperation = value; }
    bool SpawnHoldGrunt() const { return mSpawnHoldGrunt; }
    void SetSpawnHoldGrunt(bool value) { mSpawnHoldGrunt = value; }
    bool SpawnCloudGrunt() const { return mSpawnCloudGrunt; }
    void SetSpawnCloudGrunt(bool value) { mSpawnCloudGrunt = value; }
    bool HasRelogged() const { return mHasRelogged; }
    void SetHasRelogged(bool value) { mHasRelogged = value; }
    /// Shots turn their child "Drill" instead of themselves.
    bool OverrideShotUnitRotation() const { return mOverrideShotUnitRotation; }
    void SetOverrideShotUnitRotation(bool value) { mOverrideShotUnitRotation = value; }
    bool DisableHeroDodge() const { return mDisableHeroDodge; }
    void SetDisableHeroDodge(bool value) { mDisableHeroDodge = value; }

private:
    std::shared_ptr<ITutorialBuilder> mBuilder;
    std::shared_ptr<States::IStateMachine> mStateMachineTutorial;
    /// The finished machine. Its states are still on the call stack when they end it.
    std::shared_ptr<States::IStateMachine> mFinishedMachine;
    /// Machines that a reload ended. Callbacks of their states may still be under way, so they stay for the run.
    std::vector<std::shared_ptr<States::IStateMachine>> mReplacedMachines;
    bool mIsActive = false;
    bool mIsRunning = false;

    std::vector<int> mTriggerIDs;
    std::map<int, int> mTriggerIDtoModuleID;
    std::map<int, int> mModuleIDtoTriggerID;
    std::vector<int> mHeroIDs;
    std::vector<int> mNonTapToHoldGruntIDs{10, 11, 13, 14, 15};
    std::shared_ptr<UserData> mOldUserData;
    std::shared_ptr<UIPopup> mLobbyToastPopup;
    std::vector<std::type_index> mRootStates;

    bool mApplyNonInputDamage = false;
    bool mUpdateGamePanelInput = false;
    bool mDisableFightBossButton = false;
    bool mTeamInvincible = false;
    bool mEnemyInvincible = false;
    bool mFreezeEnemyHold = false;
    bool mDisableFairy = false;
    bool mGiveFairyRewards = false;
    bool mOverrideShotUnitDeath = false;
    bool mDisableHeroAttacks = false;
    bool mDisableHeroAbilities = false;
    bool mDisableAchievements = false;
    bool mShowHeroSpawnPoof = false;
    bool mCollectAchievement = false;
    bool mTeamFullHealth = false;
    bool mBypassMultiplayerCountdown = false;
    bool mInMultiplayerSequence = false;
    bool mDisableEnemyAbilities = false;
    bool mHoldStateComplete = false;
    bool mIgnoreSpawnOperation = false;
    bool mSpawnHoldGrunt = false;
    bool mSpawnCloudGrunt = false;
    bool mHasRelogged = false;
    bool mOverrideShotUnitRotation = false;
    bool mDisableHeroDodge = false;
};

} // namespace Quorvane::Tutorial

using Quorvane::Tutorial::TutorialManager;
