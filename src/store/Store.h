#pragma once

#include "content/design/SQL.h"
#include "store/DesignDb.h"
#include "store/sales/ISalesEvent.h"

class WebRequest;

namespace Quorvane::Sales {

/// What the store tells of a purchase that it has applied.
struct PurchaseDetails {
    /// The server's reward object, or null. It lasts only as long as the event is being raised.
    const Json* responseData = nullptr;
    float discount = 0;
    SalesEventPtr salesEvent = nullptr;
    int rulesetId = -1;
    int itemTypeId = -1;
    int itemId = -1;
    int amount = 0;
};

/// The store's catalogue, and the buying of chests with the game's own currencies.
class Store : public Tracked {
public:
    using OnChestPurchased = Event<const SQL::Chests&, const PurchaseDetails&>;
    using OnBulkChestPurchased = Event<const SQL::BulkChests&, const PurchaseDetails&>;
    using OnPurchasablePurchased = Event<const SQL::Purchasables&, const Json*>;

    static constexpr int ITEM_TYPE_CHESTS = 1;
    static constexpr int ITEM_TYPE_PURCHASABLES = 2;

    static constexpr int REWARD_TYPE_HERO_FRAGMENTS = 1;
    static constexpr int REWARD_TYPE_ITEM_FRAGMENTS = 2;
    static constexpr int REWARD_TYPE_GOLD = 3;
    static constexpr int REWARD_TYPE_TICKETS = 4;
    static constexpr int REWARD_TYPE_LADDER_POINTS = 5;
    static constexpr int REWARD_TYPE_HOST_BONUS = 6;
    static constexpr int REWARD_TYPE_GEMS = 7;
    static constexpr int REWARD_TYPE_HERO_FRAGMENTS_BASE_STAR_LEVEL = 8;
    static constexpr int REWARD_TYPE_ITEM_FRAGMENTS_RARITY = 9;
    static constexpr int REWARD_TYPE_POWERUPS = 10;
    static constexpr int REWARD_TYPE_ACCOUNT_FEATURE = 11;
    static constexpr int REWARD_TYPE_BOSS_RELICS = 12;
    static constexpr int REWARD_TYPE_HERO_FRAGMENTS_ALL_STAR_LEVELS = 13;

    static inline Lazy<Store> self;

    OnChestPurchased ChestPurchased;
    OnBulkChestPurchased BulkChestPurchased;
    OnPurchasablePurchased PurchasablePurchased;

    /// Reads the catalogue, anew if it has been read before.
    void Init(DesignDb connection);
    void Update(float /*deltaTime*/) {}

    const auto& Chests() const { return mChests; }
    const auto& ChestKeys() const { return mChestKeys; }
    /// By the id of the chest that they multiply.
    const auto& BulkChests() const { return mBulkChests; }
    const auto& BulkChestKeys() const { return mBulkChestKeys; }
    const auto& Purchasables() const { return mPurchasables; }
    const auto& PurchasableKeys() const { return mPurchasableKeys; }
    const auto& PurchasablesByType() const { return mPurchasablesByType; }

    // Each of these asks the design database.
    std::vector<SQL::Chests> GetChests() const;
    std::vector<SQL::Chests> GetChest(int chest_id) const;
    std::vector<SQL::ChestRewards> GetChestRewards(int chest_id) const;
    std::vector<SQL::BulkChests> GetBulkChests() const;
    std::vector<SQL::BulkChests> GetBulkChest(int bulk_chest_id) const;
    std::vector<SQL::BulkChestRewards> GetBulkChestRewards(int bulk_chest_id) const;
    /// All of them for the type -1.
    std::vector<SQL::Purchasables> GetPurchasables(int type) const;
    std::optional<SQL::Purchasables> GetPurchasables(const std::string& productID) const;
    /// The type plays no part in the search.
    std::optional<SQL::Purchasables> GetPurchasable(int id, int type = ITEM_TYPE_PURCHASABLES) const;
    std::vector<SQL::PurchasableSteps> GetPurchasableSteps(int purchasable_id) const;
    std::vector<SQL::PurchasableStepRewards> GetPurchasableStepRewards(int step_id) const;
    std::vector<SQL::PurchasableDiscounts> GetPurchasableDiscounts(int purchasable_id) const;
    std::vector<SQL::PurchasableDailyRewards> GetPurchasableDailyRewards(int purchasable_id) const;
    std::vector<SQL::StoreItems> GetStoreItems(int itemId) const;

    /// Success is told through ChestPurchased, failure through an error popup. The sale may be null.
    void PurchaseChest(int chest_id, SalesEventPtr salesEvent);
    void PurchaseBulkChest(int chest_id, int bulk_chest_id, SalesEventPtr salesEvent, int rulesetId, int itemTypeId,
                           int itemId);
    /// Purchasables cost real money; see PurchasingManager.
    void PurchasePurchasable(int /*purchasable_id*/) {}

private:
    void LoadChests();
    void LoadBulkChests();
    void LoadPurchasables();

    void HandleWeb_OnChestPurchased(const WebRequest& request, const SQL::Chests& chest, const SalesEventPtr& sale);
    void HandleWeb_OnBulkChestPurchased(const WebRequest& request, const SQL::BulkChests& bulk, PurchaseDetails sale);
    void OnFakeFreeChest(const WebRequest& request, const SQL::Chests& chest);
    void OnFakeGoldChest(const WebRequest& request, const SQL::Chests& chest);

    DesignDb mDesignDbConnection;
    OrderedMap<int, SQL::Chests> mChests;
    std::vector<int> mChestKeys;
    OrderedMap<int, SQL::BulkChests> mBulkChests;
    std::vector<int> mBulkChestKeys;
    OrderedMap<int, SQL::Purchasables> mPurchasables;
    std::vector<int> mPurchasableKeys;
    OrderedMap<int, OrderedMap<int, SQL::Purchasables>> mPurchasablesByType;
};

} // namespace Quorvane::Sales

using Quorvane::Sales::Store;
