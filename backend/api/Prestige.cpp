// Giving up round, gold and levels for a reward bag per hundred rounds.

#include "backend/Rewards.h"
#include "backend/api/Currencies.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

constexpr int kFirstBagRound = 600;
constexpr int kRoundsPerBag = 100;
/// A bag's tier is the number of these that its round has reached.
constexpr std::array kTierRounds{600,  800,   1000,  1500,  2500,  4500,  6000,  7500,
                                 9500, 12500, 14500, 16501, 18500, 20500, 24500, 28500};
constexpr int kGemsPerBag = 25;
constexpr int kDrawsPerBag = 3;
constexpr int kLeastPerDraw = 3;
constexpr int kMostPerDraw = 6;

constexpr int kLockFeature = 1;
constexpr int kShorterLockVip = 3;

void OpenBag(Call& call, Rewards& rewards, int round)
{
    // The search counts the thresholds at or below the round, so the array must stay ascending.
    // Round 900 has passed 600 and 800, which gives tier 2.
    const auto tier = std::ranges::upper_bound(kTierRounds, round) - kTierRounds.begin();
    const auto contents = call.design.Query<SQL::BagRewards>(
        "SELECT r.* FROM bag_rewards r JOIN bags b ON b.id = r.bag_id WHERE b.tier = ?;", {tier});
    rewards.Grant(RewardType::Gems, kGemsPerBag);
    // A tier without rows still gives its gems, and the check keeps Pick from being called on an
    // empty list. Rows stay in the list, so one bag may draw the same row more than once.
    for (int draw = 0; draw < kDrawsPerBag && !contents.empty(); ++draw)
        rewards.GrantRow(call.realm.Pick(contents), call.realm.Roll(kLeastPerDraw, kMostPerDraw));
}

double LockHours(Call& call)
{
    // The feature's value is a percentage of the standard lock: at 50, a lock of 24 hours becomes
    // 12, and the VIP lock of 21.6 becomes 10.8.
    const float standard = call.account.VipLevel() >= kShorterLockVip ? 24 * 0.9f : 24;
    return standard * call.design.OccasionFeature(kLockFeature, call.now, 100) / 100.0;
}

Json Prestige(Call& call)
{
    Account& account = call.account;
    Require(account.round >= kFirstBagRound && account.prestigeLock <= call.Seconds(), ApiError::NotYet);

    // The client counts these rounds from 0.
    const int lastRound = static_cast<int>(call.design.First<SQL::GameConstants>().value().MaxRound);
    // With the account at round 851 this is 850, so the loop below opens bags for rounds 600, 700
    // and 800, of tiers 1, 1 and 2. Rounds past the design's maximum earn no further bags.
    const int reached = std::min(account.round - 1, lastRound);
    account.highestPrestigeRound = std::max(account.highestPrestigeRound, reached);
    ++account.prestigeCount;
    account.prestigeLock = call.now.AddHours(LockHours(call)).UnixSeconds();

    Rewards rewards(call);
    for (int round = kFirstBagRound; round <= reached; round += kRoundsPerBag)
        OpenBag(call, rewards, round);

    account.round = 1;
    account.gold = 0;
    // The exchange hands over the old level while setting it to 1, so the record is taken before
    // the level is lost. A hero at level 340 with a record of 300 ends at level 1 with a record of
    // 340.
    for (auto& [id, hero] : account.heroes)
        hero.highestLevel = std::max(hero.highestLevel, std::exchange(hero.level, 1));
    EarnForDeed(call, Deed::Prestige, rewards.Object());
    return rewards.Object();
}

} // namespace

void AddPrestige(Api& api)
{
    api.OnLoginData([](Visit& visit, Json& data) {
        data["highest_round"] = visit.account.highestPrestigeRound;
        data["prestige_count"] = visit.account.prestigeCount;
        // The field is left out once the lock has run out, so its absence means that no lock
        // holds.
        if (visit.account.prestigeLock > visit.Seconds())
            data["prestige_lock"] = TimeText(visit.account.prestigeLock);
    });
    api.Get("prestige", Prestige);
}

} // namespace backend
