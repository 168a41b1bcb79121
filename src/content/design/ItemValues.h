#pragma once

#include "content/design/Values.h"

/// Looks up gear items, their statistics and gear sets, and loads item and relic icons.
class ItemValues : public Values {
public:
    static inline Ref<ItemValues> self;

    void Init() override { self = this; }

    std::optional<SQL::Items> Get(int id) const;
    std::optional<SQL::Items> Get(const std::string& name) const;
    /// The items of these rarities and those of these ids.
    std::vector<SQL::Items> GetItems(const std::vector<int>& tiers, const std::vector<int>& itemIDs) const;
    std::vector<SQL::ItemStat> GetStats(int itemId) const;
    std::vector<SQL::ItemStat> GetStats(const std::string& itemName) const;

    int GetGearsetTierCount(const SQL::Heroes& hero) const;
    /// The items of one gear tier, in slot order.
    std::vector<SQL::Items> GetGearset(const SQL::Heroes& hero, int tier) const;
    /// The enabled heroes who wear the item at any tier.
    std::vector<int> GetRelatedHeroIDs(int itemID) const;

    // What has no icon of its own gets the question mark.
    SpritePtr LoadIcon(int id) const;
    SpritePtr LoadIcon(const std::string& itemName) const;
    SpritePtr LoadRelicIcon(int id) const;

    SpritePtr GetRandomItemSpriteOfRarity(int rarityID) const;
};
