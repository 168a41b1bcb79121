#pragma once

#include "app/Prelude.h"

#include "content/design/SQL.h"

#include <map>
#include <vector>

/// An index of the gear items, their statistics and the heroes' gearsets, filled by queued queries.
class ItemsManager : public Tracked {
public:
    static inline Lazy<ItemsManager> self;

    /// Forgets what it held and starts loading from the design database.
    void Init();

    // Null when absent.
    const SQL::Items* GetItem(int itemId) const;
    const std::vector<SQL::ItemStat>* GetItemStats(int itemId) const;
    const std::vector<SQL::Items>* GetGearsetItems(int heroId, int tier) const;

    const std::map<int, SQL::Items>& Items() const { return mItems; }
    const std::vector<int>& ItemKeys() const { return mItemKeys; }
    const std::map<int, std::vector<SQL::ItemStat>>& ItemStats() const { return mItemStats; }
    const std::map<int, std::vector<SQL::Items>>& GearsetItems() const { return mGearsetItems; }
    const std::map<int, std::map<int, SQL::Gearsets>>& GearsetsByHeroAndTier() const { return mGearsetsByHeroAndTier; }

private:
    /// Queues a query whose rows, last first, go to `onRows`, unless a newer load has begun by then.
    template <class Row>
    void _Load(const char* query, void (ItemsManager::*onRows)(const std::vector<Row>&));
    void _OnItems(const std::vector<SQL::Items>& rows);
    void _OnItemStats(const std::vector<SQL::ItemStat>& rows);
    void _OnGearsets(const std::vector<SQL::Gearsets>& rows);
    void _OnGearsetItems(const std::vector<SQL::GearsetItem>& rows);

    int mLoad = 0;
    std::map<int, SQL::Items> mItems;
    std::vector<int> mItemKeys;
    std::map<int, std::vector<SQL::ItemStat>> mItemStats;
    std::map<int, std::vector<SQL::Items>> mGearsetItems;
    std::map<int, std::map<int, SQL::Gearsets>> mGearsetsByHeroAndTier;
};
