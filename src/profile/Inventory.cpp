/*
 * Keeps a player's fragment counts by item and relic counts by boss. SetData replaces both from
 * saved data, SetRewardData adds a reward to them, and BuyGear spends fragments on a hero's gear.
 * Fragment records are made on first use by _Record, so a grant needs no earlier entry. When
 * fragments change through loading, a reward or a purchase, the roster's heroes check again what
 * they can build.
 */
#include "profile/Inventory.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "content/design/ItemValues.h"
#include "metrics/MetricsManager.h"
#include "profile/ProfileSupport.h"
#include "profile/RewardPopups.h"
#include "profile/Roster.h"

#include <algorithm>

using Profile::Add;

namespace {

/// Works out again which heroes have something to build.
void CheckItems(const Player* player)
{
    if (!player)
        return;
    for (RosterHero* hero : player->GetRoster()->HeroList())
        hero->CheckItems();
}

/// One grant of fragments, with the record as it stood before it.
struct FragmentGrant {
    // A copy, not a reference, since the record's count changes right after it is taken.
    Inventory::GearFragment before;
    int count;
};

void Reveal(std::vector<FragmentGrant> grants, RewardSource source, const std::string& chestID)
{
    // A prestige shows its best first, since the rest may be skipped; a chest builds up to it.
    const int direction = source == RewardSource::Prestige ? -1 : 1;
    // Multiplying by -1 turns the ascending sort round: rarities 2, 3, 1 are shown as 1, 2, 3 for
    // a chest and as 3, 2, 1 for a prestige. Equal rarities keep the order in which they were
    // granted.
    std::ranges::stable_sort(grants, {},
                             [direction](const FragmentGrant& grant) { return direction * grant.before.Rarity(); });
    RewardPopups::PlayChestMusic(true);
    for (const auto& [item, count] : grants) {
        const std::string name = Locale::self->GetStringByTag(Format("DisplayName_Items{0}", item.Id()));
        RewardPopups::RevealFragments(ItemValues::self->LoadIcon(item.Id()),
                                      RewardPopups::CountUp::Toward(item.Pieces(), name, item.Count(), count), source,
                                      chestID);
    }
}

} // namespace

// Looks the item up at once, so ItemValues must be set up before the first record is made.
Inventory::GearFragment::GearFragment(int id) : mId(id), mItem(ItemValues::self->Get(id)) {}

void Inventory::GearFragment::TakeFragments()
{
    mCount = Add(mCount, -Pieces());
    CheckItems(Profile::LocalPlayer());
}

Inventory::Inventory(Player& player) : mPlayer(player) {}

bool Inventory::IsValidData(const Json& userData)
{
    // An empty table may come as an empty array.
    const auto isTable = [&userData](std::string_view key) {
        // Null is accepted and loads as nothing; an array with entries is refused, since it has no
        // ids as keys.
        const Json& table = json::Member(userData, key);
        return table.is_null() || table.is_object() || (table.is_array() && table.empty());
    };
    return isTable("fragments") && isTable("relics");
}

bool Inventory::SetData(const Json& userData)
{
    // Both tables are checked before anything is cleared, so refused data leaves the inventory as
    // it was.
    if (!IsValidData(userData))
        return false;
    mGearFragments.clear();
    // Counts are set here, not added: a saved 12 gives 12 whatever was held before.
    Profile::ForEachById(json::Member(userData, "fragments"),
                         [this](int id, const Json& count) { _Record(id).SetCount(json::AsInt(count)); });
    CheckItems(&mPlayer);
    mRelics.clear();
    Profile::ForEachById(json::Member(userData, "relics"),
                         [this](int bossId, const Json& count) { mRelics[bossId] = json::AsInt(count); });
    return true;
}

bool Inventory::SetRewardData(const Json& reward, bool showUI, RewardSource source, const std::string& chestID)
{
    std::vector<FragmentGrant> grants;
    Profile::ForEachById(json::Member(reward, "fragments"), [&](int id, const Json& value) {
        // One id may carry several grants, and each gets a reveal of its own.
        for (const int count : Profile::GrantsOf(value)) {
            // The record is copied before the grant is added, so that the reveal can count up from
            // the old number. With 10 held, grants of 5 and 3 are shown from 10 and from 15.
            // Fragments without a known item are still added and measured, but not shown.
            if (const GearFragment& record = _Record(id); record.HasItem())
                grants.push_back({record, count});
            AddGearFragments(id, count);
            MetricsData& metrics = SessionMetrics();
            metrics.mItemFragmentsEarned = Add(metrics.mItemFragmentsEarned, count);
            metrics.MultiplayerItemReward(id, count);
        }
    });
    // Done once after the loop, because it goes through the whole roster.
    if (!grants.empty())
        CheckItems(Profile::LocalPlayer());
    Profile::ForEachById(json::Member(reward, "relics"), [this](int bossId, const Json& count) {
        if (!mRelics.contains(bossId))
            LOG_INFO(Relics, "Relic with id '{0}' was not found in the dictionary, adding...", bossId);
        // A missing relic is created with 0 here, so the sum below is right for new ones too.
        int& held = mRelics[bossId];
        held = Add(held, json::AsInt(count));
    });
    if (showUI)
        Reveal(std::move(grants), source, chestID);
    return true;
}

Inventory::GearFragment& Inventory::_Record(int id)
{
    // Builds a record only if the id has none; an existing one keeps its count.
    return mGearFragments.try_emplace(id, id).first.value();
}

const Inventory::GearFragment* Inventory::GetGearFragment(int id) const
{
    // Unlike _Record, a lookup here adds nothing for an unknown id.
    return FindValue(mGearFragments, id);
}

void Inventory::AddGearFragments(int id, int amount)
{
    GearFragment& record = _Record(id);
    record.SetCount(Add(record.Count(), amount));
}

std::vector<Inventory::GearFragment> Inventory::GearFragmentsSortedByRarity() const
{
    std::vector<GearFragment> sorted;
    for (const auto& [id, record] : mGearFragments) {
        if (record.HasItem())
            sorted.push_back(record);
    }
    // Highest rarity first, with equals in the map's order. The list holds copies, so changing it
    // does not touch the inventory.
    std::ranges::stable_sort(sorted, std::greater(), &GearFragment::Rarity);
    return sorted;
}

void Inventory::BuyGear(RosterHero* hero, int index)
{
    if (!hero)
        return;
    // `index` is a position in the set for the hero's present tier, not an item id.
    const auto gearset = ItemValues::self->GetGearset(hero->Values(), hero->GearsetTier());
    if (index < 0 || index >= std::ssize(gearset))
        return;
    const SQL::Items& item = gearset[index];
    // Asked with contains because _Record would create an empty record for an item never held.
    if (mGearFragments.contains(item.Id)) {
        hero->AddGear(index, true);
        _Record(item.Id).TakeFragments();
        // Combat statistics are worked out before the change is announced, so that whatever it
        // sets off finds the new figures.
        mPlayer.GetRoster()->CalcAllRosterCombatStats();
        mPlayer.GearChanged();
    }
    SessionMetrics().IncrementItemTierConstructionCount(item.RarityId);
}
