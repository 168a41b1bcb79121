// The account's daily counters, timers, trunk counters and achievements.

#include "profile/UserData.h"

#include "app/LocalNotificationManager.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "content/design/SQLiteService.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/RewardPopups.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"

#include <algorithm>

using Profile::Add;

namespace {

void _GoToAchievements(const std::string& /*button*/)
{
    // Setting the state is skipped when the achievements overlay is already open, so a tap then
    // changes nothing.
    if (UIMan::self->OverlayState() != UIMan::kState::Achievement)
        UIMan::self->SetOverlayState(UIMan::kState::Achievement, -1, -1);
}

// Asked twice for a toast: before it may show and again at the tap, since a lesson can begin in
// between.
bool LessonHoldsAchievements()
{
    return TeachingMomentsManager::self->DisableAchievementNotificationInteractability();
}

void ClaimFromToast(const std::string& button)
{
    // A lesson that began while the toast was up keeps the player on its own way.
    if (!LessonHoldsAchievements())
        _GoToAchievements(button);
}

void AnnounceAchievement(float autoCloseTime, bool showHandPointer)
{
    // The red mark goes up at once, even when the toast has to wait; with no GamePanel only the
    // toast is requested.
    if (GamePanel::self)
        GamePanel::self->ShowMenuNotifRed();
    // The toast asks for a tap that leads to the claim: it waits for the hand-overs before it, and for the end of a
    // lesson, which takes no such tap.
    RewardPopups::ShowNotice(
        {.text = Locale::self->GetString(LocaleIds::kStrings::Toast_Achievement),
         .onClick = ClaimFromToast,
         .autoCloseTime = autoCloseTime,
         .swipeable = !TutorialManager::self->IsActive(),
         .handPointer = showHandPointer,
         .showWhen = [] { return RewardPopups::NoHandOverAhead() && !LessonHoldsAchievements(); }});
}

} // namespace

void UserData::CheckDailyReset()
{
    const DateTime now = Time::UtcNow();
    // Both tests are needed to recognise the same UTC date. 5 March and 5 April share a day
    // number, but the 31 days between them fail the first test, so the counters are cleared.
    if ((now - mLastDailyUpdate).Days() <= 1 && now.Day() == mLastDailyUpdate.Day())
        return;
    mDailyPowerups = 0;
    mDailyTickets = 0;
    mDailyFairyGems = 0;
    mDailyAds = 0;
    mDailyFairyAds = 0;
    mDailyPremiumFairyAds = 0;
    mLastDailyUpdate = now;
    Save();
}

int UserData::AvailableDailyFairyAds()
{
    // The reset comes first, so that ads used on an earlier day do not reduce today's allowance.
    CheckDailyReset();
    return kMaxFairyAds - std::max(mDailyFairyAds, 0);
}

// Being const, it reads the counter as it stands, without the reset that AvailableDailyFairyAds
// runs first. The clamp keeps the result between 0 and the maximum.
int UserData::AvailableDailyPremiumFairyAds() const
{
    return kMaxPremiumFairyAds - std::clamp(mDailyPremiumFairyAds, 0, kMaxPremiumFairyAds);
}

// A premium ad counts towards both limits; a plain one leaves the premium counter alone and sends
// no message.
void UserData::ConsumeFairyAd(bool premium)
{
    mDailyFairyAds = Add(mDailyFairyAds, 1);
    if (premium) {
        mDailyPremiumFairyAds = Add(mDailyPremiumFairyAds, 1);
        WebAPI::self->CompletePremiumAd({});
    }
}

void UserData::VerifiedAd()
{
    mDailyAds = Add(mDailyAds, 1);
    ++SessionMetrics().mSuccessfulAdWatches;
    Save();
}

void UserData::SetFreePullTimer(int id, int minutes)
{
    const DateTime ready = Time::UtcNow().AddMinutes(minutes);
    mFreePullTimers[id] = ready;
    LocalNotificationManager::self->Reschedule(ready, LocalNotificationAndroid::kFreeChest);
}

DateTime UserData::GetFreePullTimer(int id) const
{
    // An id without a timer counts as ready at this moment.
    const DateTime* ready = FindValue(mFreePullTimers, id);
    return ready ? *ready : Time::UtcNow();
}

bool UserData::CanFreePull() const
{
    // All timers are compared with one captured time, and a timer equal to it has not passed yet.
    const auto hasPassed = [now = Time::UtcNow()](const auto& timer) { return timer.second < now; };
    return mFreePullTimers.empty() || std::ranges::any_of(mFreePullTimers, hasPassed);
}

void UserData::SetPrestigeLock(DateTime until)
{
    LocalNotificationManager::self->Reschedule(until, LocalNotificationAndroid::kPrestige);
    mPrestigeLock = until;
}

void UserData::IncrementEvent(int id, int amount)
{
    const auto trunks = GameValues::self->GetEventTrunks(id);
    if (trunks.empty())
        return;
    // The first trunk supplies the limits for the whole event, and an OccasionMax of 0 means that
    // the occasion has no limit.
    const int dailyMax = trunks.front().DailyMax;
    const int occasionMax =
        trunks.front().OccasionMax != 0 ? trunks.front().OccasionMax : std::numeric_limits<int>::max();

    TrunkData* held = FindValue(mEventTrunks, id);
    if (!held) {
        // The first amount is trimmed to the limits: 15 against a daily maximum of 10 is stored as
        // 10 for the day.
        mEventTrunks[id] = {std::max(std::min(amount, dailyMax), 0), std::max(std::min(amount, occasionMax), 0)};
        return;
    }
    // Later amounts count in full or not at all. With 8 held and a daily maximum of 10, adding 2
    // gives 10, while adding 5 would give 13 and leaves both counters unchanged.
    const TrunkData raised{Add(held->mDay, amount), Add(held->mTotal, amount)};
    if (raised.mDay <= dailyMax && raised.mTotal <= occasionMax)
        *held = raised;
}

// Progress is counted and sent to the server on each call until the achievement is completed, but
// a reached degree is announced once. UpdateAchievementInfo then sets the next goal and allows a
// new announcement.
void UserData::IncrementAchievement(int id, int quantity, float autoCloseTime, bool showHandPointer)
{
    if (TutorialManager::self->DisableAchievements())
        return;
    const auto [entry, isNew] = mAchievements.try_emplace(id);
    AchievementInfo& info = entry->second;
    if (info.mIsCompleted)
        return;
    // Only a new entry needs its first goal looked up. If the table has no degree for the id,
    // mNextQuantity stays 0, which the test below treats as nothing to reach.
    if (const auto first = isNew ? GetNextAchievementDegree(id, 0) : std::nullopt)
        info.mNextQuantity = first->Quantity;

    info.mQuantity = Add(info.mQuantity, quantity);
    WebAPI::self->NewAchievementQuantity(id, info.mQuantity);
    // With a goal of 10, going from 8 to 11 passes this test; a further 5 makes 16 but stops here,
    // as the flag is already set.
    if (info.mCheckedInAsRedeemable || info.mNextQuantity == 0 || info.mQuantity < info.mNextQuantity)
        return;

    Log::Info("Achievement caused this checkin");
    WebAPI::self->SendCheckin({});
    info.mCheckedInAsRedeemable = true;
    ++mFinishedAchievements;
    AnnounceAchievement(autoCloseTime, showHandPointer);
}

void UserData::UpdateAchievementInfo(int id, int quantity)
{
    AchievementInfo* info = FindValue(mAchievements, id);
    if (!info)
        return;
    // Clearing the flag re-arms the announcement. With degrees at 10 and 50, a quantity of 10
    // makes 50 the next goal, and a quantity of 50 finds none and completes the achievement.
    info->mLastQuantity = quantity;
    info->mCheckedInAsRedeemable = false;
    if (const auto next = GetNextAchievementDegree(id, quantity))
        info->mNextQuantity = next->Quantity;
    else
        info->mIsCompleted = true;

    // Without listeners the degree and tier queries below would be wasted.
    if (sOnAchievement.IsEmpty())
        return;
    // A quantity below the first degree yields no degree, so no event is raised.
    if (const auto degree = GetCurrentAchievementDegree(id, quantity))
        sOnAchievement.Raise(*this, degree->Id, id, quantity, GetCurrentAchievementTier(id, quantity));
}

int UserData::GetAchievementQuantity(int id) const
{
    const AchievementInfo* info = FindValue(mAchievements, id);
    return info ? info->mQuantity : 0;
}

int UserData::GetLastAchievementQuantity(int id) const
{
    const AchievementInfo* info = FindValue(mAchievements, id);
    return info ? info->mLastQuantity : 0;
}

std::optional<SQL::AchievementDegrees> UserData::GetNextAchievementDegree(int achievementID, int lastQuantity)
{
    // The comparison is strict, so a degree at exactly lastQuantity counts as reached and the one
    // after it is returned.
    return SQLiteService::QueryFirst<SQL::AchievementDegrees>(
        "SELECT * FROM achievement_degrees WHERE achievement_id = ? AND quantity > ? ORDER BY quantity LIMIT 1;",
        {achievementID, lastQuantity});
}

// The highest degree reached: the lowest would name the first degree after every claim.
std::optional<SQL::AchievementDegrees> UserData::GetCurrentAchievementDegree(int achievementID, int currentQuantity)
{
    return SQLiteService::QueryFirst<SQL::AchievementDegrees>(
        "SELECT * FROM achievement_degrees WHERE achievement_id = ? AND quantity <= ? ORDER BY quantity DESC LIMIT 1;",
        {achievementID, currentQuantity});
}

// The tier is the number of degrees reached: with degrees at 10 and 50, a quantity of 49 gives 1
// and 50 gives 2.
int UserData::GetCurrentAchievementTier(int achievementID, int currentQuantity)
{
    return SQLiteService::Scalar(
        "SELECT COUNT(*) FROM achievement_degrees WHERE achievement_id = ? AND quantity <= ? ORDER BY quantity;",
        {achievementID, currentQuantity});
}

// Adjusts the count and returns it, so passing 0 just reads it. It never drops below zero: 1
// changed by -2 gives 0.
int UserData::FinishedAchievements(int modification)
{
    mFinishedAchievements = std::max(mFinishedAchievements + modification, 0);
    return mFinishedAchievements;
}
