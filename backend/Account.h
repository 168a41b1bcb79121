#pragma once

#include "engine/core/Json.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace backend {

using engine::Json;

/// Everything that the backend knows of one player. Times are Unix seconds.
struct Account {
    static constexpr int kGearSlots = 8;
    static constexpr int kTeamSize = 5;

    /// A hero that the player owns.
    struct Hero {
        int stars = 1;
        int level = 1;
        int highestLevel = 1;
        int gearTier = 1;
        /// The slots of the current tier that are built.
        std::array<bool, kGearSlots> gear{};
    };

    struct Achievement {
        int quantity = 0;
        /// The quantity of the degree last claimed.
        int claimed = 0;
    };

    std::uint32_t id = 0;
    std::string token;
    std::string username;
    int iconId = 0;
    bool banned = false;
    bool ageRestricted = false;
    std::set<int> features;
    std::int64_t createdAt = 0;
    std::int64_t lastCheckin = 0;
    int logins = 0;

    double gold = 0;
    int gems = 0;
    int tickets = 0;
    int vipPoints = 0;
    int auctionPoints = 0;
    std::int64_t subscribedUntil = 0;

    /// Counted from 1.
    int round = 1;
    int highestPrestigeRound = 0;
    int prestigeCount = 0;
    std::int64_t prestigeLock = 0;

    // By hero id.
    std::map<int, Hero> heroes;
    std::map<int, int> soulstones;
    std::vector<std::vector<int>> teams;
    int currentTeam = 0;

    /// By item id.
    std::map<int, int> fragments;
    /// By the id of the boss that drops the relic.
    std::map<int, int> relics;
    // By powerup id: how many are owned, and when a running one ends.
    std::map<int, int> powerups;
    std::map<int, std::int64_t> powerupEnds;

    /// The ids of the tutorial's modules that are still to be played, in order; empty once it is done.
    std::vector<int> tutorial;
    /// "yyyy-MM-dd", or empty while the player has not given an age.
    std::string birthdate;

    std::map<int, Achievement> achievements;
    /// Progress by quest id.
    std::map<int, double> quests;
    std::int64_t lastQuestRefresh = 0;
    std::int64_t lastQuestDiscard = 0;

    int loginStreak = 0;
    std::int64_t lastLoginReward = 0;
    std::int64_t lastTicketRefill = 0;
    /// What has been done today, by name. Emptied at midnight UTC.
    std::map<std::string, int> today;
    std::int64_t todayBegan = 0;

    /// For a topic whose state no other needs: one member per topic, in a form of its own choosing.
    Json topics = Json::object();

    int VipLevel() const;
    int TicketCap() const;
};

/// Makes a new account one that has played the tutorial: named, of age, with nothing guided left, and with the
/// calendar's first card collected.
void PastTheTutorial(Account& account);

Json ToJson(const Account& account);
/// Members that the record lacks keep their defaults.
Account AccountFromJson(const Json& record);

/// An object whose members are named by the map's ids, as the client reads them.
template <class Value>
Json ById(const std::map<int, Value>& values)
{
    Json object = Json::object();
    for (const auto& [id, value] : values)
        object[std::to_string(id)] = value;
    return object;
}

} // namespace backend
