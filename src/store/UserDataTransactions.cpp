// The account's real-money purchases, from the store's sheet to the game server's validation. Each change is saved at
// once, so that a purchase survives the end of the game at any step.

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "engine/core/Json.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/shop/ShopPanel.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/banners/SaleBanners.h"
#include "store/banners/StoreBannerManager.h"
#include "store/sales/SalesManager.h"
#include "ui/PopupOperations.h"

#include <algorithm>

namespace {

using Transaction = GameSave::PendingTransaction;

constexpr int kSubscriptionDays = 31;

/// The id of an open transaction is empty.
auto Matching(const std::string& productID, const std::string& id)
{
    return [&](const Transaction& transaction) { return transaction.mProductID == productID && transaction.mId == id; };
}

/// The open transaction of the product that was opened last. It is the one that the store answers: an older one is left
/// by a game that ended before the store took the payment, and holds another purchase's recipients and sale.
std::vector<Transaction>::iterator NewestOpen(std::vector<Transaction>& transactions, const std::string& productID)
{
    const auto found = std::find_if(transactions.rbegin(), transactions.rend(), Matching(productID, ""));
    return found == transactions.rend() ? transactions.end() : std::prev(found.base());
}

void CountInSale(const Transaction& transaction)
{
    // The transaction names the purchasable, while a sale counts by store item.
    if (const SalesEventPtr& sale = transaction.mSalesEvent) {
        const int itemId = sale->GetItemIdFromTypeIdAndResourceId(transaction.mItemTypeId, transaction.mItemId);
        if (itemId != -1)
            SalesManager::self->IncrementSaleCount(sale, transaction.mRulesetId, transaction.mItemTypeId, itemId, 1);
    }
    SalesManager::self->LoadSales();
}

void RefreshShop()
{
    const SalesManager::EventMap* sales = SalesManager::self->QualifiedSaleEvents();
    const bool hasOffers = sales && sales->size() > sales->count(SalesManager::kFirstTimeBuyerSale);
    if (ShopPanel::self)
        ShopPanel::self->RefreshItemList(hasOffers ? kShopOffersTab : kShopGemsTab);
    if (StoreBannerManager::mSelf)
        StoreBannerManager::mSelf->RemoveOldSales();
}

} // namespace

void UserData::OpenTransaction(const std::string& productID, const std::vector<std::uint64_t>& giftIDs,
                               SalesEventPtr salesEvent, int rulesetId, int itemTypeId, int itemId)
{
    LOG_INFO(IAP, "Opening transaction for product id {0}", productID);
    Transaction& transaction = mPendingTransactions.emplace_back();
    transaction.mProductID = productID;
    transaction.mGiftIDs = giftIDs;
    transaction.mSalesEvent = std::move(salesEvent);
    transaction.mRulesetId = rulesetId;
    transaction.mItemTypeId = itemTypeId;
    transaction.mItemId = itemId;
    SaveStatus();
}

bool UserData::UpdateTransaction(const std::string& productID, const std::string& store,
                                 const std::string& transactionID, const std::string& payload)
{
    LOG_INFO(IAP, "Updating transaction for product id {0}", productID);
    auto transaction = std::ranges::find_if(mPendingTransactions, Matching(productID, transactionID));
    if (transaction == mPendingTransactions.end())
        transaction = NewestOpen(mPendingTransactions, productID);
    if (transaction == mPendingTransactions.end()) {
        LOG_INFO(IAP, "Product ID {0} not found", productID);
        return false;
    }

    transaction->mStore = store;
    transaction->mId = transactionID;
    transaction->mReceipt = payload;
    transaction->mLastTransmission = -1;
    const platform::ProductCollection* products = PurchasingManager::self->Products();
    if (const platform::Product* product = products ? products->WithID(productID) : nullptr) {
        transaction->mLocalPrice = product->localizedPrice;
        transaction->mCurrencyCode = product->isoCurrencyCode;
    }
    SaveStatus();
    return true;
}

bool UserData::CloseTransactionByProduct(const std::string& productID)
{
    LOG_INFO(IAP, "Closing transaction for product id {0}", productID);
    const auto open = NewestOpen(mPendingTransactions, productID);
    for (const Transaction& other : mPendingTransactions) {
        if (other.mProductID != productID)
            LOG_INFO(IAP, "Product ID {0} does not match input Product ID {1}", other.mProductID, productID);
    }
    if (open == mPendingTransactions.end()) {
        LOG_INFO(IAP, "Product ID {0} not found", productID);
        return false;
    }
    mPendingTransactions.erase(open);
    SaveStatus();
    return true;
}

std::optional<Transaction> UserData::CloseTransactionByID(const std::string& id)
{
    LOG_INFO(IAP, "Closing transaction for transaction id {0}", id);
    const auto found = std::ranges::find(mPendingTransactions, id, &Transaction::mId);
    if (found == mPendingTransactions.end()) {
        LOG_INFO(IAP, "ID {0} not found", id);
        return std::nullopt;
    }
    Transaction closed = std::move(*found);
    mPendingTransactions.erase(found);
    SaveStatus();
    return closed;
}

void UserData::ClientFrameUpdate()
{
    const auto now = static_cast<float>(Time::Real());
    for (Transaction& pending : mPendingTransactions) {
        const bool isDue = pending.mLastTransmission < 0 || now - pending.mLastTransmission > kTransactionTimeout;
        if (pending.mId.empty() || !isDue)
            continue;
        WebAPI::self->ValidateTransaction(Guard(this, &UserData::OnValidateTransaction), pending.mId, pending.mStore,
                                          pending.mReceipt, pending.mGiftIDs, pending.mRulesetId, pending.mProductID);
        pending.mLastTransmission = now;
    }

    if (const auto unscaled = static_cast<float>(Time::UnscaledNow()); unscaled > mDailyResetTime) {
        CheckDailyReset();
        mDailyResetTime = unscaled;
    }
}

void UserData::OnValidateTransaction(const WebRequest& request)
{
    if (!request.IsOK() && !request.IsUnprocessable()) {
        return LogManager::Error(LogTypes::IAP,
                                 "OnValidateTransaction called with request that is neither 200 nor 422, not closing.");
    }
    const auto* id = std::any_cast<std::string>(&request.Tag);
    if (!id)
        return LogManager::Error(LogTypes::IAP, "OnValidateTransaction called with request that has no tag!");
    if (request.IsUnprocessable())
        OperationsManager::self->Enqueue<ErrorPopupOperation>(request.GetErrorIDs());

    // Closed before anything is applied, so that a repeated answer finds nothing.
    const std::optional<Transaction> transaction = CloseTransactionByID(*id);
    if (!transaction) {
        return LogManager::WarningFormat(LogTypes::IAP,
                                         "OnValidateTransaction called with request that has unknown tag '{0}'", *id);
    }
    PurchasingManager::self->MarkClosed(*id);

    // A refused receipt closes its transaction but grants nothing: its rewards, VIP points and sale count would be
    // given for a payment that the server did not accept.
    if (request.IsOK()) {
        MetricsManager::self->SendPurchaseEvent(*transaction);
        // When the first answer was lost, a login since then has already brought the purchase with the account.
        if (!json::Bool(request.GetJSONData(), "in_account"))
            _ApplyPurchase(*transaction, request.GetJSONData());
    }
    RefreshShop();
    LogManager::InfoFormat(LogTypes::IAP, "Purchase {0} closed", *id);
}

void UserData::_ApplyPurchase(const Transaction& transaction, const Json& rewards)
{
    _SpecialRewards(transaction.mProductID);
    if (!rewards.is_null())
        SetRewardData(rewards, kRewardSource::Chest, "chest_0", true);
    // The server gives the purchasable's VIP points for every purchase, with a sale or without one; a purchase
    // without a sale names no item, so its product names the purchasable.
    const auto purchasable = transaction.mItemTypeId != -1
                                 ? Store::self->GetPurchasable(transaction.mItemId, transaction.mItemTypeId)
                                 : Store::self->GetPurchasables(transaction.mProductID);
    if (purchasable)
        SetPoints(Points() + purchasable->VipPoints);
    CountInSale(transaction);
}

void UserData::_SpecialRewards(const std::string& productID)
{
    if (productID.ends_with("subscription.1")) {
        SetSubscribed(true);
        SetSubscriptionTime(Time::UtcNow().Date().AddDays(kSubscriptionDays));
    } else if (productID.ends_with("npp.1")) {
        SalesManager::self->ReEvaluateQualifiedSalesEvents();
    } else {
        return;
    }
    if (ShopPanel::self)
        ShopPanel::self->RefreshItemList(kShopGemsTab);
}
