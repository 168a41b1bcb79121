// Building a hero's gear from fragments, tier by tier.

#include "backend/Api.h"
#include "backend/api/Moments.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

// The VIP level needed to fill all the empty slots of a tier in one call; filling a single slot
// has no such condition.
constexpr int kWholeSetVip = 9;

std::vector<SQL::Items> Gearset(Design& design, int heroId, int tier)
{
    // The order matters: a row's position in the result is the index of its slot in `hero.gear`.
    return design.Query<SQL::Items>("SELECT i.* FROM items i JOIN gearset_item s ON s.item_id = i.id "
                                    "JOIN gearsets g ON g.id = s.gearset_id "
                                    "WHERE g.hero_id = ? AND g.tier_id = ? ORDER BY s.id;",
                                    {heroId, tier});
}

/// Builds the empty slots that `wanted` accepts, of which there must be one. A full set leads to the next tier.
Json Build(Call& call, const std::function<bool(int slot)>& wanted)
{
    const int heroId = call.Number(0);
    // Must come before the lookup below, where operator[] would add a missing hero to the account.
    Require(call.account.heroes.contains(heroId), ApiError::NotOwned);
    Account::Hero& hero = call.account.heroes[heroId];
    const std::vector<SQL::Items> items = Gearset(call.design, heroId, hero.gearTier);
    // Keeps `items[slot]` in range below.
    Require(items.size() == Account::kGearSlots, ApiError::NotAvailable);

    const auto before = hero.gear;
    for (int slot = 0; slot < Account::kGearSlots; ++slot) {
        // std::exchange marks the slot and returns its old state, so a slot that was already built
        // is not paid for again.
        if (wanted(slot) && !std::exchange(hero.gear[slot], true))
            Spend(call.account.fragments[items[slot].Id], items[slot].Pieces, ApiError::NotEnoughFragments);
    }
    Require(hero.gear != before, ApiError::AlreadyOwned);
    MarkLessonDone(call.account, LessonDeed::EquippedGear);

    // A call climbs one tier at most. When the next tier has no set, the hero keeps the full gear,
    // and later calls end in AlreadyOwned.
    if (std::ranges::count(hero.gear, false) == 0 && !Gearset(call.design, heroId, hero.gearTier + 1).empty()) {
        ++hero.gearTier;
        hero.gear = {};
    }
    return {};
}

} // namespace

void AddGear(Api& api)
{
    api.OnLoginData([](Visit& visit, Json& data) {
        data["fragments"] = ById(visit.account.fragments);
        data["relics"] = ById(visit.account.relics);
    });
    api.Get("fill-gearset-slot/*/*", [](Call& call) {
        const int chosen = call.Number(1);
        // For an index out of range Build would find no slot to fill and answer AlreadyOwned.
        Require(chosen >= 0 && chosen < Account::kGearSlots, ApiError::Invalid);
        return Build(call, [chosen](int slot) { return slot == chosen; });
    });
    api.Get("fill-gearset/*", [](Call& call) {
        Require(call.account.VipLevel() >= kWholeSetVip, ApiError::VipRequired);
        return Build(call, [](int) { return true; });
    });
}

} // namespace backend
