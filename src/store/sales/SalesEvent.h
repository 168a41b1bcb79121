#pragma once

#include "content/design/SQL.h"
#include "store/sales/ISalesEvent.h"

#include <limits>

class WebRequest;

namespace Quorvane::Sales {

/// The entries of an array of the player's sales data, by a numeric member; of two with one number the first counts.
OrderedMap<int, const Json*> EntriesBy(const Json& entries, std::string_view key);

/// One good of a sale, with its limits and the player's lifetime count.
class Item final : public IItem {
public:
    /// `purchasable` is the row that a good of that type stands for.
    Item(const SQL::StoreItems& row, const std::optional<SQL::Purchasables>& purchasable);

    int Id() const override { return mRow.Id; }
    int ItemTypeId() const override { return mRow.ItemTypeId; }
    int ResourceId() const override { return mRow.ResourceId; }
    int Total() const override { return mTotal; }
    const std::string& BundleId() const override { return mBundleId; }
    float Reduction() const override;
    bool Evaluate(int rulesetDaily, int rulesetTotal) const override;
    bool HasPurchased() const override { return mTotal > 0; }
    void IncrementTotal(int amount) override;

private:
    SQL::StoreItems mRow;
    std::string mBundleId;
    int mTotal = 0;
    int mMaxPurchases = std::numeric_limits<int>::max();
};

/// A window of dates, perhaps a personal offer window, the player's counters and a list of rules.
class Ruleset final : public IRuleset, public Tracked {
public:
    /// The empty ruleset, which belongs to no sale and always passes.
    Ruleset() = default;
    /// `entry` is the ruleset's part of the player's sales data, or the JSON null. Its totals are added to the goods'.
    Ruleset(ISalesEvent& salesEvent, const SQL::StoreRulesets& row, const Json& entry);

    const OrderedMap<int, ItemData>& GetItemData() const override { return mItemData; }
    int Id() const override { return mId; }
    bool Evaluate() override;
    void LoadRules() override;
    void IncrementDailyAndSaleCount(int itemTypeId, int itemId, int amount) override;
    bool HasPurchased() const override;
    std::optional<DateTime> StartDate() const override { return mStartDate; }
    std::optional<DateTime> EndDate() const override { return mEndDate; }
    std::optional<TimeSpan> GetTimeLeft() const override;

private:
    void ReadEntry(const Json& entry);
    bool IsWithinDates(DateTime now) const;
    bool IsWithinLimits() const;
    bool IsOfferOpen(DateTime now);
    void OnActivateRuleset(const WebRequest& request);

    std::optional<DateTime> mStartDate;
    std::optional<DateTime> mEndDate;
    bool mHasBrokenDate = false;
    std::optional<DateTime> mOfferedUntil;
    /// The minutes of the personal offer window; below 1 there is none.
    int mDuration = 0;
    std::vector<std::unique_ptr<IRule>> mRules;
    ISalesEvent* mSalesEvent = nullptr;
    OrderedMap<int, ItemData> mItemData;
    int mId = -1;
};

/// A sale of the design database. It qualifies under the first of its rulesets that passes.
class SalesEvent final : public ISalesEvent {
public:
    explicit SalesEvent(const SQL::StoreSales& row) : mID(row.Id) {}

    int Id() const override { return mID; }
    const std::vector<std::shared_ptr<IRuleset>>& Rulesets() const override { return mRulesets; }
    IRuleset& ValidatedRuleset() const override;
    bool EvaluateRulesets() override;
    bool AreItemsInPlatformStore() const override;
    bool ContainsItem(int itemTypeId, int resourceId) const override;
    bool EvaluateItem(int itemTypeId, int itemId, int rulesetDaily, int rulesetTotal) const override;
    bool HasPurchased() const override { return GetNumberOfSales() > 0; }
    int GetItemIdFromTypeIdAndResourceId(int itemTypeId, int resourceId) const override;
    float GetDiscount(int itemTypeId, int resourceId) const override;
    void LoadRulesets(const Json& entries) override;
    void LoadItems() override;
    const Items& GetItems() const override { return mItems; }
    IItem* GetItem(int itemTypeId, int resourceId) const override;
    IItem* GetFirstItem(int itemTypeId) const override;
    void IncrementRulesetDailyAndSaleCount(int rulesetId, int itemTypeId, int itemId, int amount) override;
    void IncrementTotalCount(int itemTypeId, int itemId, int amount) override;
    void Update(float /*deltaTime*/) override {}
    int GetNumberOfSales() const override;
    std::optional<DateTime> GetStartDate(int rulesetId) const override;
    std::optional<DateTime> GetEndDate(int rulesetId) const override;

private:
    std::vector<IItem*> ItemsOfType(int itemTypeId) const;
    IItem* FindItem(int itemTypeId, int itemId) const;
    IRuleset* FindRuleset(int rulesetId) const;

    int mID;
    Items mItems;
    std::shared_ptr<IRuleset> mValidatedRuleset;
    /// In the reverse of the table's order.
    std::vector<std::shared_ptr<IRuleset>> mRulesets;
};

} // namespace Quorvane::Sales
