/*
 * Fills the item and relic lookups from the design database through queued queries. The item
 * tables load as a chain, in which the handler of one result stores its rows and queues the next
 * query: items, their statistics, gear sets, then the items of each set. That order matters,
 * because later handlers look up what earlier ones stored. The relic queries do not depend on each
 * other and are queued together.
 */
#include "app/OperationsManager.h"
#include "content/design/SQLiteService.h"
#include "profile/ItemsManager.h"
#include "profile/RelicsManager.h"

#include <algorithm>

namespace {

template <class Row, class OnRows>
void QueueQuery(const char* query, platform::sqlite::Parameters parameters, OnRows onRows)
{
    // The handler is copied into the callback, so the operation can hold it after this call has
    // returned.
    const auto onComplete = [onRows](const std::vector<Row>& rows, const auto&) { onRows(rows); };
    OperationsManager::self->Enqueue<SQLiteOperation<Row>>(query, onComplete, std::move(parameters));
}

} // namespace

void ItemsManager::Init()
{
    // A reopened database is read afresh: added to the old maps, each item's statistics would be listed twice.
    ++mLoad;
    mItems.clear();
    mItemKeys.clear();
    mItemStats.clear();
    mGearsetItems.clear();
    mGearsetsByHeroAndTier.clear();
    _Load("SELECT * FROM items ORDER BY id DESC", &ItemsManager::_OnItems);
}

template <class Row>
void ItemsManager::_Load(const char* query, void (ItemsManager::*onRows)(const std::vector<Row>&))
{
    // Handlers get the rows in reverse: ids 3, 2, 1 from a descending query arrive as 1, 2, 3. The
    // load number is captured by value, so an answer queued before a later Init no longer matches
    // mLoad, is dropped and does not continue its chain.
    QueueQuery<Row>(query, {}, Guard(this, [this, onRows, load = mLoad](const std::vector<Row>& rows) {
                        if (load == mLoad)
                            (this->*onRows)({rows.rbegin(), rows.rend()});
                    }));
}

void ItemsManager::_OnItems(const std::vector<SQL::Items>& rows)
{
    for (const SQL::Items& item : rows) {
        // A key is listed only when its item is new, so mItemKeys holds no id twice.
        if (mItems.try_emplace(item.Id, item).second)
            mItemKeys.push_back(item.Id);
    }
    _Load("SELECT * FROM item_stat ORDER BY item_id DESC", &ItemsManager::_OnItemStats);
}

void ItemsManager::_OnItemStats(const std::vector<SQL::ItemStat>& rows)
{
    // Each item gets a list first, so an item without statistics has an empty one. Statistics of
    // unknown items are dropped below.
    for (const int id : mItemKeys)
        mItemStats.try_emplace(id);
    for (const SQL::ItemStat& stat : rows) {
        if (auto* stats = FindValue(mItemStats, stat.ItemId))
            stats->push_back(stat);
    }
    _Load("SELECT * FROM gearsets ", &ItemsManager::_OnGearsets);
}

void ItemsManager::_OnGearsets(const std::vector<SQL::Gearsets>& rows)
{
    for (const SQL::Gearsets& gearset : rows)
        mGearsetsByHeroAndTier[gearset.HeroId].try_emplace(gearset.TierId, gearset);
    _Load("SELECT * FROM gearset_item", &ItemsManager::_OnGearsetItems);
}

void ItemsManager::_OnGearsetItems(const std::vector<SQL::GearsetItem>& rows)
{
    for (const SQL::GearsetItem& row : rows) {
        auto& items = mGearsetItems[row.GearsetId];
        // Items are copied into the set, so they must be loaded by now. Unknown items are skipped,
        // and one named twice is listed once.
        if (const SQL::Items* item = GetItem(row.ItemId);
            item && std::ranges::count(items, item->Id, &SQL::Items::Id) == 0)
            items.push_back(*item);
    }
}

const SQL::Items* ItemsManager::GetItem(int itemId) const
{
    // The result points into the map that Init clears, so it must not be kept across a reload.
    return FindValue(mItems, itemId);
}

const std::vector<SQL::ItemStat>* ItemsManager::GetItemStats(int itemId) const
{
    return FindValue(mItemStats, itemId);
}

const std::vector<SQL::Items>* ItemsManager::GetGearsetItems(int heroId, int tier) const
{
    // Null when the hero, the tier or the set's items are not known, which is also the case until
    // the last query of the chain has been answered.
    const auto* tiers = FindValue(mGearsetsByHeroAndTier, heroId);
    const SQL::Gearsets* gearset = tiers ? FindValue(*tiers, tier) : nullptr;
    return gearset ? FindValue(mGearsetItems, gearset->Id) : nullptr;
}

void RelicsManager::Init()
{
    constexpr int kLastStat = 13;
    for (int stat = 1; stat <= kLastStat; ++stat) {
        QueueQuery<SQL::Bosses>("SELECT DISTINCT bosses.id FROM bosses INNER JOIN relic_stat "
                                "ON bosses.relic_id == relic_stat.relic_id WHERE relic_stat.stat_id = ?",
                                {stat}, Guard(this, [this, stat](const std::vector<SQL::Bosses>& bosses) {
                                    // With several bosses for one statistic the first row counts;
                                    // with none, no entry is written.
                                    if (!bosses.empty())
                                        mStatIdToBossId[stat] = bosses.front().Id;
                                }));
    }
}
