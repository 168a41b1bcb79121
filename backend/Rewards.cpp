/*
 * Applies rewards to the visiting account and notes each one in a JSON object as it goes. Fixed
 * rewards change a balance directly, while those that name only a tier or a rarity first draw a
 * concrete hero or item and then pass through Grant again. Balance and note are changed together,
 * so the JSON tells what was gained, not what the account now holds.
 */
#include "backend/Rewards.h"

#include "engine/core/Math.h"

namespace backend {
namespace {

void Credit(int& balance, Json& noted, int quantity)
{
    // The sum is formed as a double, so it cannot overflow an int before ToInt converts it.
    balance = engine::ToInt(static_cast<double>(balance) + quantity);
    // Repeated grants add up: 5 gems and then 3 are noted as 8, whatever the balance was.
    noted = engine::json::AsLong(noted) + quantity;
}

} // namespace

void Rewards::Add(const char* member, int& balance, int quantity)
{
    Credit(balance, mObject[member], quantity);
}

void Rewards::Add(const char* member, std::map<int, int>& balances, int id, int quantity)
{
    // JSON keys are text, so 5 fragments of item 12 go to balance 12 and are noted under
    // "fragments", "12". An id not held before starts from zero.
    Credit(balances[id], mObject[member][std::to_string(id)], quantity);
}

template <class Row>
std::optional<int> Rewards::PickId(std::string_view sql, int tier)
{
    // No matching row gives no id, which also keeps Pick from being called with an empty list.
    const std::vector<Row> rows = mVisit.design.Query<Row>(sql, {tier});
    return rows.empty() ? std::nullopt : std::optional(mVisit.realm.Pick(rows).Id);
}

void Rewards::Grant(RewardType type, int quantity, int resourceId, int resourceTierId)
{
    Account& account = mVisit.account;
    switch (type) {
    case RewardType::HeroSoulstones: return Add("soulstones", account.soulstones, resourceId, quantity);
    case RewardType::ItemFragments: return Add("fragments", account.fragments, resourceId, quantity);
    case RewardType::Powerups: return Add("powerups", account.powerups, resourceId, quantity);
    case RewardType::BossRelics: return Add("relics", account.relics, resourceId, quantity);
    case RewardType::Tickets: return Add("tickets", account.tickets, quantity);
    case RewardType::Gems: return Add("gems", account.gems, quantity);
    case RewardType::Gold:
        account.gold += quantity;
        mObject["gold"] = engine::json::Double(mObject, "gold") + quantity;
        return;
    case RewardType::AccountFeature:
        // A feature is held or not, so the quantity plays no part and a repeated grant changes
        // nothing.
        account.features.insert(resourceId);
        mObject["feature"][std::to_string(resourceId)] = true;
        return;
    case RewardType::SoulstonesByStarLevel:
        // The hero is drawn once and receives the whole quantity. When no enabled hero has this
        // star level, nothing is granted or noted.
        if (const auto hero =
                PickId<SQL::Heroes>("SELECT * FROM heroes WHERE enabled AND base_star_level = ?;", resourceTierId))
            Grant(RewardType::HeroSoulstones, quantity, *hero);
        return;
    case RewardType::SoulstonesOfAnyHero:
        if (const auto hero = PickId<SQL::Heroes>("SELECT * FROM heroes WHERE enabled;", resourceTierId))
            Grant(RewardType::HeroSoulstones, quantity, *hero);
        return;
    case RewardType::FragmentsByRarity:
        if (const auto item = PickId<SQL::Items>("SELECT * FROM items WHERE rarity_id = ?;", resourceTierId))
            Grant(RewardType::ItemFragments, quantity, *item);
        return;
    // These types are accepted but change neither the account nor the note here.
    case RewardType::LadderPoints:
    case RewardType::HostBonus: return;
    }
}

} // namespace backend
