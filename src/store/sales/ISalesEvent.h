#pragma once

#include "app/Prelude.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Sales {

/// The player's purchases of one store item under one ruleset.
struct ItemData {
    int mId = 0;
    int mRulesetDaily = 0;
    int mRulesetTotal = 0;
};

/// A chest or purchasable that a sale reduces.
class IItem {
public:
    virtual ~IItem() = default;

    virtual int Id() const = 0;
    virtual int ItemTypeId() const = 0;
    virtual int ResourceId() const = 0;
    /// Lifetime purchases.
    virtual int Total() const = 0;
    virtual const std::string& BundleId() const = 0;
    /// The part of the price taken off: 0.25 for 25 percent.
    virtual float Reduction() const = 0;
    /// Whether the good's limits allow one more purchase.
    virtual bool Evaluate(int rulesetDaily, int rulesetTotal) const = 0;
    virtual bool HasPurchased() const = 0;
    virtual void IncrementTotal(int amount) = 0;
};

/// One condition on the player.
class IRule {
public:
    virtual ~IRule() = default;

    virtual int Id() const = 0;
    virtual bool Evaluate() const = 0;
};

/// One way to qualify for a sale: a window of time, purchase limits and rules.
class IRuleset {
public:
    virtual ~IRuleset() = default;

    virtual const OrderedMap<int, ItemData>& GetItemData() const = 0;
    virtual int Id() const = 0;
    /// May ask the server to start the player's personal offer window.
    virtual bool Evaluate() = 0;
    virtual void LoadRules() = 0;
    virtual void IncrementDailyAndSaleCount(int itemTypeId, int itemId, int amount) = 0;
    virtual bool HasPurchased() const = 0;
    virtual std::optional<DateTime> StartDate() const = 0;
    virtual std::optional<DateTime> EndDate() const = 0;
    virtual std::optional<TimeSpan> GetTimeLeft() const = 0;
};

/// A sale. An item id is the id of a `store_items` row; a resource id is that of the chest or purchasable.
class ISalesEvent {
public:
    /// By item type, then by item id.
    using Items = OrderedMap<int, OrderedMap<int, std::shared_ptr<IItem>>>;

    virtual ~ISalesEvent() = default;

    virtual int Id() const = 0;
    virtual const std::vector<std::shared_ptr<IRuleset>>& Rulesets() const = 0;
    /// The ruleset under which the sale last qualified, or else an empty one with the id -1.
    virtual IRuleset& ValidatedRuleset() const = 0;
    virtual bool EvaluateRulesets() = 0;
    virtual bool AreItemsInPlatformStore() const = 0;
    virtual bool ContainsItem(int itemTypeId, int resourceId) const = 0;
    virtual bool EvaluateItem(int itemTypeId, int itemId, int rulesetDaily, int rulesetTotal) const = 0;
    virtual bool HasPurchased() const = 0;
    /// -1 when the sale has no such good.
    virtual int GetItemIdFromTypeIdAndResourceId(int itemTypeId, int resourceId) const = 0;
    virtual float GetDiscount(int itemTypeId, int resourceId) const = 0;
    /// `entries` is the sale's array of ruleset entries from the player's sales data, or null. Load the items first.
    virtual void LoadRulesets(const Json& entries) = 0;
    virtual void LoadItems() = 0;
    virtual const Items& GetItems() const = 0;
    virtual IItem* GetItem(int itemTypeId, int resourceId) const = 0;
    virtual IItem* GetFirstItem(int itemTypeId) const = 0;
    virtual void IncrementRulesetDailyAndSaleCount(int rulesetId, int itemTypeId, int itemId, int amount) = 0;
    virtual void IncrementTotalCount(int itemTypeId, int itemId, int amount) = 0;
    virtual void Update(float deltaTime) = 0;
    /// The largest lifetime total among the goods.
    virtual int GetNumberOfSales() const = 0;
    virtual std::optional<DateTime> GetStartDate(int rulesetId) const = 0;
    virtual std::optional<DateTime> GetEndDate(int rulesetId) const = 0;
};

using SalesEventPtr = std::shared_ptr<ISalesEvent>;

} // namespace Quorvane::Sales

using Quorvane::Sales::IItem;
using Quorvane::Sales::IRuleset;
using Quorvane::Sales::ISalesEvent;
using Quorvane::Sales::SalesEventPtr;
