#pragma once

#include "platform/services/AppStore.h"
#include "store/sales/ISalesEvent.h"

#include <cstdint>
#include <set>

namespace Quorvane::Purchasing {

/// Buys purchasables for real money through the platform's store, and turns the store's answers into the account's
/// pending transactions.
class PurchasingManager : public Tracked, public platform::StoreListener {
public:
    static inline Lazy<PurchasingManager> self;
    /// The sender, the product id and the name of the reason.
    static inline Event<PurchasingManager&, const std::string&, const std::string&> sOnInAppPurchaseFailed;

    virtual ~PurchasingManager() = default;

    /// Registers the catalogue's purchasables with the platform, once in a run.
    void Init();
    /// Null until the platform has answered Init.
    const platform::ProductCollection* Products() const;

    /// `ids` are the accounts that receive the purchase as a gift.
    void Purchase(const std::string& id, const std::vector<std::uint64_t>& ids, const SalesEventPtr& salesEvent,
                  int rulesetId, int itemTypeId, int itemId);

    void OnInitializeFailed(platform::InitializationFailureReason reason) override;
    platform::PurchaseProcessingResult ProcessPurchase(const platform::Product& purchased) override;
    void OnPurchaseFailed(const platform::Product& product, platform::PurchaseFailureReason reason) override;
    void OnInitialized(platform::StoreController& controller) override;

    /// Notes that the server has answered for a transaction, so that the store cannot deliver it a second time.
    void MarkClosed(const std::string& transactionId) { mClosedTransactions.insert(transactionId); }

private:
    std::set<std::string> mClosedTransactions;
    platform::StoreController* mController = nullptr;
    bool mInitialized = false;
};

} // namespace Quorvane::Purchasing

using Quorvane::Purchasing::PurchasingManager;
