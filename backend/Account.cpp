#include "backend/Account.h"

#include <algorithm>

// The library's own macros serve only its unordered JSON type, and this one needs the members in the same way.
#define STORE_MEMBERS(Type, ...)                                                                                       \
    static void to_json(Json& nlohmann_json_j, const Type& nlohmann_json_t)                                            \
    {                                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                       \
    }                                                                                                                  \
    static void from_json(const Json& nlohmann_json_j, Type& nlohmann_json_t)                                          \
    {                                                                                                                  \
        const Type nlohmann_json_default_obj;                                                                          \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))                        \
    }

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
