/*
 * Holds the pieces that the shop screens share: price and countdown texts, cards made from
 * templates, sale and product lookups, and the rows that list rewards. The functions keep no state
 * of their own and work on the elements and ids they are given. A failed card or product lookup
 * gives the caller an empty or null result to test.
 */
#include "screens/shop/ShopCommon.h"

#include "app/LogManager.h"
#include "battle/units/Numeric.h"
#include "content/design/GameValues.h"
#include "screens/ScreenCommon.h"
#include "store/Store.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"

#include <cmath>

using namespace Screens;

namespace {

std::string Quantity(int quantity, const std::string& what)
{
    return Format("{0} {1}", quantity, what);
}

} // namespace

namespace Shop {

std::string GemPrice(int amount)
{
    return Format("<sprite=3> {0}", amount);
}

std::string GemBalance(int amount)
{
    return Format("<sprite=3> {0}", Numeric::Format(amount));
}

void ClearCards(const UIElement& tab)
{
    if (!tab)
        return;
    for (Node* card : tab->Children())
        card->Destroy();
}

// Loads the template into the tab, or without a parent when the tab is empty. The id becomes the
// node's name, and a failed load returns an empty element that callers have to test.
UIElement NewCard(const std::string& templatePath, const UIElement& tab, int id)
{
    const Ref<Node> card = tab ? Gfx::TryLoad(templatePath, tab) : Gfx::TryLoad(templatePath);
    if (card)
        card->SetName(std::to_string(id));
    return card;
}

// The name is taken relative to kCardBody, so callers leave that prefix out.
UIElement CardPart(const UIElement& card, std::string_view name)
{
    return card.Optional(std::string(kCardBody) + std::string(name));
}

const platform::Product* OfferedProduct(const platform::ProductCollection& products, const SQL::Purchasables& item,
                                        LogCaller caller)
{
    // A product that is unknown and one that cannot be bought now end alike: the error is logged
    // under the caller's name and null is returned.
    const platform::Product* product = products.WithID(item.BundleID());
    if (!product || !product->availableToPurchase) {
        LogManager::Error(LogTypes::Store, caller.Name() + "\nProduct is NULL or not available to purchase");
        return nullptr;
    }
    return product;
}

SalesEventPtr BestSale(int itemTypeId, int resourceId)
{
    return SalesManager::self->FindBestSalesEventForItem(itemTypeId, resourceId);
}

int RulesetOf(const SalesEventPtr& sale)
{
    // Without a sale the id is -1, the same value the bulk purchase passes on for no ruleset.
    return sale ? sale->ValidatedRuleset().Id() : -1;
}

std::string FreePullText(TimeSpan left, bool onTwoLines)
{
    // Counted in whole seconds up, so that the last second before the pull is free reads 1 rather than 0.
    left = TimeSpan::FromSeconds(std::ceil(left.TotalSeconds()));
    const std::string pattern = onTwoLines ? "{3}\n{0: 00}:{1: 00}:{2: 00}" : "{3}{0: 00}:{1: 00}:{2: 00}";
    return Format(pattern, left.Hours(), left.Minutes(), left.Seconds(),
                  Screens::Tr(Screens::Str::Shop_FreePullFormat));
}

// Adds one row for a reward, loaded from a shared template into the list. Hero rows keep the mask
// and star, and the other kinds hide them through plainRow. A missing sprite leaves the template's
// image in place, and the text is still set.
void AddRewardRow(const UIElement& list, int rewardTypeId, int resourceId, int quantity)
{
    const auto plainRow = [&] {
        const UIElement row = UIElement(Gfx::Load("UI/Popups/Gifting/SaleDetailsItem", list));
        row["Image/Mask"].Hide();
        row["Image/Star"].Hide();
        return row;
    };
    const auto plain = [&](SpritePtr sprite, const std::string& text) {
        const UIElement row = plainRow();
        if (sprite)
            row["Image"].SetSprite(sprite);
        row["Text"].SetText(text);
    };
    switch (rewardTypeId) {
    case Store::REWARD_TYPE_HERO_FRAGMENTS: {
        const UIElement row = UIElement(Gfx::Load("UI/Popups/Gifting/SaleDetailsItem", list));
        if (const auto portrait = Gfx::TryLoad<Sprite>(Format("UI/Sales/reward_hero_{0}", resourceId)))
            row["Image/Mask/Hero"].SetSprite(portrait);
        row["Text"].SetText(Quantity(quantity, Tr(Str::Barracks_HFrags)));
        break;
    }
    case Store::REWARD_TYPE_ITEM_FRAGMENTS:
        plain(Gfx::TryLoad<Sprite>(Format("UI/ItemIcons/{0}", resourceId)),
              Quantity(quantity, Tag("DisplayName_Items{0}", resourceId)));
        break;
    case Store::REWARD_TYPE_TICKETS:
        plain(Gfx::TryLoad<Sprite>("UI/Sprites/icon_ticket"), Quantity(quantity, Tr(Str::Tickets)));
        break;
    case Store::REWARD_TYPE_GEMS:
        plain(Gfx::TryLoad<Sprite>("UI/Sprites/icon_coin_05"), Quantity(quantity, Tr(Str::Coins)));
        break;
    case Store::REWARD_TYPE_POWERUPS: {
        // A powerup that is not found keeps the row's own image and text.
        const UIElement row = plainRow();
        const auto powerup = GameValues::self->GetPowerup(resourceId);
        if (!powerup)
            break;
        if (const auto sprite = Gfx::TryLoad<Sprite>(Format("UI/Powerups/{0}", powerup->PowerupTypeId)))
            row["Image"].SetSprite(sprite);
        row["Text"].SetText(Quantity(quantity, Tag("DisplayName_Powerups{0}", resourceId)));
        break;
    }
    // Rows are loaded inside the cases, so a type that is not listed adds nothing to the list.
    default: break;
    }
}

} // namespace Shop
