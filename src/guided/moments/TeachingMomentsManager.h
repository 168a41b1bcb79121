#pragma once

#include "app/Prelude.h"
#include "guided/moments/TeachingMomentsFactory.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIPopup;
namespace Quorvane::States {
class IStateMachine;
}

namespace Quorvane::TeachingMoments {

/// Runs the lessons that follow the tutorial, one at a time, and holds the flags by which they steer the screens.
class TeachingMomentsManager : public Tracked {
public:
    static inline Lazy<TeachingMomentsManager> self;

    using OnJoinedFacadeGuild = Event<>;

    /// Raised by every `SetHasJoinedFacadeGuild`.
    OnJoinedFacadeGuild JoinedFacadeGuild;

    /// Adds the ids of the login data's "moments" that are not yet pending.
    void PopulateData(const Json& joTeachingMoments);
    /// Builds the named lesson, unless it has been built in this run or has nothing to teach now.
    void Create(const std::string& strTeachingMoment, const std::vector<std::any>& args = {});
    /// Starts the named lesson, unless another one is running or the game is not yet on screen.
    void Execute(const std::string& strTeachingMoment);
    /// Closes the named lesson for the rest of the run, and unfreezes the battle.
    void SetComplete(const std::string& strTeachingMoment);
    bool IsExecuting() const;
    void Update(float deltaTime);

    /// The pending moments, in the server's order.
    std::vector<int>& MomentIDs() { return mMomentIDs; }
    bool CanRunTeachingMoment(int id) const;
    bool CanRunRewardsLesson() const;
    bool CanRunForcePrestigeLesson() const;
    /// Lessons are numbered 1 (rewards), 2 (forced prestige) and 3 (voluntary prestige).
    bool HasCompletedLesson(int lesson_id) const;
    /// Moment id to the name of the lesson state that completes it, and back.
    static const std::map<int, std::string>& TeachingMomentIdToTeachingMomentState();
    static const std::map<std::string, int>& TeachingMomentStateToTeachingMomentId();

    /// No ids are taken and no lesson runs.
    bool SkipTeachingMoments() const { return mSkipTeachingMoments; }
    void SetSkipTeachingMoments(bool value) { mSkipTeachingMoments = value; }
    bool DisableAchievementNotificationInteractability() const
    {
        return mDisableAchievementNotificationInteractability;
    }
    void SetDisableAchievementNotificationInteractability(bool value)
    {
        mDisableAchievementNotificationInteractability = value;
    }
    /// Buying a chest completes moment 1 instead.
    bool FakeFreeChest() const { return mFakeFreeChest; }
    void SetFakeFreeChest(bool value) { mFakeFreeChest = value; }
    /// Buying a chest completes moment 2 instead.
    bool FakeGoldChest() const { return mFakeGoldChest; }
    void SetFakeGoldChest(bool value) { mFakeGoldChest = value; }
    bool ForcePrestige() const { return mForcePrestige; }
    void SetForcePrestige(bool value) { mForcePrestige = value; }
    bool DisableShopBanner() const { return mDisableShopBanner; }
    void SetDisableShopBanner(bool value) { mDisableShopBanner = value; }
    bool DisableHeroDrag() const { return mDisableHeroDrag; }
    void SetDisableHeroDrag(bool value) { mDisableHeroDrag = value; }
    bool InEquipItemState() const { return mInEquipItemState; }
    void SetInEquipItemState(bool value) { mInEquipItemState = value; }
    /// The gear slot that the equip step points at.
    const Ref<Node>& EquipItemTransform() const { return mEquipItemTransform; }
    void SetEquipItemTransform(Ref<Node> value) { mEquipItemTransform = std::move(value); }
    bool BagDetailsStep() const { return mBagDetailsStep; }
    void SetBagDetailsStep(bool value) { mBagDetailsStep = value; }
    const std::shared_ptr<UIPopup>& BagDetails() const { return mBagDetails; }
    void SetBagDetails(std::shared_ptr<UIPopup> value) { mBagDetails = std::move(value); }
    bool AllowReplaceDuringBossFight() const { return mAllowReplaceDuringBossFight; }
    void SetAllowReplaceDuringBossFight(bool value) { mAllowReplaceDuringBossFight = value; }
    bool ShowRealGuilds() const { return mShowRealGuilds; }
    void SetShowRealGuilds(bool value) { mShowRealGuilds = value; }
    bool HasCreatedFacadeMatch() const { return mHasCreatedFacadeMatch; }
    void SetHasCreatedFacadeMatch(bool value) { mHasCreatedFacadeMatch = value; }
    /// Set once the player has been asked for a rating in this run.
    const std::shared_ptr<UIPopup>& RatingsPopup() const { return mRatingsPopup; }
    void SetRatingsPopup(std::shared_ptr<UIPopup> value) { mRatingsPopup = std::move(value); }
    /// The state class of the first pending moment.
    const std::string& InitialState() const { return mInitialState; }
    void SetInitialState(std::string value) { mInitialState = std::move(value); }
    bool HasJoinedFacadeGuild() const { return mHasJoinedFacadeGuild; }
    void SetHasJoinedFacadeGuild(bool value);

private:
    using Lesson = std::shared_ptr<States::IStateMachine>;

    TeachingMomentsFactory mTeachingMomentsFactory;
    /// Every lesson built in this run; null once it is complete.
    OrderedMap<std::string, Lesson> mTeachingMoments;
    /// A lesson completes itself from inside its own states, which go on running after the call.
    std::vector<Lesson> mCompletedLessons;
    std::vector<int> mMomentIDs;

    bool mSkipTeachingMoments = false;
    bool mDisableAchievementNotificationInteractability = false;
    bool mFakeFreeChest = false;
    bool mFakeGoldChest = false;
    bool mForcePrestige = false;
    bool mDisableShopBanner = false;
    bool mDisableHeroDrag = false;
    bool mInEquipItemState = false;
    Ref<Node> mEquipItemTransform;
    bool mBagDetailsStep = false;
    std::shared_ptr<UIPopup> mBagDetails;
    bool mAllowReplaceDuringBossFight = false;
    bool mShowRealGuilds = true;
    bool mHasCreatedFacadeMatch = false;
    std::shared_ptr<UIPopup> mRatingsPopup;
    std::string mInitialState;
    bool mHasJoinedFacadeGuild = false;
};

} // namespace Quorvane::TeachingMoments

using Quorvane::TeachingMoments::TeachingMomentsManager;
