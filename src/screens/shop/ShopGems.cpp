/*
 * Fills the gems tab with cards for the subscriptions and gem bundles that the store offers now.
 * PopulateGemItems checks what both passes need, then runs the subscriptions before the bundles.
 * Besides making cards, the passes store the subscription and the newcomer's pack in members;
 * _IAPFirstBuyerPack reads the pack from there, so it knows neither price nor goods until the
 * bundles have been filled in.
 */
#include "screens/shop/ShopPanel.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Button.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"

using namespace Screens;

namespace {

constexpr int kConsumable = 1;
constexpr int kSubscription = 2;
// The id of one purchasable, unlike the two values above, which are kinds passed to
// GetPurchasables.
constexpr int kFirstTimePack = 1;

} // namespace

void ShopPanel::PopulateGemItems()
{
    if (!PurchasingManager::self.Exists())
        return LOG_ERROR(Store, "Purchasing Manager is NULL");
    if (!GameValues::self)
        return LOG_ERROR(Store, "Game values is NULL");
    const platform::ProductCollection* products = PurchasingManager::self->Products();
    if (!products)
        return LOG_ERROR(Store, "PurchasingManager.self.Products is NULL");
    PopulateSubscriptions(*products);
    PopulateConsumables(*products);
}

void ShopPanel::PopulateSubscriptions(const platform::ProductCollection& products)
{
    // Cleared first, so that a subscription the store no longer offers is not kept from an earlier
    // fill. With several on offer the last one stays.
    mSubscriptionPurchasable.reset();
    mSubscriptionProduct.reset();
    for (const SQL::Purchasables& item : Store::self->GetPurchasables(kSubscription)) {
        const platform::Product* product = Shop::OfferedProduct(products, item, HERE_CALLER);
        if (!product)
            continue;
        mSubscriptionPurchasable = item;
        mSubscriptionProduct = *product;
        if (!mGemsTab) {
            LOG_ERROR(Store, "Gems tab is NULL");
            continue;
        }
        const UIElement card = Shop::NewCard("UI/Panels/Shop/IAPSubscription", mGemsTab, item.Id);
        // A missing template would fail for the remaining items too, so the pass ends here.
        if (!card)
            return;
        if (!card.Get<Button>())
            continue;
        if (Account().Subscribed()) {
            card.Optional("imgBackground/HighlightBG").Show();
            card.OnClick(&ShopPanel::_SubscriptionInfo);
            Shop::CardPart(card, "lblIAPTitleTop").SetText(Tr(Str::Subscription_Subscribed));
            Shop::CardPart(card, "lblText").SetText(Tr(Str::Subscription_Purchased));
        } else {
            card.OnClick(Guard(this, [this, item, product = *product] {
                // The sale is looked up at the tap, not when the card is made, so one that began
                // or ended meanwhile is taken into account.
                const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_PURCHASABLES, item.Id);
                _IAPSubscription(item, product, sale, Shop::RulesetOf(sale), Store::ITEM_TYPE_PURCHASABLES, item.Id);
            }));
            Shop::CardPart(card, "lblIAPTitleTop").SetText(product->localizedTitle);
            Shop::CardPart(card, "lblText").SetText(product->localizedPriceString);
        }
    }
}

void ShopPanel::PopulateConsumables(const platform::ProductCollection& products)
{
    for (const SQL::Purchasables& item : Store::self->GetPurchasables(kConsumable)) {
        const platform::Product* product = Shop::OfferedProduct(products, item, HERE_CALLER);
        if (!product)
            continue;
        const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_PURCHASABLES, item.Id);
        // Goods marked SaleOnly need a running sale; other goods may go on with a null sale, which
        // the tap later passes on as a ruleset, type and id of -1.
        if (item.SaleOnly != 0) {
            if (!sale) {
                Log::Info("PURCHASABLE DOES NOT HAVE SALE: " + item.BundleID());
                continue;
            }
            Log::Info("PURCHASABLE HAS SALE: " + item.BundleID());
        }
        // The offers of other sales stand on the offers tab.
        if (sale && sale->Id() != SalesManager::kFirstTimeBuyerSale)
            continue;
        if (!mGemsTab) {
            LOG_ERROR(Store, "Gems tab is NULL");
            continue;
        }
        const UIElement card = Shop::NewCard("UI/Panels/Shop/IAPGemBundle", mGemsTab, item.Id);
        if (!card)
            return;
        Shop::CardPart(card, "lblIAPTitleTop").SetText(product->localizedTitle);
        const auto reward = GameValues::self->GetPurchasableReward(item.Id);
        std::string icon = item.Icon.value_or("");
        const int ruleset = Shop::RulesetOf(sale);
        // The newcomer's pack opens its own popup, which is given only the ruleset and finds the
        // goods and price in these members. The other bundles carry copies in their handler,
        // because item and product belong to the loop.
        if (item.Id == kFirstTimePack) {
            mFirstTimePackPurchasable = item;
            mFirstTimePackProduct = *product;
            icon = Shop::kFirstTimePackIcon;
            card.OnClick(Guard(this, [this, ruleset] { _IAPFirstBuyerPack(ruleset); }));
        } else {
            card.OnClick(Guard(this, [this, item, reward, product = *product, sale] {
                const int ruleset = Shop::RulesetOf(sale);
                _GiftingIAP(item, reward, product, sale, ruleset, sale ? Store::ITEM_TYPE_PURCHASABLES : -1,
                            sale ? item.Id : -1);
            }));
        }
        // One sprite serves both the picture and its shadow; when it does not load, the card keeps
        // those of its template.
        if (const auto sprite = Gfx::TryLoad<Sprite>("UI/Sprites/" + icon)) {
            Shop::CardPart(card, "imgGems").SetSprite(sprite);
            Shop::CardPart(card, "shadow").SetSprite(sprite);
        }
        if (reward)
            Shop::CardPart(card, "imgGems/lblItemCount").SetText(std::to_string(reward->Quantity));
        Shop::CardPart(card, "lblText").SetText(product->localizedPriceString);
    }
}
