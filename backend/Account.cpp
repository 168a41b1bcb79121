/*
 * Turns account records to and from JSON by their listed members, and derives a player's VIP level
 * and ticket cap from stored points. Neither is stored, so both follow the points at once.
 */
#include "backend/Account.h"
#include "backend/StoreMembers.h"

#include <algorithm>

namespace backend {

STORE_MEMBERS(Account::Hero, stars, level, highestLevel, gearTier, gear)
STORE_MEMBERS(Account::Achievement, quantity, claimed)
STORE_MEMBERS(Account, id, token, username, iconId, banned, ageRestricted, features, createdAt, lastCheckin, logins,
              gold, gems, tickets, vipPoints, auctionPoints, subscribedUntil, round, highestPrestigeRound,
              prestigeCount, prestigeLock, heroes, soulstones, teams, currentTeam, fragments, relics, powerups,
              powerupEnds, tutorial, birthdate, achievements, quests, lastQuestRefresh, lastQuestDiscard, loginStreak,
              lastLoginReward, lastTicketRefill, today, todayBegan, topics)

namespace {

constexpr std::array kVipThresholds{50, 150, 300, 600, 1000, 1500, 2250, 3750, 7500, 15000, 37500};
constexpr std::array kTicketCapLevels{3, 6, 7, 9, 10, 11};
constexpr int kBaseTicketCap = 2;

// The list must ascend. upper_bound finds the first threshold above the value, so one that is just
// met counts.
int CountReached(const auto& thresholds, int value)
{
    return static_cast<int>(std::ranges::upper_bound(thresholds, value) - thresholds.begin());
}

} // namespace

int Account::VipLevel() const
{
    return CountReached(kVipThresholds, vipPoints);
}

int Account::TicketCap() const
{
    // With 2400 points, seven VIP thresholds are met; level 7 meets 3, 6 and 7, so the cap is 2 +
    // 3 = 5.
    return kBaseTicketCap + CountReached(kTicketCapLevels, VipLevel());
}

Json ToJson(const Account& account)
{
    return account;
}

Account AccountFromJson(const Json& record)
{
    return record.get<Account>();
}

} // namespace backend
