#pragma once

#include "app/Prelude.h"

#include "content/design/SQL.h"
#include "profile/RewardSource.h"

#include <optional>
#include <string>
#include <vector>

class Player;
class RosterHero;

/// What a player owns besides heroes and currencies: gear fragments by item, and relics by the boss that drops them.
class Inventory : public Tracked {
public:
    /// The fragments held of one item. An item that the design lacks keeps its count, and has no name or rarity.
    class GearFragment {
    public:
        explicit GearFragment(int id);

        bool HasItem() const { return mItem.has_value(); }
        int Id() const { return mId; }
        std::string Name() const { return mItem ? mItem->Name : std::string(); }
        /// The fragments that one item takes.
        int Pieces() const { return mItem ? mItem->Pieces : 0; }
        int Rarity() const { return mItem ? mItem->RarityId : 0; }
        int Count() const { return mCount; }
        void SetCount(int count) { mCount = count; }
        void TakeFragments();

    private:
        int mId;
        std::optional<SQL::Items> mItem;
        int mCount = 0;
    };

    explicit Inventory(Player& player);

    static bool IsValidData(const Json& userData);
    /// Replaces everything by the fragments and relics of the login data. False, with nothing changed, when mistyped.
    bool SetData(const Json& userData);
    /// Applies the "fragments" and "relics" of a reward object; with `showUI`, each fragment grant gets a popup.
    bool SetRewardData(const Json& reward, bool showUI, RewardSource source, const std::string& chestID);

    /// Null when none is held. Good until the fragments next change.
    const GearFragment* GetGearFragment(int id) const;
    void AddGearFragments(int id, int amount);
    const OrderedMap<int, GearFragment>& GearFragments() const { return mGearFragments; }
    /// The fragments of known items, rarest first.
    std::vector<GearFragment> GearFragmentsSortedByRarity() const;
    const OrderedMap<int, int>& Relics() const { return mRelics; }

    /// Builds a slot of the hero's current gearset from its fragments, once the server has agreed.
    void BuyGear(RosterHero* hero, int index);

private:
    GearFragment& _Record(int id);

    Player& mPlayer;
    OrderedMap<int, GearFragment> mGearFragments;
    OrderedMap<int, int> mRelics;
};
