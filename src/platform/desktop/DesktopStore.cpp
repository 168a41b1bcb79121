/*
 * Sells products from a catalogue through a sheet with buttons to buy, cancel or decline.
 * Initialize matches the game's products with the catalogue and then, in a posted call, sets the
 * listener that later callbacks need. A purchase is first written to the home folder by Sell. Poll
 * then delivers it with a receipt until the listener gives an answer other than Pending, and
 * purchases left from an earlier run take the same path. Failures are posted, so they do not
 * arrive inside InitiatePurchase.
 */
#include "engine/assets/Resources.h"
#include "engine/core/Format.h"
#include "engine/scene/Fields.h"
#include "platform/JsonFile.h"
#include "platform/Preferences.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/TestStore.h"
#include "platform/services/AppStore.h"
#include "platform/services/Device.h"

namespace platform {
namespace {

using namespace engine;
using namespace desktop;

/// The language of the store's listings. The desktop has no store account of its own, so they follow the language
/// that the player chose in the game, else the system's: "fr" of "fr-FR".
std::string ListingLanguage()
{
    const std::string chosen = Preferences::GetString("Locale");
    const std::string language = chosen.empty() ? Device::Get().SystemLanguage() : chosen;
    // Without a hyphen, find gives npos and the whole text is kept, so "de" stays "de".
    return language.substr(0, language.find('-'));
}

/// The titles and prices that a real store would know from its console.
class StoreCatalogue final : public Asset {
public:
    /// A title in another language than the listing's own.
    struct Translation {
        std::string language;
        std::string title;

        void Bind(Fields& f)
        {
            f("lang", language);
            f("title", title);
        }
    };

    struct Listing {
        std::string id;
        std::string title;
        Decimal price;
        std::vector<Translation> translations;

        void Bind(Fields& f)
        {
            f("id", id);
            f("title", title);
            f("price", price);
            f("translation", translations);
        }

        const std::string& TitleIn(const std::string& language) const
        {
            // A language without a translation gets the listing's own title. The result refers
            // into the listing and must not outlive it.
            const auto found = std::ranges::find(translations, language, &Translation::language);
            return found == translations.end() ? title : found->title;
        }
    };

    std::string currency;
    std::string priceFormat;
    std::vector<Listing> listings;

    void Bind(Fields& f) override
    {
        f("currency", currency);
        f("priceFormat", priceFormat);
        f("product", listings);
    }

    // The pointer leads into the listings and is valid while they stay unchanged; null means that
    // the store does not know the product.
    const Listing* Find(std::string_view productId) const
    {
        const auto listing = std::ranges::find(listings, productId, &Listing::id);
        return listing == listings.end() ? nullptr : &*listing;
    }

    Product Describe(ProductDefinition definition) const
    {
        Product product;
        product.definition = std::move(definition);
        // The definition has been moved from, so the id is read from its new place.
        const Listing* listing = Find(product.definition.id);
        // A product without a listing is still given back, with its definition alone and not
        // marked as available. InitiatePurchase later refuses it.
        if (!listing)
            return product;
        product.availableToPurchase = true;
        product.localizedTitle = listing->TitleIn(ListingLanguage());
        product.localizedPrice = listing->price;
        product.localizedPriceString = Format(priceFormat, listing->price);
        product.isoCurrencyCode = currency;
        return product;
    }
};

REGISTER_ASSET(StoreCatalogue);

/// Asks for a confirmation and charges nothing. Like a real store it keeps each purchase, also across runs, and
/// delivers it again and again until the game reports it complete.
class DesktopStore final : public AppStore, public StoreController, public Tracked {
public:
    void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) override
    {
        const auto catalogue = Resources::TryLoad<StoreCatalogue>("Platform/StoreCatalogue");
        if (!catalogue || products.empty()) {
            // When both are missing, the catalogue is the reason given.
            const auto reason = catalogue ? InitializationFailureReason::NoProductsAvailable
                                          : InitializationFailureReason::PurchasingUnavailable;
            // The listener is held by reference, so it must live at least until this call. After a
            // success it must live as long as the store uses it.
            return Post([&listener, reason] { listener.OnInitializeFailed(reason); });
        }
        // Makes a second Initialize replace the products instead of adding to them.
        mProducts.all.clear();
        mListings.clear();
        for (ProductDefinition& definition : products) {
            // A copy, so that Products can change the titles later without the catalogue. The
            // search must come before Describe, which moves the definition away.
            if (const StoreCatalogue::Listing* listing = catalogue->Find(definition.id))
                mListings.push_back(*listing);
            mProducts.all.push_back(catalogue->Describe(std::move(definition)));
        }
        mListedIn = ListingLanguage();
        Post(Guard(this, [this, &listener] {
            // Set before OnInitialized hands out the controller, so a purchase begun through it
            // has a listener for its failure. Poll delivers nothing until then.
            mListener = &listener;
            listener.OnInitialized(*this);
        }));
    }

    /// The titles follow a change of the game's language, as a store's would follow its own.
    const ProductCollection& Products() const override
    {
        // Compares at each call, so nobody has to announce a new language. Titles are replaced in
        // place and the list keeps its size, so pointers from WithID stay valid. A product without
        // a listing keeps what it has.
        if (const std::string language = ListingLanguage(); language != mListedIn) {
            for (Product& product : mProducts.all) {
                const auto listing = std::ranges::find(mListings, product.definition.id, &StoreCatalogue::Listing::id);
                if (listing != mListings.end())
                    product.localizedTitle = listing->TitleIn(language);
            }
            mListedIn = language;
        }
        return mProducts;
    }

    void InitiatePurchase(const std::string& productId) override
    {
        // A copy, since the buttons use it long after this call has returned.
        const Product product = Find(productId);
        if (!product.availableToPurchase)
            return Fail(product, PurchaseFailureReason::ProductUnavailable);
        // One sheet serves one purchase at a time; a second request fails and leaves the first
        // open.
        if (mSheet.IsOpen())
            return Fail(product, PurchaseFailureReason::ExistingPurchasePending);
        if (!mSheet.Open("Platform/StoreSheet"))
            return Fail(product, PurchaseFailureReason::PurchasingUnavailable);

        mSheet.SetText("Sheet/Title", product.localizedTitle);
        mSheet.SetText("Sheet/Price", product.localizedPriceString);
        OnChoice("Sheet/BuyBut", [this, product] { Sell(product); });
        OnChoice("Sheet/CancelBut", [this, product] { Fail(product, PurchaseFailureReason::UserCancelled); });
        OnChoice("Sheet/DeclineBut", [this, product] { Fail(product, PurchaseFailureReason::PaymentDeclined); });
    }

    void Poll() override
    {
        // IsDue comes last, so idle polls do not use up the period and a purchase after a pause is
        // delivered at the next Poll.
        if (!mListener || mUnfinished.empty() || !mDelivery.IsDue())
            return;
        // Walks a copy, because Deliver erases finished purchases from mUnfinished.
        for (const Json unfinished = mUnfinished; const auto& purchase : unfinished.items())
            Deliver(purchase.key(), json::AsString(purchase.value()).value_or(""));
    }

private:
    static constexpr const char* kFileName = "test-store.json";

    Product Find(const std::string& productId) const
    {
        // Goes through Products and not mProducts, so the title is in the current language.
        if (const Product* known = Products().WithID(productId))
            return *known;
        // Carries the id alone, so that a failure or an old purchase can still name its product.
        Product unknown;
        unknown.definition.id = productId;
        return unknown;
    }

    void OnChoice(std::string_view button, const std::function<void()>& action)
    {
        mSheet.OnClick(button, [this, action] {
            mSheet.Close();
            action();
        });
    }

    void Fail(const Product& product, PurchaseFailureReason reason)
    {
        Post(Guard(this, [this, product, reason] { mListener->OnPurchaseFailed(product, reason); }));
    }

    void Sell(const Product& product)
    {
        const std::string transactionId = NewId();
        // Kept in the file before the game hears of it, so that it is still delivered if the run
        // ends here. Success is not announced: Poll finds the entry.
        mUnfinished[transactionId] = product.definition.id;
        if (SaveHomeFile(kFileName, mUnfinished))
            return;
        // What could not be saved is taken back and reported as failed, so the game is not given a
        // purchase that the file does not hold.
        mUnfinished.erase(transactionId);
        Fail(product, PurchaseFailureReason::Unknown);
    }

    void Deliver(const std::string& transactionId, const std::string& productId)
    {
        Product product = Find(productId);
        product.receipt = json::Dump({{"Store", test_store::kName},
                                      {"TransactionID", transactionId},
                                      {"Payload", test_store::Payload(productId, transactionId)}});
        // A pending purchase stays in mUnfinished and comes again at the next due Poll, under the
        // same transaction id, by which the game can recognise it.
        if (mListener->ProcessPurchase(product) == PurchaseProcessingResult::Pending)
            return;
        mUnfinished.erase(transactionId);
        // Saved at once, or the next run would deliver the finished purchase again.
        SaveHomeFile(kFileName, mUnfinished);
    }

    StoreListener* mListener = nullptr;
    mutable ProductCollection mProducts;
    std::vector<StoreCatalogue::Listing> mListings;
    /// The language of the products' titles.
    mutable std::string mListedIn;
    /// Product ids by transaction id.
    Json mUnfinished = LoadHomeFile(kFileName);
    Every mDelivery{1};
    Sheet mSheet;
};

} // namespace

const Product* ProductCollection::WithID(std::string_view id) const
{
    // The pointer leads into the collection, so it is valid until Initialize fills it again. An
    // unknown id gives null.
    const auto found = std::ranges::find_if(all, [id](const Product& product) { return product.definition.id == id; });
    return found == all.end() ? nullptr : &*found;
}

std::unique_ptr<AppStore> AppStore::MakeDesktop()
{
    return std::make_unique<DesktopStore>();
}

} // namespace platform
