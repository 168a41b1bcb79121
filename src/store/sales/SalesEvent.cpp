/*
 * Builds a sale's goods and rulesets from design rows and the player's sales data, then decides
 * whether the sale qualifies now. LoadItems comes first, because each Ruleset reports its purchase
 * totals back to the sale's goods while LoadRulesets constructs it. EvaluateRulesets asks the
 * rulesets in turn; each checks dates, limits, rules and perhaps a personal offer window, and for
 * the limits goes back through the sale to Item. Lifetime totals live in the goods, daily and sale
 * counts in the rulesets.
 */
#include "store/sales/SalesEvent.h"

#include "engine/core/Json.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "store/Price.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/Turnover.h"
#include "store/occasions/LocalCurrencyManager.h"
#include "store/sales/Rule.h"
#include "store/sales/SalesManager.h"

namespace Quorvane::Sales {
namespace {

bool HasNumber(const Json& entry, std::string_view key)
{
    return json::Member(entry, key).is_number();
}

/// The counts come from the server, so a sum stops at the end of the range.
void Add(int& count, int amount)
{
    count = ToInt(static_cast<double>(count) + amount);
}

/// A limit of 0 is no limit.
bool Reached(int count, int limit)
{
    return limit != 0 && count >= limit;
}

/// An item that the design database does not know counts as a chest.
int TypeOfStoreItem(int itemId)
{
    const SQL::StoreItems* row = SalesManager::self->GetStoreItem(itemId);
    return row ? row->ItemTypeId : Store::ITEM_TYPE_CHESTS;
}

} // namespace

// The map points into entries, so that JSON must outlive it and stay unchanged.
OrderedMap<int, const Json*> EntriesBy(const Json& entries, std::string_view key)
{
    OrderedMap<int, const Json*> byNumber;
    if (!entries.is_array())
        return byNumber;
    for (const Json& entry : entries) {
        if (HasNumber(entry, key))
            byNumber.try_emplace(json::Int(entry, key), &entry);
    }
    return byNumber;
}

Item::Item(const SQL::StoreItems& row, const std::optional<SQL::Purchasables>& purchasable)
    : mRow(row), mBundleId(purchasable ? purchasable->BundleID() : "")
{
    if (purchasable && purchasable->LimitedStock == 1)
        mMaxPurchases = purchasable->MaxPurchases;
}

float Item::Reduction() const
{
    return ReductionFraction(mRow.Reduction);
}

// The counts are purchases already made. With a lifetime limit of 5 and a stock of 3, a total of 2
// still allows one more and a total of 3 does not; without limited stock mMaxPurchases is the
// largest int and the 5 decides.
bool Item::Evaluate(int rulesetDaily, int rulesetTotal) const
{
    // The stock counts only for goods that have a lifetime limit.
    if (mRow.MaxLifetime != 0 && mTotal >= std::min(mRow.MaxLifetime, mMaxPurchases))
        return false;
    return !Reached(rulesetTotal, mRow.MaxSale) && !Reached(rulesetDaily, mRow.MaxDaily);
}

void Item::IncrementTotal(int amount)
{
    Add(mTotal, amount);
}

// mHasBrokenDate reads both dates, so the members must stay declared in this order. A date that is
// absent leaves that side open, while one that is present but unreadable marks the ruleset as
// broken and IsWithinDates refuses it.
Ruleset::Ruleset(ISalesEvent& salesEvent, const SQL::StoreRulesets& row, const Json& entry)
    : mStartDate(AtTurnover(DateTime::ParseDate(row.StartsAt.value_or("")))),
      mEndDate(AtTurnover(DateTime::ParseDate(row.EndsAt.value_or("")))),
      mHasBrokenDate((row.StartsAt && !mStartDate) || (row.EndsAt && !mEndDate)), mDuration(row.Duration),
      mSalesEvent(&salesEvent), mId(row.Id)
{
    ReadEntry(entry);
}

void Ruleset::ReadEntry(const Json& entry)
{
    for (const Json& item : json::Array(json::Member(entry, "items"), "data")) {
        if (!HasNumber(item, "id") || !HasNumber(item, "day") || !HasNumber(item, "total"))
            continue;
        const ItemData counter{json::Int(item, "id"), json::Int(item, "day"), json::Int(item, "total")};
        // Only the first entry for an item counts, in the counter and in the lifetime total.
        // Totals from different rulesets add up: 2 under one and 1 under another make 3 for the
        // good.
        if (mItemData.try_emplace(counter.mId, counter).second)
            mSalesEvent->IncrementTotalCount(TypeOfStoreItem(counter.mId), counter.mId, counter.mRulesetTotal);
    }
    if (HasNumber(entry, "offered_until"))
        mOfferedUntil = DateTime::FromUnixSeconds(json::Double(entry, "offered_until"));
}

void Ruleset::LoadRules()
{
    mRules.clear();
    if (const auto* rows = SalesManager::self->GetRulesForRuleset(mId)) {
        for (const SQL::StoreRules& row : *rows)
            mRules.push_back(std::make_unique<Rule>(row));
    }
}

bool Ruleset::Evaluate()
{
    const DateTime now = Time::UtcNow();
    // IsOfferOpen stands last since it can start the player's window on the server; it is asked
    // only when dates, limits and rules have passed.
    return IsWithinDates(now) && IsWithinLimits() &&
           std::ranges::all_of(mRules, [](const auto& rule) { return rule->Evaluate(); }) &&
           (mDuration < 1 || IsOfferOpen(now));
}

bool Ruleset::IsWithinDates(DateTime now) const
{
    return !mHasBrokenDate && now >= mStartDate.value_or(now) && now <= mEndDate.value_or(now);
}

// Tests only goods that have a counter here, so with none it passes. One good at its limit, or one
// that the sale lacks, fails the whole ruleset.
bool Ruleset::IsWithinLimits() const
{
    return std::all_of(mItemData.begin(), mItemData.end(), [this](const auto& entry) {
        const ItemData& counter = entry.second;
        return mSalesEvent->EvaluateItem(TypeOfStoreItem(counter.mId), counter.mId, counter.mRulesetDaily,
                                         counter.mRulesetTotal);
    });
}

bool Ruleset::IsOfferOpen(DateTime now)
{
    // LoadRulesets builds new rulesets, which lose an end set by OnActivateRuleset; SalesManager
    // keeps it by sale and ruleset id, and it is picked up again here.
    if (!mOfferedUntil) {
        const auto* ofSale = FindValue(SalesManager::self->TemporaryOfferedUntils(), mSalesEvent->Id());
        if (const double* seconds = ofSale ? FindValue(*ofSale, mId) : nullptr)
            mOfferedUntil = DateTime::FromUnixSeconds(*seconds);
    }
    if (mOfferedUntil)
        return now <= *mOfferedUntil;
    WebAPI::self->ActivateRuleset(Guard(this, &Ruleset::OnActivateRuleset), mId);
    return true;
}

void Ruleset::OnActivateRuleset(const WebRequest& request)
{
    if (!request.IsOK())
        return;
    // The window starts when the answer arrives: with a duration of 30 it closes 30 minutes later.
    // After a failed request the end stays empty, so the next evaluation asks again.
    mOfferedUntil = Time::UtcNow().AddMinutes(mDuration);
    const double seconds = (*mOfferedUntil - DateTime::FromUnixSeconds(0)).TotalSeconds();
    SalesManager::self->TemporaryOfferedUntils()[mSalesEvent->Id()].try_emplace(mId, seconds);
}

void Ruleset::IncrementDailyAndSaleCount(int /*itemTypeId*/, int itemId, int amount)
{
    // A first purchase creates the counter with zeros. The lifetime total is not raised here; that
    // takes IncrementTotalCount.
    ItemData& counter = mItemData[itemId];
    counter.mId = itemId;
    Add(counter.mRulesetDaily, amount);
    Add(counter.mRulesetTotal, amount);
}

bool Ruleset::HasPurchased() const
{
    return std::any_of(mItemData.begin(), mItemData.end(),
                       [](const auto& entry) { return entry.second.mRulesetTotal > 0; });
}

std::optional<TimeSpan> Ruleset::GetTimeLeft() const
{
    const DateTime now = Time::UtcNow();
    // A personal window takes precedence over the dates, and its time left turns negative once it
    // is over; the dates give a time only strictly between start and end.
    if (mDuration >= 1)
        return mOfferedUntil ? std::optional(*mOfferedUntil - now) : std::nullopt;
    if (mStartDate && mEndDate && now > *mStartDate && now < *mEndDate)
        return *mEndDate - now;
    return std::nullopt;
}

void SalesEvent::LoadItems()
{
    // New goods start with a total of 0. LoadRulesets adds the totals to whatever goods are
    // present, so run LoadItems before each call of it, or purchases count twice.
    mItems.clear();
    for (const auto& row : SalesManager::self->DesignDbConnection().Where<SQL::StoreItems>("sale_id", mID)) {
        const auto purchasable = row.ItemTypeId == Store::ITEM_TYPE_PURCHASABLES
                                     ? Store::self->GetPurchasable(row.ResourceId)
                                     : std::nullopt;
        mItems[row.ItemTypeId].try_emplace(row.Id, std::make_shared<Item>(row, purchasable));
    }
}

void SalesEvent::LoadRulesets(const Json& entries)
{
    mRulesets.clear();
    const auto* rows = SalesManager::self->GetRulesetsForSalesEvent(mID);
    if (!rows)
        return;
    auto entryOf = EntriesBy(entries, "id");
    entryOf.erase(0);
    const Json none;
    for (const SQL::StoreRulesets& row : *rows) {
        const Json* entry = entryOf[row.Id];
        mRulesets.push_back(std::make_shared<Ruleset>(*this, row, entry ? *entry : none));
        mRulesets.back()->LoadRules();
    }
}

IRuleset& SalesEvent::ValidatedRuleset() const
{
    // One empty ruleset serves all sales, so counts added to it would show up in each of them.
    static Ruleset mNullRuleset;
    return mValidatedRuleset ? *mValidatedRuleset : mNullRuleset;
}

bool SalesEvent::EvaluateRulesets()
{
    // Searches from the back and stops at the first match: of A, B and C, when C fails and B
    // passes, A is not evaluated and starts no offer.
    const auto passing = std::find_if(mRulesets.rbegin(), mRulesets.rend(), [this](const auto& ruleset) {
        return ruleset->Evaluate() && LocalCurrencyManager::self->HasEnoughLocalCurrencyFor(mID);
    });
    mValidatedRuleset = passing == mRulesets.rend() ? nullptr : *passing;
    return mValidatedRuleset != nullptr;
}

bool SalesEvent::AreItemsInPlatformStore() const
{
    const platform::ProductCollection* products = PurchasingManager::self->Products();
    return products && std::ranges::all_of(ItemsOfType(Store::ITEM_TYPE_PURCHASABLES),
                                           [&](const IItem* item) { return products->WithID(item->BundleId()); });
}

std::vector<IItem*> SalesEvent::ItemsOfType(int itemTypeId) const
{
    std::vector<IItem*> goods;
    if (const auto* ofType = FindValue(mItems, itemTypeId)) {
        for (const auto& [id, item] : *ofType)
            goods.push_back(item.get());
    }
    return goods;
}

// Takes the store item's own id, where GetItem takes the resource's: a row 40 that sells chest 7
// is found by 40 here and by 7 there.
IItem* SalesEvent::FindItem(int itemTypeId, int itemId) const
{
    const auto* ofType = FindValue(mItems, itemTypeId);
    const auto* item = ofType ? FindValue(*ofType, itemId) : nullptr;
    return item ? item->get() : nullptr;
}

IItem* SalesEvent::GetItem(int itemTypeId, int resourceId) const
{
    const std::vector<IItem*> goods = ItemsOfType(itemTypeId);
    const auto found = std::ranges::find(goods, resourceId, &IItem::ResourceId);
    return found == goods.end() ? nullptr : *found;
}

IItem* SalesEvent::GetFirstItem(int itemTypeId) const
{
    const std::vector<IItem*> goods = ItemsOfType(itemTypeId);
    return goods.empty() ? nullptr : goods.front();
}

bool SalesEvent::ContainsItem(int itemTypeId, int resourceId) const
{
    return GetItem(itemTypeId, resourceId) != nullptr;
}

int SalesEvent::GetItemIdFromTypeIdAndResourceId(int itemTypeId, int resourceId) const
{
    const IItem* item = GetItem(itemTypeId, resourceId);
    return item ? item->Id() : -1;
}

float SalesEvent::GetDiscount(int itemTypeId, int resourceId) const
{
    const IItem* item = GetItem(itemTypeId, resourceId);
    return item ? item->Reduction() : 0;
}

bool SalesEvent::EvaluateItem(int itemTypeId, int itemId, int rulesetDaily, int rulesetTotal) const
{
    const IItem* item = FindItem(itemTypeId, itemId);
    return item && item->Evaluate(rulesetDaily, rulesetTotal);
}

void SalesEvent::IncrementRulesetDailyAndSaleCount(int rulesetId, int itemTypeId, int itemId, int amount)
{
    if (IRuleset* ruleset = FindRuleset(rulesetId))
        ruleset->IncrementDailyAndSaleCount(itemTypeId, itemId, amount);
}

void SalesEvent::IncrementTotalCount(int itemTypeId, int itemId, int amount)
{
    if (IItem* item = FindItem(itemTypeId, itemId))
        item->IncrementTotal(amount);
}

int SalesEvent::GetNumberOfSales() const
{
    // The largest total, not the sum: 2 and 5 give 5. It is above 0 as soon as one good was
    // bought, which HasPurchased relies on.
    int most = 0;
    for (const auto& [type, goods] : mItems) {
        for (const auto& [id, item] : goods)
            most = std::max(most, item->Total());
    }
    return most;
}

IRuleset* SalesEvent::FindRuleset(int rulesetId) const
{
    const auto found = std::ranges::find(mRulesets, rulesetId, &IRuleset::Id);
    return found == mRulesets.end() ? nullptr : found->get();
}

std::optional<DateTime> SalesEvent::GetStartDate(int rulesetId) const
{
    // An unknown ruleset and one without a start date both give nothing.
    const IRuleset* ruleset = FindRuleset(rulesetId);
    return ruleset ? ruleset->StartDate() : std::nullopt;
}

std::optional<DateTime> SalesEvent::GetEndDate(int rulesetId) const
{
    const IRuleset* ruleset = FindRuleset(rulesetId);
    return ruleset ? ruleset->EndDate() : std::nullopt;
}

} // namespace Quorvane::Sales
