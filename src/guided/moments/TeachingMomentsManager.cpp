/*
 * Keeps the list of pending moments and the lessons built from it, and drives those lessons. Login
 * data fills the list, Create builds a lesson by name, Execute starts it if no other is running,
 * and Update ticks the stored ones. Lesson states remove their moments from the list as they exit,
 * and the completion queries simply look at what is left. SetComplete retires a lesson but leaves
 * its name behind, which keeps it from being built again.
 */
#include "guided/moments/TeachingMomentsManager.h"

#include "app/Game.h"
#include "engine/core/Json.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "multiplayer/MatchmakerClient.h"
#include "store/sales/SalesManager.h"
#include "ui/UIMan.h"

#include <algorithm>

namespace Quorvane::TeachingMoments {
namespace {

// The rewards lesson is made of the moments 1 to 7.
constexpr int kLastRewardsMoment = 7;
constexpr int kForcePrestigeMoment = 8;
constexpr int kVoluntaryPrestigeMoment = 9;

bool IsStartingUp()
{
    return UIMan::self && (UIMan::self->State() == UIMan::kState::Login || UIMan::self->State() == UIMan::kState::Load);
}

} // namespace

// The names are compared with the states' ClassName(), so renaming a state class without changing
// its entry here would leave its moment pending after the state exits.
const std::map<int, std::string>& TeachingMomentsManager::TeachingMomentIdToTeachingMomentState()
{
    static const std::map<int, std::string> states{
        {1, "AcquiringFreeChestReward"},
        {2, "AcquiringGoldChestReward"},
        {3, "ManagingRewards"},
        {4, "UnlockingHero"},
        {5, "EquippingItem"},
        {6, "LevelingUpHero"},
        {7, "ReplacingHero"},
        {8, "ForcePrestigeTM"},
        {9, "VoluntaryPrestigeTM"},
    };
    return states;
}

const std::map<std::string, int>& TeachingMomentsManager::TeachingMomentStateToTeachingMomentId()
{
    // Derived once from the forward map, on first use, so the two directions cannot drift apart.
    static const auto ids = [] {
        std::map<std::string, int> inverse;
        for (const auto& [id, state] : TeachingMomentIdToTeachingMomentState())
            inverse[state] = id;
        return inverse;
    }();
    return ids;
}

void TeachingMomentsManager::PopulateData(const Json& joTeachingMoments)
{
    if (mSkipTeachingMoments || !joTeachingMoments.is_array())
        return;
    for (const Json& moment : joTeachingMoments) {
        // The check sees ids added earlier in this same loop, so an empty list given [3, 3, 5]
        // ends as 3, 5. Entries that are not numbers are passed over.
        if (moment.is_number() && !CanRunTeachingMoment(json::AsInt(moment)))
            mMomentIDs.push_back(json::AsInt(moment));
    }
}

void TeachingMomentsManager::Create(const std::string& strTeachingMoment, const std::vector<std::any>& args)
{
    // A completed lesson still has its key, with a null value, and so is refused here. A build
    // that returned null is not stored and can be tried again later.
    if (mTeachingMoments.contains(strTeachingMoment))
        return;
    if (Lesson lesson = mTeachingMomentsFactory.Create(strTeachingMoment, args))
        mTeachingMoments[strTeachingMoment] = std::move(lesson);
}

void TeachingMomentsManager::Execute(const std::string& strTeachingMoment)
{
    const Lesson* stored = FindValue(mTeachingMoments, strTeachingMoment);
    if (!stored || !*stored || mSkipTeachingMoments || IsStartingUp() || IsExecuting())
        return;
    // A copy rather than the stored pointer, because SetComplete may null the stored one while
    // Execute below is still running.
    const Lesson lesson = *stored;
    if (MatchmakerClient::self)
        MatchmakerClient::self->LeaveLobby();
    // Set first: a lesson with nothing left to show may complete, and clear this, inside its own start.
    mDisableAchievementNotificationInteractability = true;
    lesson->Execute();
}

void TeachingMomentsManager::SetComplete(const std::string& strTeachingMoment)
{
    if (Lesson* stored = FindValue(mTeachingMoments, strTeachingMoment); stored && *stored) {
        // The slot is emptied before Clear runs, so from here on IsExecuting and Update no longer
        // see this lesson.
        const Lesson lesson = std::exchange(*stored, nullptr);
        // Keeps the machine alive after this call returns, as the caller may be one of its own
        // states.
        mCompletedLessons.push_back(lesson);
        lesson->Clear();
        SalesManager::self->LoadSales();
    }
    // Runs even for an unknown or already completed name, so the flag and the frozen battle are
    // released in either case.
    mDisableAchievementNotificationInteractability = false;
    if (Game::self)
        Game::self->SetFrozen(false);
}

bool TeachingMomentsManager::IsExecuting() const
{
    return std::any_of(mTeachingMoments.begin(), mTeachingMoments.end(),
                       [](const auto& entry) { return entry.second && entry.second->IsExecuting(); });
}

void TeachingMomentsManager::Update(float /*deltaTime*/)
{
    // By position, since a lesson may create another.
    for (std::size_t index = 0; index < mTeachingMoments.size(); ++index) {
        // Holds its own reference for the duration of the tick, in which the lesson may complete
        // and null its slot.
        if (const Lesson lesson = mTeachingMoments.nth(index)->second)
            lesson->Update();
    }
}

bool TeachingMomentsManager::CanRunTeachingMoment(int id) const
{
    return std::ranges::count(mMomentIDs, id) > 0;
}

bool TeachingMomentsManager::CanRunRewardsLesson() const
{
    return std::ranges::any_of(mMomentIDs, [](int id) { return id >= 1 && id <= kLastRewardsMoment; });
}

bool TeachingMomentsManager::CanRunForcePrestigeLesson() const
{
    return CanRunTeachingMoment(kForcePrestigeMoment);
}

// A lesson counts as completed when none of its moments is pending: with only 7 left, lesson 1 is
// still open while 2 and 3 are done. An empty list therefore reports all three as completed, and
// an unknown number gives false.
bool TeachingMomentsManager::HasCompletedLesson(int lesson_id) const
{
    switch (lesson_id) {
    case 1: return !CanRunRewardsLesson();
    case 2: return !CanRunForcePrestigeLesson();
    case 3: return !CanRunTeachingMoment(kVoluntaryPrestigeMoment);
    default: return false;
    }
}

void TeachingMomentsManager::SetHasJoinedFacadeGuild(bool value)
{
    // Stored before the event is raised, so that listeners asking the manager read the new value.
    mHasJoinedFacadeGuild = value;
    JoinedFacadeGuild.Raise();
}

} // namespace Quorvane::TeachingMoments
