/*
 * Reads the sales tables of the design database and keeps two maps of sale events: those built,
 * and the subset that qualifies. Init starts a chain of four queued queries, each callback filing
 * its rows and queueing the next. LoadSales builds events from the database and the player data,
 * then fills the qualified map; called during the chain, it leaves a flag that makes the last
 * callback call it again. Offers and discount lookups read the qualified map, while counters and
 * dates use the built one, so they also answer for sales that do not qualify.
 */
#include "store/sales/SalesManager.h"

#include "app/OperationsManager.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "engine/core/Reversed.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesEvent.h"
#include "ui/UIPopup.h"

namespace Quorvane::Sales {
namespace {

constexpr const char* kSelectSalesEvents = "SELECT * FROM store_sales WHERE store_sales.enabled = 1";

/// Holds the rows by id, from the last to the first.
template <class Row>
OrderedMap<int, Row> ByIdReversed(const std::vector<Row>& rows)
{
    // try_emplace keeps the row met first in the reversed walk, so of two rows with one id the
    // later in the table wins. Rows 1, 2, 3 are held as 3, 2, 1.
    OrderedMap<int, Row> byId;
    for (const Row& row : Reversed(rows))
        byId.try_emplace(row.Id, row);
    return byId;
}

template <class Row>
OrderedMap<int, std::vector<Row>> GroupedBy(const OrderedMap<int, Row>& rows, int Row::*owner)
{
    OrderedMap<int, std::vector<Row>> groups;
    for (const auto& [id, row] : rows)
        groups[row.*owner].push_back(row);
    return groups;
}

OrderedMap<int, const Json*> LoadUserSalesData(const Json& playerSalesData)
{
    return EntriesBy(json::Member(playerSalesData, "data"), "sale_id");
}

Json LoadUserRulesetData(const Json* saleEntry)
{
    return saleEntry ? json::Array(json::Member(*saleEntry, "rulesets"), "data") : Json();
}

bool Qualifies(ISalesEvent& sale)
{
    return sale.AreItemsInPlatformStore() && sale.EvaluateRulesets();
}

SalesEventPtr Find(const std::optional<SalesManager::EventMap>& events, int saleId)
{
    const SalesEventPtr* found = events ? FindValue(*events, saleId) : nullptr;
    return found ? *found : nullptr;
}

} // namespace

void SalesManager::Init(DesignDb connection)
{
    mDesignDbConnection = std::move(connection);
    // Set before the first query is queued, so that a LoadSales from here on waits for the chain.
    mIsReadingTables = true;
    QueueQuery(kSelectSalesEvents, &SalesManager::OnSalesEventsRetrieved);
}

template <class Row>
void SalesManager::QueueQuery(const std::string& sql, void (SalesManager::*done)(const std::vector<Row>&))
{
    OperationsManager::self->Enqueue<SQLiteOperation<Row>>(
        sql, Guard(this, [this, done](const std::vector<Row>& rows, const auto& /*args*/) { (this->*done)(rows); }));
}

void SalesManager::OnSalesEventsRetrieved(const std::vector<SQL::StoreSales>& rows)
{
    mDbSalesEvents = ByIdReversed(rows);
    mDbSalesEventKeys = KeysOf(mDbSalesEvents);
    QueueQuery(DesignDb::SelectAll<SQL::StoreRulesets>(), &SalesManager::OnRulesetsRetrieved);
}

void SalesManager::OnRulesetsRetrieved(const std::vector<SQL::StoreRulesets>& rows)
{
    mDbRulesets = ByIdReversed(rows);
    auto ofSale = GroupedBy(mDbRulesets, &SQL::StoreRulesets::SaleId);
    mDbSalesEventRulesets.clear();
    // Walks the enabled sales rather than the groups: a sale without rulesets gets an empty list,
    // and rulesets of other sales are left out here though mDbRulesets keeps them. The ids are
    // unique, so each group is moved from once.
    for (const int saleId : mDbSalesEventKeys)
        mDbSalesEventRulesets[saleId] = std::move(ofSale[saleId]);
    QueueQuery(DesignDb::SelectAll<SQL::StoreRules>(), &SalesManager::OnRulesRetrieved);
}

void SalesManager::OnRulesRetrieved(const std::vector<SQL::StoreRules>& rows)
{
    mDbRules = ByIdReversed(rows);
    mDbRulesetRules = GroupedBy(mDbRules, &SQL::StoreRules::RulesetId);
    QueueQuery(DesignDb::SelectAll<SQL::StoreItems>(), &SalesManager::OnStoreItemsRetrieved);
}

void SalesManager::OnStoreItemsRetrieved(const std::vector<SQL::StoreItems>& rows)
{
    mStoreItems = ByIdReversed(rows);
    mSalesEventStoreItems = GroupedBy(mStoreItems, &SQL::StoreItems::SaleId);
    // Cleared before LoadSales runs, which would otherwise put itself off again with no callback
    // left to resume it. The exchange resets the request, so it is served once.
    mIsReadingTables = false;
    if (std::exchange(mLoadSalesWaits, false))
        LoadSales();
}

const Json& SalesManager::JoPlayerSalesData() const
{
    static const Json kNone;
    return mJoPlayerSalesData ? *mJoPlayerSalesData : kNone;
}

void SalesManager::SetJoPlayerSalesData(const Json& playerSalesData)
{
    // A new object even for equal contents: LoadSales compares pointers, so after each call here
    // it rebuilds the events.
    mJoPlayerSalesData = std::make_shared<const Json>(playerSalesData);
}

void SalesManager::LoadSales(const Json* playerSalesData, bool /*onlyEnabled*/)
{
    if (playerSalesData)
        SetJoPlayerSalesData(*playerSalesData);
    LoadSales();
}

void SalesManager::LoadSales()
{
    // mBuiltFrom shares ownership of the data it points to, so that address cannot be reused and a
    // differing pointer reliably means data set since. With unchanged data the events stay, along
    // with the counts that IncrementSaleCount has added.
    if (!mSalesEvents || mBuiltFrom != mJoPlayerSalesData)
        mSalesEvents.emplace();
    mBuiltFrom = mJoPlayerSalesData;
    // Emptied before the early return, so while the tables are being read the qualified map exists
    // but lists nothing.
    mQualifiedSalesEvents.emplace();

    // A quick login can overtake the queries, which wait their turn on the operation queue.
    mLoadSalesWaits = mIsReadingTables;
    if (!mDesignDbConnection || mIsReadingTables)
        return;
    BuildMissingEvents();
    LoadQualifiedSalesEvents();
}

void SalesManager::BuildMissingEvents()
{
    auto entryOf = LoadUserSalesData(JoPlayerSalesData());
    for (const auto& row : mDesignDbConnection.Query<SQL::StoreSales>(kSelectSalesEvents)) {
        if (mSalesEvents->contains(row.Id))
            continue;
        auto sale = std::make_shared<SalesEvent>(row);
        sale->LoadItems();
        sale->LoadRulesets(LoadUserRulesetData(entryOf[row.Id]));
        mSalesEvents->emplace(row.Id, std::move(sale));
    }
}

void SalesManager::LoadQualifiedSalesEvents()
{
    for (const auto& [id, sale] : *mSalesEvents) {
        if (Qualifies(*sale))
            mQualifiedSalesEvents->emplace(id, sale);
    }
}

void SalesManager::ReEvaluateQualifiedSalesEvents()
{
    if (!mQualifiedSalesEvents)
        return;
    // Walks a copy of the ids, since erasing from the map while iterating over it would disturb
    // the walk. A dropped sale stays in mSalesEvents, so a later LoadSales can qualify it again
    // without building it.
    const std::vector<int> ids = KeysOf(*mQualifiedSalesEvents);
    for (int id : Reversed(ids)) {
        if (!Qualifies(*FindQualified(id)))
            mQualifiedSalesEvents->erase(id);
    }
}

SalesEventPtr SalesManager::FindBuilt(int saleId) const
{
    return Find(mSalesEvents, saleId);
}

SalesEventPtr SalesManager::FindQualified(int saleId) const
{
    return Find(mQualifiedSalesEvents, saleId);
}

namespace {

bool IsShownElsewhere(int saleId)
{
    const auto placement = OccasionsManager::self->GetSaleDisplayPlacement(saleId);
    return placement != OccasionSale::DisplayIn::None && placement != OccasionSale::DisplayIn::SalesTab;
}

} // namespace

std::vector<int> SalesManager::OfferedSaleIds() const
{
    std::vector<int> ids = mQualifiedSalesEvents ? KeysOf(*mQualifiedSalesEvents) : std::vector<int>();
    std::erase_if(ids, IsShownElsewhere);
    return ids;
}

std::size_t SalesManager::OfferedSaleCount() const
{
    if (!mQualifiedSalesEvents)
        return 0;
    return std::ranges::count_if(*mQualifiedSalesEvents,
                                 [](const auto& sale) { return !IsShownElsewhere(sale.first); });
}

SalesEventPtr SalesManager::FindBestSalesEventForItem(int itemTypeId, int resourceId) const
{
    SalesEventPtr best;
    if (!mQualifiedSalesEvents)
        return best;
    for (const auto& [id, sale] : *mQualifiedSalesEvents) {
        // The strict comparison keeps the earlier of equals: discounts of 20, 30 and 30 give the
        // second sale. GetDiscount is asked only of sales that contain the item.
        if (sale->ContainsItem(itemTypeId, resourceId) &&
            (!best || sale->GetDiscount(itemTypeId, resourceId) > best->GetDiscount(itemTypeId, resourceId)))
            best = sale;
    }
    return best;
}

void SalesManager::IncrementSaleCount(const SalesEventPtr& salesEvent, int rulesetId, int itemTypeId, int itemId,
                                      int amount)
{
    // Goes by id, because the caller may hold an event from before a rebuild; the counts must
    // reach the one that the lookups below read.
    if (const SalesEventPtr built = salesEvent ? FindBuilt(salesEvent->Id()) : nullptr) {
        built->IncrementRulesetDailyAndSaleCount(rulesetId, itemTypeId, itemId, amount);
        built->IncrementTotalCount(itemTypeId, itemId, amount);
    }
}

bool SalesManager::PurchasedSale(int saleId) const
{
    return GetNumberOfSalesForSalesEvent(saleId) > 0;
}

int SalesManager::GetNumberOfSalesForSalesEvent(int saleId) const
{
    const SalesEventPtr sale = FindBuilt(saleId);
    return sale ? sale->GetNumberOfSales() : 0;
}

std::optional<DateTime> SalesManager::GetStartDate(int saleId, int rulesetId) const
{
    const SalesEventPtr sale = FindBuilt(saleId);
    return sale ? sale->GetStartDate(rulesetId) : std::nullopt;
}

std::optional<DateTime> SalesManager::GetEndDate(int saleId, int rulesetId) const
{
    const SalesEventPtr sale = FindBuilt(saleId);
    return sale ? sale->GetEndDate(rulesetId) : std::nullopt;
}

const std::vector<SQL::StoreRulesets>* SalesManager::GetRulesetsForSalesEvent(int saleId) const
{
    return FindValue(mDbSalesEventRulesets, saleId);
}

const std::vector<SQL::StoreRules>* SalesManager::GetRulesForRuleset(int rulesetId) const
{
    return FindValue(mDbRulesetRules, rulesetId);
}

const std::vector<SQL::StoreItems>* SalesManager::GetItemsForSalesEvent(int saleId) const
{
    return FindValue(mSalesEventStoreItems, saleId);
}

const SQL::StoreItems* SalesManager::GetStoreItem(int itemId) const
{
    return FindValue(mStoreItems, itemId);
}

void SalesManager::SetSalesPopup(std::shared_ptr<UIPopup> popup)
{
    // The new popup is in place before the old one is destroyed, so code reached from Destruct
    // already sees the new one.
    if (const auto previous = std::exchange(mSalesPopup, std::move(popup)))
        previous->Destruct();
}

} // namespace Quorvane::Sales
