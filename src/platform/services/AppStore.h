#pragma once

#include "engine/core/Decimal.h"
#include "platform/services/Service.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ProductType { Consumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

/// Something that the store sells for real money, as the store describes it.
struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    std::string localizedTitle;
    std::string localizedPriceString;
    engine::Decimal localizedPrice;
    std::string isoCurrencyCode;
    /// JSON with "Store", "TransactionID" and "Payload"; empty except in a delivered purchase.
    std::string receipt;
};

struct ProductCollection {
    std::vector<Product> all;

    const Product* WithID(std::string_view id) const;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};

enum class PurchaseProcessingResult {
    Complete, ///< The game has recorded the purchase; the store forgets it.
    Pending   ///< The store keeps the purchase and delivers it again later.
};

/// What an initialised store can do.
class StoreController {
public:
    virtual const ProductCollection& Products() const = 0;
    /// Ends in the listener's ProcessPurchase or OnPurchaseFailed.
    virtual void InitiatePurchase(const std::string& productId) = 0;

protected:
    ~StoreController() = default;
};

/// Receives the store's answers, on the main thread.
class StoreListener {
public:
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const Product& purchased) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    virtual void OnInitialized(StoreController& controller) = 0;

protected:
    ~StoreListener() = default;
};

/// The device's in-app purchase service. On the desktop it is the test store "fake", which charges nothing.
class AppStore : public Service<AppStore> {
public:
    /// The listener must outlive the service.
    virtual void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) = 0;

    static std::unique_ptr<AppStore> MakeDesktop();
};

} // namespace platform
