/*
 * Keeps the design database's catalogue in memory and buys chests through the web API. Init fills
 * the maps, while the Get methods query the database anew at each call. A purchase sends a
 * request, and its handler applies the answer to the account, the metrics and the sale before
 * raising an event. While a teaching moment stages a chest, PurchaseChest completes that moment
 * instead of buying. Failed requests show a popup and raise no event.
 */
#include "store/Store.h"

#include "app/Game.h"
#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "platform/ApplicationId.h"
#include "profile/UserData.h"
#include "store/Price.h"
#include "store/sales/SalesManager.h"
#include "ui/PopupOperations.h"

namespace Quorvane::Sales {
namespace {

constexpr int kGemCurrency = 1;
constexpr int kChestsAchievement = 7;
constexpr int kFreeChestMoment = 1;
constexpr int kGoldChestMoment = 2;

// Maps rows by one of their int members, in the order of the rows. Where two rows share a key the
// first one stays: of two bulk offers for chest 5, the map holds the earlier.
template <class Row>
OrderedMap<int, Row> KeyedBy(const std::vector<Row>& rows, int Row::*key)
{
    OrderedMap<int, Row> map;
    for (const Row& row : rows)
        map.try_emplace(row.*key, row);
    return map;
}

template <class Row>
std::optional<Row> FirstOf(const std::vector<Row>& rows)
{
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

// Dereferences without a check, so it may be called only while the game and its user data exist.
UserData& Account()
{
    return *Game::self->GetUserData();
}

// The pointer leads into the request and must not be kept beyond its handler. A null answer gives
// a null pointer, which Open accepts.
const Json* DataOf(const WebRequest& request)
{
    return request.GetJSONData().is_null() ? nullptr : &request.GetJSONData();
}

/// Shows the server's reasons when the request has failed.
bool ShowIfFailed(const WebRequest& request)
{
    // Returns true on failure, so that a handler can leave at once.
    if (!request.IsOK())
        OperationsManager::self->Enqueue<ErrorPopupOperation>(request.GetErrorIDs());
    return !request.IsOK();
}

bool ShowIfFailed(const WebRequest& request, std::string_view what, const SQL::Chests& chest)
{
    const bool failed = ShowIfFailed(request);
    if (failed)
        Log::Info(Format("{0} id{1} {2}, {3}", what, chest.Id, chest.Name, request.Code()));
    return failed;
}

// Without rewards nothing is handed to the account.
void Open(const Json* rewards, const std::string& icon)
{
    if (rewards)
        Account().SetRewardData(*rewards, UserData::kRewardSource::Chest, icon, true);
}

// The quantity is in chests: a bulk of 10 adds 10 to mCasesPurchased.
void CountInMetrics(int chestId, int quantity)
{
    MetricsData& metrics = SessionMetrics();
    metrics.mCasesPurchased += quantity;
    metrics.RealTimePurchase(std::to_string(chestId), quantity, false);
    metrics.CasesPurchased(chestId, quantity);
}

/// A bulk of chests counts as one purchase of its sale.
void CountInSale(const PurchaseDetails& purchase)
{
    if (!purchase.salesEvent)
        return;
    SalesManager::self->IncrementSaleCount(purchase.salesEvent, purchase.rulesetId, purchase.itemTypeId,
                                           purchase.itemId, 1);
    // Reads the sales again now that the count has changed.
    SalesManager::self->LoadSales();
}

} // namespace

void Store::Init(DesignDb connection)
{
    // Must come first, since the three loads query through this member. If the database is closed
    // they find nothing, and the catalogue ends up empty.
    mDesignDbConnection = std::move(connection);
    LoadChests();
    LoadBulkChests();
    LoadPurchasables();
}

void Store::LoadChests()
{
    mChests = KeyedBy(GetChests(), &SQL::Chests::Id);
    // The keys are a copy, so they have to be rebuilt whenever the map is.
    mChestKeys = KeysOf(mChests);
}

void Store::LoadBulkChests()
{
    // Keyed by the chest and not by the bulk's own id, so a chest has at most one entry here.
    // GetBulkChests returns all of its offers.
    mBulkChests = KeyedBy(GetBulkChests(), &SQL::BulkChests::ChestId);
    mBulkChestKeys = KeysOf(mBulkChests);
}

void Store::LoadPurchasables()
{
    mPurchasables = KeyedBy(GetPurchasables(-1), &SQL::Purchasables::Id);
    mPurchasableKeys = KeysOf(mPurchasables);
    // The other containers are assigned afresh, but this one is filled by try_emplace, which would
    // keep the rows of an earlier load.
    mPurchasablesByType.clear();
    for (const auto& [id, row] : mPurchasables)
        mPurchasablesByType[row.Type].try_emplace(id, row);
}

std::vector<SQL::Chests> Store::GetChests() const
{
    return mDesignDbConnection.All<SQL::Chests>();
}

std::vector<SQL::Chests> Store::GetChest(int chest_id) const
{
    return mDesignDbConnection.Where<SQL::Chests>("id", chest_id);
}

std::vector<SQL::ChestRewards> Store::GetChestRewards(int chest_id) const
{
    return mDesignDbConnection.Where<SQL::ChestRewards>("chest_id", chest_id);
}

std::vector<SQL::BulkChests> Store::GetBulkChests() const
{
    return mDesignDbConnection.All<SQL::BulkChests>();
}

std::vector<SQL::BulkChests> Store::GetBulkChest(int bulk_chest_id) const
{
    // Searches by the bulk's own id, unlike the BulkChests map, which is keyed by chest.
    return mDesignDbConnection.Where<SQL::BulkChests>("id", bulk_chest_id);
}

std::vector<SQL::BulkChestRewards> Store::GetBulkChestRewards(int bulk_chest_id) const
{
    return mDesignDbConnection.Where<SQL::BulkChestRewards>("bulk_chest_id", bulk_chest_id);
}

std::vector<SQL::PurchasableSteps> Store::GetPurchasableSteps(int purchasable_id) const
{
    return mDesignDbConnection.Where<SQL::PurchasableSteps>("purchasable_id", purchasable_id);
}

std::vector<SQL::PurchasableStepRewards> Store::GetPurchasableStepRewards(int step_id) const
{
    return mDesignDbConnection.Where<SQL::PurchasableStepRewards>("step_id", step_id);
}

std::vector<SQL::PurchasableDiscounts> Store::GetPurchasableDiscounts(int purchasable_id) const
{
    return mDesignDbConnection.Where<SQL::PurchasableDiscounts>("purchasable_id", purchasable_id);
}

std::vector<SQL::PurchasableDailyRewards> Store::GetPurchasableDailyRewards(int purchasable_id) const
{
    return mDesignDbConnection.Where<SQL::PurchasableDailyRewards>("purchasable_id", purchasable_id);
}

std::vector<SQL::StoreItems> Store::GetStoreItems(int itemId) const
{
    return mDesignDbConnection.Where<SQL::StoreItems>("id", itemId);
}

std::vector<SQL::Purchasables> Store::GetPurchasables(int type) const
{
    return type == -1 ? mDesignDbConnection.All<SQL::Purchasables>()
                      : mDesignDbConnection.Where<SQL::Purchasables>("type", type);
}

std::optional<SQL::Purchasables> Store::GetPurchasables(const std::string& productID) const
{
    // The platform's product ids may carry the application id in front, while the database holds
    // the bare identifier. With the application id "com.example.game", both
    // "com.example.game.gems1" and "gems1" search for "gems1".
    const std::string prefix = std::string(platform::kApplicationId) + '.';
    const std::string identifier = productID.substr(productID.starts_with(prefix) ? prefix.size() : 0);
    return FirstOf(mDesignDbConnection.Where<SQL::Purchasables>("identifier", identifier));
}

std::optional<SQL::Purchasables> Store::GetPurchasable(int id, int /*type*/) const
{
    return FirstOf(mDesignDbConnection.Where<SQL::Purchasables>("id", id));
}

void Store::PurchaseChest(int chest_id, SalesEventPtr salesEvent)
{
    const SQL::Chests* chest = FindValue(mChests, chest_id);
    if (!chest)
        return;

    // Wraps a handler together with copies of the chest's row and the extra arguments. The answer
    // arrives later, when Init may have replaced mChests and the pointer found above would no
    // longer hold.
    const auto answerTo = [&](auto handler, auto... held) {
        return Guard(this, [this, handler, row = *chest, held...](const WebRequest& request) {
            (this->*handler)(request, row, held...);
        });
    };
    // A staged chest completes its moment on the server instead of being bought. Its handler
    // spends no gems and counts nothing in the achievement, the metrics or a sale, so the sale
    // passed in is not used.
    if (TeachingMomentsManager::self->FakeFreeChest())
        WebAPI::self->CompleteMoment(answerTo(&Store::OnFakeFreeChest), kFreeChestMoment);
    else if (TeachingMomentsManager::self->FakeGoldChest())
        WebAPI::self->CompleteMoment(answerTo(&Store::OnFakeGoldChest), kGoldChestMoment);
    else
        WebAPI::self->BuyChest(answerTo(&Store::HandleWeb_OnChestPurchased, salesEvent), *chest, 1,
                               salesEvent ? salesEvent->ValidatedRuleset().Id() : WebAPI::kNoRuleset);
}

void Store::HandleWeb_OnChestPurchased(const WebRequest& request, const SQL::Chests& chest, const SalesEventPtr& sale)
{
    if (ShowIfFailed(request, "_OnBuyChestWeb", chest))
        return;

    // Without a sale the discount stays 0 and the ids stay -1, so the full price is spent below.
    PurchaseDetails purchase{.responseData = DataOf(request), .salesEvent = sale, .amount = 1};
    if (sale) {
        purchase.discount = sale->GetDiscount(ITEM_TYPE_CHESTS, chest.Id);
        purchase.rulesetId = sale->ValidatedRuleset().Id();
        purchase.itemTypeId = ITEM_TYPE_CHESTS;
        purchase.itemId = sale->GetItemIdFromTypeIdAndResourceId(ITEM_TYPE_CHESTS, chest.Id);
    }

    // Brings the local gem balance in line with the purchase; other currencies are not deducted
    // here. The price is rounded up: a cost of 250 with a discount of 0.25 leaves 187.5, so 188
    // gems are spent.
    if (chest.ChestCurrencyTypeId == kGemCurrency)
        Account().SpendGems(DiscountedPrice(chest.Cost, purchase.discount), UserData::kSpendTarget::Chest, chest.Id, 1);
    Account().IncrementAchievement(kChestsAchievement, 1);
    Open(purchase.responseData, chest.Icon);
    CountInMetrics(chest.Id, 1);
    CountInSale(purchase);
    ChestPurchased.Raise(chest, purchase);
}

void Store::OnFakeFreeChest(const WebRequest& request, const SQL::Chests& chest)
{
    if (ShowIfFailed(request, "OnCompletedMoment", chest)) {
        std::erase(TeachingMomentsManager::self->MomentIDs(), kFreeChestMoment);
        return;
    }
    Open(DataOf(request), chest.Icon);
    ChestPurchased.Raise(chest, {});
}

void Store::OnFakeGoldChest(const WebRequest& request, const SQL::Chests& chest)
{
    if (ShowIfFailed(request, "OnCompletedMoment", chest))
        return;
    std::erase(TeachingMomentsManager::self->MomentIDs(), kGoldChestMoment);

    // The hero's id is the key of the first entry, not its value: {"17": 30} gives hero 17. An
    // empty object or a key that is not a number leaves the account's sixth hero as it was.
    const Json& soulstones = json::Object(request.GetJSONData(), "soulstones");
    if (const auto heroId = soulstones.empty() ? std::nullopt : ParseNumber<int>(soulstones.begin().key()))
        Account().SetSixthHeroId(*heroId);
    Open(DataOf(request), chest.Icon);
    ChestPurchased.Raise(chest, {.responseData = DataOf(request)});
}

void Store::PurchaseBulkChest(int chest_id, int bulk_chest_id, SalesEventPtr salesEvent, int rulesetId, int itemTypeId,
                              int itemId)
{
    // Both rows come from the database rather than the maps, as mBulkChests may lack this offer.
    // If either is missing, no request is sent.
    const auto chest = FirstOf(GetChest(chest_id));
    const auto bulk = FirstOf(GetBulkChest(bulk_chest_id));
    if (!chest || !bulk)
        return;
    // Holds the caller's sale ids until the answer comes. The response, the discount and the
    // amount are filled in by the handler.
    const PurchaseDetails sale{
        .salesEvent = std::move(salesEvent), .rulesetId = rulesetId, .itemTypeId = itemTypeId, .itemId = itemId};
    const auto onAnswer = [this, row = *bulk, sale](const WebRequest& request) {
        HandleWeb_OnBulkChestPurchased(request, row, sale);
    };
    WebAPI::self->BuyChest(Guard(this, onAnswer), *chest, bulk->Quantity, rulesetId);
}

void Store::HandleWeb_OnBulkChestPurchased(const WebRequest& request, const SQL::BulkChests& bulk, PurchaseDetails sale)
{
    if (ShowIfFailed(request))
        return Log::Warning(Format("_OnBuyBulkChestWeb id: {0}, Code: {1}", bulk.Id, request.Code()));
    sale.responseData = DataOf(request);
    // An answer without data ends here, before gems, counts or the event.
    if (!sale.responseData)
        return;

    // A bulk has its own price, which no sale reduces.
    Account().SpendGems(bulk.Cost, UserData::kSpendTarget::Chest, bulk.ChestId, bulk.Quantity);
    // The achievement moves by the number of chests, so a bulk of 10 adds 10, while the sale below
    // counts one purchase.
    Account().IncrementAchievement(kChestsAchievement, bulk.Quantity);
    CountInMetrics(bulk.ChestId, bulk.Quantity);
    const auto chest = GameValues::self->GetChest(bulk.ChestId);
    Open(sale.responseData, chest ? chest->Icon : "");
    // Has to run before the item type and id are overwritten below, because the sale is counted
    // under the ids that the caller gave.
    CountInSale(sale);

    // From here the details are rewritten for the listeners, who get the bulk's own id as the
    // item. A discount of -1 tells them that there was no sale.
    sale.discount = sale.salesEvent ? sale.salesEvent->GetDiscount(ITEM_TYPE_CHESTS, bulk.Id) : -1.0f;
    sale.itemTypeId = ITEM_TYPE_CHESTS;
    sale.itemId = bulk.Id;
    sale.amount = bulk.Quantity;
    BulkChestPurchased.Raise(bulk, sale);
}

} // namespace Quorvane::Sales
