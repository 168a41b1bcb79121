#pragma once

#include "backend/Api.h"

namespace backend {

/// The reward types of the design database.
enum class RewardType {
    HeroSoulstones = 1,
    ItemFragments = 2,
    Gold = 3,
    Tickets = 4,
    LadderPoints = 5,
    HostBonus = 6,
    Gems = 7,
    /// Of a random hero whose base star level is the row's tier.
    SoulstonesByStarLevel = 8,
    /// Of a random item whose rarity is the row's tier.
    FragmentsByRarity = 9,
    Powerups = 10,
    AccountFeature = 11,
    BossRelics = 12,
    SoulstonesOfAnyHero = 13,
};

/// Grants rewards to an account, and writes them down as the reward object that the client applies.
class Rewards {
public:
    explicit Rewards(Visit& visit) : mVisit(visit) {}

    /// The ladder's types belong to the club and give the account nothing.
    void Grant(RewardType type, int quantity, int resourceId = 0, int resourceTierId = 0);

    /// Any reward row of the design database.
    template <class Row>
    void GrantRow(const Row& row, int quantity)
    {
        int tier = 0;
        if constexpr (requires { row.ResourceTierId; })
            tier = row.ResourceTierId;
        Grant(static_cast<RewardType>(row.RewardTypeId), quantity, row.ResourceId, tier);
    }

    template <class Row>
    void GrantRows(const std::vector<Row>& rows)
    {
        for (const Row& row : rows)
            GrantRow(row, row.Quantity);
    }

    /// Grants of the same thing are added up. A topic may add members of its own.
    Json& Object() { return mObject; }

private:
    void Add(const char* member, int& balance, int quantity);
    void Add(const char* member, std::map<int, int>& balances, int id, int quantity);
    template <class Row>
    std::optional<int> PickId(std::string_view sql, int tier);

    Visit& mVisit;
    Json mObject = Json::object();
};

} // namespace backend
