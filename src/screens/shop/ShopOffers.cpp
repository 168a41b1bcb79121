/*
 * Fills the offers tab and opens the two popups through which its goods are bought.
 * PopulateSaleBundles makes cards for goods sold only in a sale; a tap leads to _IAPFirstBuyerPack
 * for the newcomer's pack and to OnSaleDetails for the rest, and both popups hand their buttons to
 * _OnGiftButs. The pack's goods and price come from members that the filling of the gems tab sets;
 * without them the popup has no price to show and its buttons buy nothing.
 * ActiveSaleDetailsPopup_Destructed drops the reference to the details popup when that popup goes.
 */
#include "screens/shop/ShopPanel.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Layout.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/Store.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIPopup.h"

using namespace Screens;

namespace {

using Placement = Quorvane::Occasions::Placement;

constexpr int kConsumable = 1;
constexpr int kFirstTimePack = 1;

// The default of 30 serves the two fixed lines in OnSaleDetails; the newcomer's pack passes its
// real quantity.
std::string HeroShards(int heroId, int quantity = 30)
{
    return Tr(Str::Shop_HeroSoulstones, quantity, Tag("DisplayName_Heroes{0}", heroId));
}

/// The soulstones that the first step of a purchasable holds, if any.
std::optional<SQL::PurchasableStepRewards> HeroReward(int purchasableId)
{
    const auto steps = Store::self->GetPurchasableSteps(purchasableId);
    if (steps.empty())
        return std::nullopt;
    for (const SQL::PurchasableStepRewards& reward : Store::self->GetPurchasableStepRewards(steps.front().Id)) {
        if (reward.RewardTypeId == Store::REWARD_TYPE_HERO_FRAGMENTS)
            return reward;
    }
    return std::nullopt;
}

/// The pack's soulstones as the purchase gives them, so that the popup promises no other hero than the server grants.
void ShowPackHero(const UIElement& row)
{
    // A pack without soulstones hides the row instead of leaving the layout's own text in view.
    const auto hero = HeroReward(kFirstTimePack);
    row.Show(hero.has_value());
    if (!hero)
        return;
    row.Optional("Text").SetText(HeroShards(hero->ResourceId, hero->Quantity));
    if (const auto portrait = Gfx::TryLoad<Sprite>(Format("UI/Sales/reward_hero_{0}", hero->ResourceId)))
        row.Optional("Image").SetSprite(portrait);
}

} // namespace

void ShopPanel::_IAPFirstBuyerPack(int rulesetID)
{
    // As the other purchases: one at a time, or the popups would pile up behind one another.
    if (MenuPopupShowing())
        return;
    mGiftCounter = 0;
    const auto popup = UIPopup::Create(Gfx::Load("UI/Popups/gifting/FirstTimeBuyerPack"), UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    const UIElement dialog = popup->Find("BG");
    dialog.Optional("Title").SetText(Tag("DisplayName_StoreSales1"));
    dialog.Optional("MidPanel/Text").SetText(Tr(Str::Shop_FTBPDesc));
    dialog.Optional("Bonus").SetText(Tr(Str::Shop_SubSubtitle));
    dialog.Optional("Content/0/Text").SetText(Tr(Str::Shop_FTBPreward0));
    ShowPackHero(dialog.Optional("Content/1"));
    if (mFirstTimePackProduct)
        dialog.Optional("YesBut/Text").SetText(mFirstTimePackProduct->localizedPriceString);

    SalesEventPtr sale;
    if (const UIElement timer = dialog.Optional("Timer")) {
        // Null when the sale does not qualify now; then neither a countdown nor a closing time is
        // set.
        sale = SalesManager::self->FindQualified(SalesManager::kFirstTimeBuyerSale);
        if (const auto left = sale ? sale->ValidatedRuleset().GetTimeLeft() : std::nullopt) {
            // The popup closes when the sale runs out: with 90 seconds left, after 90 seconds. The
            // time in the text is the one left at opening.
            popup->SetAutoCloseTime(static_cast<float>(left->TotalSeconds()));
            timer.SetText("<color=#F1786FFF>" + TimeSpanToString(left) + "</color>");
        }
    }
    // Without a known pack there is nothing to buy, but the popup still tells of it.
    const std::optional<SQL::Purchasables> pack = mFirstTimePackPurchasable;
    // The handler holds its own copy of the pack, so refilling the gems tab while the popup is
    // open does not change what is bought.
    popup->SetButtonFunc(Guard(this,
                               [this, pack, sale, rulesetID](const std::string& name) {
                                   if (pack)
                                       _OnGiftButs(name, *pack, sale, rulesetID, Store::ITEM_TYPE_PURCHASABLES,
                                                   kFirstTimePack);
                               }),
                         true);
}

// An item gets a card when the store offers its product, it is marked SaleOnly, a sale is running
// for it, and that sale's placement is none or the sales tab.
void ShopPanel::PopulateSaleBundles(const platform::ProductCollection& products)
{
    for (const SQL::Purchasables& item : Store::self->GetPurchasables(kConsumable)) {
        const platform::Product* product = Shop::OfferedProduct(products, item, HERE_CALLER);
        if (!product)
            continue;
        const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_PURCHASABLES, item.Id);
        // When mShowSaleID names this sale, its details open during the fill. This stands before
        // the SaleOnly and placement tests, so it also works for a sale that gets no card here.
        if (sale && sale->Id() == mShowSaleID && sale->Id() != SalesManager::kFirstTimeBuyerSale)
            OnSaleDetails(item, *product, sale, Shop::RulesetOf(sale));
        if (item.SaleOnly == 0)
            continue;
        if (!sale) {
            Log::Info("PURCHASABLE DOES NOT HAVE SALE: " + item.BundleID());
            continue;
        }
        const Placement placement = OccasionsManager::self->GetSaleDisplayPlacement(sale->Id());
        if (placement != Placement::None && placement != Placement::SalesTab)
            continue;
        Log::Info("PURCHASABLE HAS SALE: " + item.BundleID());
        // Named by the sale's id, where the cards of the gems tab bear the purchasable's.
        const UIElement card = Shop::NewCard("UI/Panels/Shop/SalesCard", mSalesTab, sale->Id());
        if (!card)
            continue;
        if (const auto frame = Gfx::TryLoad<Sprite>(Format("UI/Sales/frame_shopcard_sale_{0}", sale->Id())))
            card["imgBackground"].SetSprite(frame);
        const UIElement body = card[Shop::kCardBody];
        body["lblTitle"].SetText(product->localizedTitle);
        body["Ribbon/lblText"].SetText(Tag("Saleid_14_Subtitle"));
        body["lblPrice"].SetText(Format("{0} {1}", product->isoCurrencyCode, product->localizedPriceString));
        // The newcomer's pack is on offer as much as any other sale, and opens its own popup here as on the Gems tab.
        if (sale->Id() == SalesManager::kFirstTimeBuyerSale) {
            if (const auto icon = Gfx::TryLoad<Sprite>(Format("UI/Sprites/{0}", Shop::kFirstTimePackIcon)))
                body["imgChests"].SetSprite(icon);
            card.OnClick(Guard(this, [this, sale] { _IAPFirstBuyerPack(Shop::RulesetOf(sale)); }));
        } else {
            // Item and product are copied, since the handler outlives this loop; the ruleset is
            // read at the tap.
            card.OnClick(Guard(this, [this, item, product = *product, sale] {
                OnSaleDetails(item, product, sale, Shop::RulesetOf(sale));
            }));
        }
    }
    if (const auto grid = mSalesTab.Get<GridGroup>()) {
        const auto* qualified = SalesManager::self->QualifiedSaleEvents();
        Margins padding = grid->Padding();
        // The count is of qualified sales, not of cards made. From three on the cards are aligned
        // to the top, fewer start at the top left with a margin of 20; the sides not set here keep
        // what the grid has.
        if (qualified && qualified->size() >= 3) {
            grid->SetAlignment(Align::Top);
            padding.right = 0;
        } else {
            grid->SetAlignment(Align::TopLeft);
            padding.left = 20;
        }
        grid->SetPadding(padding);
    }
}

// The sale must not be null: it is read without a check, and the calls above pass only one they
// have tested.
void ShopPanel::OnSaleDetails(const SQL::Purchasables& purchasable, const platform::Product& product,
                              const SalesEventPtr& salesEvent, int rulesetID)
{
    mGiftCounter = 0;
    const auto popup = UIPopup::Create(Gfx::Load("UI/Popups/Gifting/SaleDetails"), UIPopup::kPopupType::Menu);
    if (!popup)
        return;
    mActiveSaleDetailsPopup = popup;
    mActiveSalesEvent = salesEvent;
    const UIElement dialog = popup->Find("BG");
    const int saleId = salesEvent->Id();
    dialog.Optional("Title").SetText(Tag("Saleid_{0}_Title", saleId));
    dialog.Optional("MidPanel/Text").SetText(Tag("Saleid_{0}_Desc", saleId));
    dialog.Optional("Bonus").SetText(Tr(Str::Shop_SubSubtitle));

    const UIElement list = dialog["Content/svRewards/Viewport/Content"];
    // The list is a column that fits its rows, so it takes the height of what it holds by itself.
    for (const auto& [type, items] : salesEvent->GetItems()) {
        if (type != Store::ITEM_TYPE_PURCHASABLES)
            continue;
        // The list covers the purchasables of the whole sale, not just the one being bought; those
        // the store cannot find are skipped.
        for (const auto& [id, item] : items) {
            const auto offered = Store::self->GetPurchasable(item->ResourceId(), Store::ITEM_TYPE_PURCHASABLES);
            if (!offered)
                continue;
            // Only the first step's rewards are listed, as in HeroReward.
            if (const auto steps = Store::self->GetPurchasableSteps(offered->Id); !steps.empty()) {
                for (const auto& reward : Store::self->GetPurchasableStepRewards(steps.front().Id))
                    Shop::AddRewardRow(list, reward.RewardTypeId, reward.ResourceId, reward.Quantity);
            }
            if (offered->VipPoints >= 1) {
                // VIP points belong to the purchasable and not to a step's rewards, so their row
                // is built here instead of by AddRewardRow, without a picture.
                const UIElement row = UIElement(Gfx::Load("UI/Popups/Gifting/SaleDetailsItem", list));
                row["Image"].Hide();
                // The account's VIP: the text VIP names the club's.
                row["HeaderText"].SetText(Tr(Str::Shop_VIP));
                row["Text"].SetText(Format("{0} {1}", offered->VipPoints, Tr(Str::VIPPoints)));
            }
        }
    }

    if (const auto picture = Gfx::TryLoad<Sprite>(Format("UI/Sales/icon_sale_{0}", saleId)))
        dialog.Optional("MidPanel/Image").SetSprite(picture);
    dialog.Optional("Content/0/Text").SetText(HeroShards(35));
    dialog.Optional("Content/1/Text").SetText(HeroShards(34));
    dialog.Optional("Content/3/VIPText").SetText(Tr(Str::Shop_VIP));
    dialog.Optional("Content/3/Text").SetText(Tr(Str::Shop_InstantVIP_1200));
    dialog.Optional("YesBut/Text").SetText(product.localizedPriceString);
    popup->SetButtonFunc(Guard(this,
                               [this, purchasable, salesEvent, rulesetID](const std::string& name) {
                                   _OnGiftButs(name, purchasable, salesEvent, rulesetID, Store::ITEM_TYPE_PURCHASABLES,
                                               purchasable.Id);
                               }),
                         true);
    // Subscribed so that mActiveSaleDetailsPopup does not go on naming a popup that is gone.
    popup->Destructed.Add(this, &ShopPanel::ActiveSaleDetailsPopup_Destructed);
}

void ShopPanel::ActiveSaleDetailsPopup_Destructed(UIPopup& popup)
{
    popup.Destructed.Remove(this, &ShopPanel::ActiveSaleDetailsPopup_Destructed);
    // Another details popup may have opened before this one went: if B has replaced A, the end of
    // A must not clear B.
    if (mActiveSaleDetailsPopup.Get() == &popup)
        mActiveSaleDetailsPopup = nullptr;
}
