/*
 * Carries a real-money purchase from the request to a transaction saved in the account. Init hands
 * the catalogue to the platform, which answers with the controller that Purchase needs. Purchase
 * opens a transaction in the account, and ProcessPurchase later fills it in with the platform's
 * receipt, or OnPurchaseFailed closes it. The platform hears Complete only once the receipt is in
 * a transaction, or when the transaction is already marked as closed.
 */
#include "store/PurchasingManager.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "metrics/MetricsManager.h"
#include "profile/UserData.h"
#include "store/Store.h"
#include "ui/PopupOperations.h"

namespace Quorvane::Purchasing {
namespace {

using platform::PurchaseFailureReason;
using platform::PurchaseProcessingResult;

// The three fields that a transaction needs from the platform's receipt. ReadReceipt hands one out
// only when none of them is empty.
struct Receipt {
    std::string store;
    std::string transactionId;
    std::string payload;
};

/// Logs the receipt, though never its proof of purchase, and what it lacks.
std::optional<Receipt> ReadReceipt(const std::string& text)
{
    // Text that cannot be parsed becomes a null value and is logged as an empty object.
    const Json receipt = json::Parse(text).value_or(Json());
    Json shown = receipt.is_object() ? receipt : Json::object();
    // The payload is taken out of the copy for the log; the receipt itself keeps it for the
    // caller.
    shown.erase("Payload");
    LogManager::InfoFormat(LogTypes::IAP, "Receipt: {0}", json::Dump(shown));

    // Stops at the first empty field, so the log names one field even if several are missing.
    for (const char* field : {"Store", "TransactionID", "Payload"}) {
        if (json::String(receipt, field).empty()) {
            LogManager::ErrorFormat(LogTypes::IAP, "Receipt missing {0} field", field);
            return std::nullopt;
        }
    }
    return Receipt{json::String(receipt, "Store"), json::String(receipt, "TransactionID"),
                   json::String(receipt, "Payload")};
}

LocaleIds::kStrings TextOf(PurchaseFailureReason reason)
{
    using Id = LocaleIds::kStrings;
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return Id::PurchasingError_SystemUnavailable;
    case PurchaseFailureReason::ExistingPurchasePending: return Id::PurchasingError_Pending;
    case PurchaseFailureReason::ProductUnavailable: return Id::PurchasingError_ProductUnavailable;
    case PurchaseFailureReason::SignatureInvalid: return Id::PurchasingError_ValidationFailed;
    case PurchaseFailureReason::UserCancelled: return Id::PurchasingError_Cancelled;
    case PurchaseFailureReason::PaymentDeclined: return Id::PurchasingError_Declined;
    case PurchaseFailureReason::DuplicateTransaction: return Id::PurchasingError_Duplicate;
    // Reasons without a text of their own share the unknown error.
    default: return Id::PurchasingError_Unknown;
    }
}

void ShowFailure(PurchaseFailureReason reason)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", TextOf(reason));
}

/// The account, once a login has filled it. A transaction that was saved before that would be saved for nobody.
UserData* LoggedInAccount()
{
    // A user id of 0 means that no login has happened yet.
    const bool isLoggedIn = Game::self && GameValues::self && GameValues::self->m_UserID != 0;
    return isLoggedIn ? Game::self->GetUserData() : nullptr;
}

} // namespace

void PurchasingManager::Init()
{
    constexpr int kConsumable = 1;
    // The flag is set before any work, so a later call does nothing, whatever the platform
    // answered. The store must therefore have loaded its purchasables before the first call.
    if (std::exchange(mInitialized, true))
        return;
    LOG_CALL(IAP);

    std::vector<platform::ProductDefinition> products;
    for (const auto& [id, row] : Store::self->Purchasables()) {
        // Every type other than kConsumable is registered as a subscription.
        products.push_back({row.BundleID(), row.Type == kConsumable ? platform::ProductType::Consumable
                                                                    : platform::ProductType::Subscription});
    }
    platform::AppStore::Get().Initialize(*this, std::move(products));
}

void PurchasingManager::OnInitialized(platform::StoreController& controller)
{
    // From here on Products has an answer and Purchase can reach the platform.
    mController = &controller;
}

void PurchasingManager::OnInitializeFailed(platform::InitializationFailureReason reason)
{
    // A device without purchasing is an ordinary case and goes to the log as information; other
    // reasons are logged as errors.
    const bool isExpected = reason == platform::InitializationFailureReason::PurchasingUnavailable;
    (isExpected ? LogManager::Info : LogManager::Error)(LogTypes::IAP, Format("{0}:  {1}", HERE, reason));
}

const platform::ProductCollection* PurchasingManager::Products() const
{
    return mController ? &mController->Products() : nullptr;
}

void PurchasingManager::Purchase(const std::string& id, const std::vector<std::uint64_t>& ids,
                                 const SalesEventPtr& salesEvent, int rulesetId, int itemTypeId, int itemId)
{
    LogManager::WarningFormat(LogTypes::IAP, "Purchase:  product {0}, gifts {1}", id, ids.size());
    // The transaction is opened before the platform is asked, because ProcessPurchase looks for it
    // by product id. It is also the only place that keeps the gift ids and the sale, which the
    // receipt does not bring back.
    if (UserData* account = LoggedInAccount(); account && mController) {
        account->OpenTransaction(id, ids, salesEvent, rulesetId, itemTypeId, itemId);
        mController->InitiatePurchase(id);
    } else {
        ShowFailure(PurchaseFailureReason::PurchasingUnavailable);
    }
    ++SessionMetrics().mRealMoneyPurchaseAttempts;
    SessionMetrics().RealTimePurchase(id, 1, true);
}

PurchaseProcessingResult PurchasingManager::ProcessPurchase(const platform::Product& purchased)
{
    // The platform may deliver a purchase before login. Without an account or a complete receipt
    // nothing can be saved, so the answer is Pending and the purchase stays unfinished.
    UserData* account = LoggedInAccount();
    const auto receipt = account && !purchased.receipt.empty() ? ReadReceipt(purchased.receipt) : std::nullopt;
    if (!receipt)
        return PurchaseProcessingResult::Pending;
    // The server has already answered for this transaction. Filling in another one would deliver
    // it twice, so the platform is just told to finish.
    if (mClosedTransactions.contains(receipt->transactionId))
        return PurchaseProcessingResult::Complete;

    const std::string& id = purchased.definition.id;
    // Writes the receipt into the open transaction for this product and tells whether there was
    // one to take it. It runs a second time below, after a replacement has been opened.
    const auto fillIn = [&] {
        return account->UpdateTransaction(id, receipt->store, receipt->transactionId, receipt->payload);
    };
    if (fillIn()) {
        ++SessionMetrics().mRealMoneyPurchaseSuccess;
        return PurchaseProcessingResult::Complete;
    }

    LogManager::ErrorFormat(
        LogTypes::IAP,
        "Couldn't find open transaction for product ID: {0}, creating empty transaction with no gift ids", id);
    // The purchase is paid for, so it gets a transaction even though none was waiting. The gifts
    // and the sale are unknown by now: the list is empty, the sale null and the ids -1.
    account->OpenTransaction(id, {}, nullptr, -1, -1, -1);
    if (fillIn())
        return PurchaseProcessingResult::Complete;
    LogManager::ErrorFormat(LogTypes::IAP, "Couldn't create open transaction for product ID: {0}", id);
    return PurchaseProcessingResult::Pending;
}

void PurchasingManager::OnPurchaseFailed(const platform::Product& product, PurchaseFailureReason reason)
{
    const std::string& id = product.definition.id;
    // Closes what Purchase opened, so that a later purchase of the same product does not meet the
    // abandoned transaction.
    if (UserData* account = LoggedInAccount())
        account->CloseTransactionByProduct(id);
    ShowFailure(reason);
    LogManager::WarningFormat(LogTypes::IAP, "IAP Transaction rejected:  product {0}, reason {1}", id, reason);
    sOnInAppPurchaseFailed.Raise(*this, id, Format("{0}", reason));
}

} // namespace Quorvane::Purchasing
