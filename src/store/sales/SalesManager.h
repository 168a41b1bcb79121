#pragma once

#include "content/design/SQL.h"
#include "store/DesignDb.h"
#include "store/sales/ISalesEvent.h"

#include <map>

class UIPopup;

namespace Quorvane::Sales {

/// Builds one event for each enabled sale of the design database, and knows which of them the player qualifies for.
class SalesManager : public Tracked {
public:
    /// By sale id, in the order in which the events were built.
    using EventMap = OrderedMap<int, SalesEventPtr>;
    /// Seconds since 1970, by sale id and ruleset id.
    using OfferedUntils = std::map<int, std::map<int, double>>;

    static constexpr int HIGHEST_ROUND_AT_LEAST = 1;
    static constexpr int NUM_OF_LOGINS_AT_LEAST = 2;
    static constexpr int HERO_QUANTITY_AT_LEAST = 3;
    static constexpr int PLAYER_OWNS_HERO = 4;
    static constexpr int PLAYER_HAS_PURCHASED_SALE = 5;
    static constexpr int HIGHEST_ROUND_LESS_THAN = 6;
    static constexpr int NUM_OF_LOGINS_LESS_THAN = 7;
    static constexpr int PLAYER_DOES_NOT_OWN_HERO = 8;
    static constexpr int PLAYER_HAS_NOT_PURCHASED_SALE = 9;
    static constexpr int PLAYER_HAS_COMPLETED_LESSON = 10;
    static constexpr int PLAYER_HAS_COMPLETED_TEACHING_MOMENT = 11;
    static constexpr int PLAYER_HAS_NOT_COMPLETED_LESSON = 12;
    static constexpr int PLAYER_HAS_NOT_COMPLETED_TEACHING_MOMENT = 13;
    static constexpr int HERO_STAR_LEVELS_AT_LEAST = 14;
    /// The parameter is a remote currency, the tier parameter the amount that must have been earned in all.
    static constexpr int REMOTE_CURRENCY_TOTAL_AT_LEAST = 15;

    /// The sale of the first-time-buyer pack.
    static constexpr int kFirstTimeBuyerSale = 1;

    static inline Lazy<SalesManager> self;

    /// Starts reading the four sales tables on the operation queue.
    void Init(DesignDb connection);

    /// The server's purchase counters and offer windows; JSON null when there are none.
    const Json& JoPlayerSalesData() const;
    void SetJoPlayerSalesData(const Json& playerSalesData);

    /// Builds the events that are missing, or all of them if the server has sent newer counters, and qualifies them
    /// anew. While the tables are still being read, that is put off until they are complete.
    void LoadSales();
    /// The same, after replacing the held data if `playerSalesData` is not null. `onlyEnabled` has no effect.
    void LoadSales(const Json* playerSalesData, bool onlyEnabled);
    /// Drops the sales that no longer qualify; adds none.
    void ReEvaluateQualifiedSalesEvents();

    /// Both are null before the first LoadSales.
    const EventMap* SaleEvents() const { return mSalesEvents ? &*mSalesEvents : nullptr; }
    const EventMap* QualifiedSaleEvents() const { return mQualifiedSalesEvents ? &*mQualifiedSalesEvents : nullptr; }
    /// The sale with that id, if it qualifies.
    SalesEventPtr FindQualified(int saleId) const;
    /// The qualifying sales that are shown as offers: all but those that an occasion shows elsewhere.
    std::vector<int> OfferedSaleIds() const;
    /// How many OfferedSaleIds would list, without the list: the battle screen shows it on every frame.
    std::size_t OfferedSaleCount() const;
    /// The qualifying sale that takes most off the good; the earlier one of equals.
    SalesEventPtr FindBestSalesEventForItem(int itemTypeId, int resourceId) const;

    void IncrementSaleCount(const SalesEventPtr& salesEvent, int rulesetId, int itemTypeId, int itemId, int amount);
    bool PurchasedSale(int saleId) const;
    bool PurchasedSaleUserDataCheck(int /*saleId*/) const { return false; }
    int GetNumberOfSalesForSalesEvent(int saleId) const;
    std::optional<DateTime> GetStartDate(int saleId, int rulesetId) const;
    std::optional<DateTime> GetEndDate(int saleId, int rulesetId) const;

    /// The lists hold their rows in the reverse of the table's order. Each result is null when there is none.
    const std::vector<SQL::StoreRulesets>* GetRulesetsForSalesEvent(int saleId) const;
    const std::vector<SQL::StoreRules>* GetRulesForRuleset(int rulesetId) const;
    const std::vector<SQL::StoreItems>* GetItemsForSalesEvent(int saleId) const;
    const SQL::StoreItems* GetStoreItem(int itemId) const;

    const DesignDb& DesignDbConnection() const { return mDesignDbConnection; }
    OfferedUntils& TemporaryOfferedUntils() { return mTemporaryOfferedUntils; }
    const auto& DbSalesEvents() const { return mDbSalesEvents; }
    const auto& DbSalesEventKeys() const { return mDbSalesEventKeys; }
    const auto& DbRulesets() const { return mDbRulesets; }
    const auto& DbRules() const { return mDbRules; }
    const auto& SalesEventRulesets() const { return mDbSalesEventRulesets; }
    const auto& RulesetRules() const { return mDbRulesetRules; }
    const auto& StoreItems() const { return mStoreItems; }
    const auto& SalesEventStoreItems() const { return mSalesEventStoreItems; }

    /// The one sales popup on screen, or null.
    const std::shared_ptr<UIPopup>& GetSalesPopup() const { return mSalesPopup; }
    /// Destroys the popup held so far.
    void SetSalesPopup(std::shared_ptr<UIPopup> popup);
    void DestroySalesPopup() { SetSalesPopup(nullptr); }

private:
    template <class Row>
    void QueueQuery(const std::string& sql, void (SalesManager::*done)(const std::vector<Row>&));
    void OnSalesEventsRetrieved(const std::vector<SQL::StoreSales>& rows);
    void OnRulesetsRetrieved(const std::vector<SQL::StoreRulesets>& rows);
    void OnRulesRetrieved(const std::vector<SQL::StoreRules>& rows);
    void OnStoreItemsRetrieved(const std::vector<SQL::StoreItems>& rows);

    void BuildMissingEvents();
    void LoadQualifiedSalesEvents();
    SalesEventPtr FindBuilt(int saleId) const;

    std::shared_ptr<UIPopup> mSalesPopup;
    DesignDb mDesignDbConnection;
    std::optional<EventMap> mSalesEvents;
    std::optional<EventMap> mQualifiedSalesEvents;
    OrderedMap<int, SQL::StoreSales> mDbSalesEvents;
    std::vector<int> mDbSalesEventKeys;
    OrderedMap<int, SQL::StoreRulesets> mDbRulesets;
    OrderedMap<int, SQL::StoreRules> mDbRules;
    OrderedMap<int, std::vector<SQL::StoreRulesets>> mDbSalesEventRulesets;
    OrderedMap<int, std::vector<SQL::StoreRules>> mDbRulesetRules;
    OrderedMap<int, SQL::StoreItems> mStoreItems;
    OrderedMap<int, std::vector<SQL::StoreItems>> mSalesEventStoreItems;
    OfferedUntils mTemporaryOfferedUntils;
    std::shared_ptr<const Json> mJoPlayerSalesData;
    /// The data from which the events were built.
    std::shared_ptr<const Json> mBuiltFrom;
    bool mIsReadingTables = false;
    bool mLoadSalesWaits = false;
};

} // namespace Quorvane::Sales

using Quorvane::Sales::SalesManager;
