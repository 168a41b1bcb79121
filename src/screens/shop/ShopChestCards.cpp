/*
 * Builds the chest tab: the ticket card first, then cards for the stocked chests that pass the
 * placement, lock and prestige checks, and the guild chest card last. Cards are loaded from
 * templates and wired to handlers; a chest card opens the details dialog, while the ticket card
 * buys directly. Whether a chest is free is recorded in panel members as its card is made.
 */
#include "screens/shop/ShopPanel.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "engine/widgets/Button.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/ShopPanelMB.h"
#include "profile/TicketsManager.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/Price.h"
#include "store/Store.h"
#include "store/occasions/OccasionsManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/PopupOperations.h"

using namespace Screens;
using Quorvane::Currencies::Tickets::TicketsManager;

namespace {

using Placement = Quorvane::Occasions::Placement;

constexpr int kKeepsakeChest = 40;
constexpr int kClubChestVipLevel = 15;
void ShowBadge(const UIElement& card, bool shown)
{
    card.Optional("Notif").Show(shown);
}

// Lets through a chest with no placement or one placed in the case tab. Chest 40 is refused in
// both cases, and a case tab placement is also held back while a teaching moment is executing.
bool MayShow(int chestId)
{
    const Placement placement = OccasionsManager::self->GetGachaDisplayPlacement(chestId);
    if (placement != Placement::None && placement != Placement::CaseTab)
        return false;
    return chestId != kKeepsakeChest &&
           !(placement == Placement::CaseTab && TeachingMomentsManager::self->IsExecuting());
}

/// The first qualified sale whose first chest is this one.
SalesEventPtr StepGachaSale(int chestId)
{
    const auto* qualified = SalesManager::self->QualifiedSaleEvents();
    if (!qualified)
        return nullptr;
    for (const auto& [id, sale] : *qualified) {
        const IItem* first = sale->GetFirstItem(Store::ITEM_TYPE_CHESTS);
        if (first && first->ResourceId() == chestId)
            return sale;
    }
    return nullptr;
}

void QueueTicketError(Str text)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", text);
}

} // namespace

void ShopPanel::PopulateChestItems()
{
    _MakeTicketCard();
    const int round = Account().HighestPrestigeRound();
    for (const int id : Store::self->ChestKeys()) {
        const SQL::Chests& chest = Store::self->Chests().at(id);
        // Both ends of the prestige range count: with Min 2 and Max 5 a highest round of 5 still
        // shows the chest, and 6 does not.
        if (!MayShow(id) || chest.Locked != 0 || chest.Min > round || chest.Max < round)
            continue;
        if (chest.SaleOnly == 1) {
            Log::Warning("Sale Only Chest found");
            // A sale-only chest gets a card only if a qualified sale leads with it; otherwise it
            // is passed over.
            if (StepGachaSale(id)) {
                Log::Info("You qualify for this gotcha!");
                _MakeStepGacha(chest);
            }
        } else {
            _MakeChestCard(chest);
        }
    }
    _MakeGuildChestCard();
}

void ShopPanel::_MakeTicketCard()
{
    const UIElement card = Shop::NewCard("UI/Panels/Shop/IAPTicket", mChestsTab, 0);
    if (!card)
        return;
    card->SetSiblingIndex(0);
    card->SetName("Ticket");
    // RefreshTickets works on mTicketItem, so the member must be set before the call below.
    mTicketItem = card;
    Shop::CardPart(card, "lblIAPTitleTop").SetText(Tr(Str::BattleTicket));
    RefreshTickets();
}

void ShopPanel::RefreshTickets()
{
    const UIElement price = Shop::CardPart(mTicketItem, "lblText");
    if (!price || !mTicketItem.Get<Button>())
        return;
    const int ticketPrice = TicketsManager::self->GetTicketPrice();
    // -1 stands for no ticket on offer: the price gives way to the limit text, and a tap queues an
    // error instead of a purchase.
    if (ticketPrice == -1) {
        price.SetText(Tr(Str::Shop_TicketLimit));
        mTicketItem.OnClick([] { QueueTicketError(Str::Shop_Tickets_UnlockTickets); });
        return;
    }
    price.SetText(Shop::GemPrice(ticketPrice));
    // With a cap of 5, holding 4 tickets still buys and holding 5 queues the cap error.
    if (Account().Tickets() < Account().TicketCap())
        mTicketItem.OnClick([] { TicketsManager::self->PurchaseTicket(); });
    else
        mTicketItem.OnClick([] { QueueTicketError(Str::Shop_TicketCap); });
}

void ShopPanel::_MakeChestCard(const SQL::Chests& chest)
{
    const UIElement card = Shop::NewCard("UI/Panels/Shop/IAPChest", mChestsTab, chest.Id);
    if (!card)
        return;
    if (IsGoldChest(chest.Id) && ShopPanelMB::self)
        ShopPanelMB::self->m_GoldChestItemButton = card;
    ShowBadge(card, false);
    Shop::CardPart(card, "lblIAPTitleTop").SetText(Tag("DisplayName_Chests{0}", chest.Id));
    if (const auto sprite = Gfx::TryLoad<Sprite>("UI/Sprites/GachaChests/" + chest.Icon))
        Shop::CardPart(card, "imgChests").SetSprite(sprite);
    // The handlers take the chest by value, because the reference passed in need not last until a
    // tap.
    card.OnClick(Guard(this, [this, chest] { _OnBuyBut(chest, nullptr); }));
    card.Optional("DropRateBut").OnClick(Guard(this, [this, chest] { _OnDropRateBut(chest, nullptr); }));

    int price = chest.Cost;
    if (const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_CHESTS, chest.Id)) {
        // The discount is a fraction, so 0.25 puts 25 into the ribbon text.
        const float discount = sale->GetDiscount(Store::ITEM_TYPE_CHESTS, chest.Id);
        price = Quorvane::Sales::DiscountedPrice(chest.Cost, discount);
        if (const UIElement ribbon = Shop::CardPart(card, "Ribbon")) {
            ribbon["Text"].SetText(Tr(Str::Shop_RibbonDiscount, discount * 100));
            ribbon.Show();
        }
    }
    const UIElement priceText = Shop::CardPart(card, "lblText");
    priceText.SetText(price > 0 ? Shop::GemPrice(price) : Tr(Str::Shop_Free));
    bool isFree = false;
    if (priceText && chest.FreePull >= 1) {
        if (ShopPanelMB::self)
            ShopPanelMB::self->m_FreeChestItemButton = card;
        isFree = _ShowFreePull(card, chest);
    }
    mCurrentChests[chest.Id] = isFree;
}

// Returns whether the next free pull is due, an exact match with the current time included. The
// card joins mFreeChests either way. A due pull overwrites the price text with the free label, and
// a pending one with the time left, so this has to run after the price is set.
bool ShopPanel::_ShowFreePull(const UIElement& card, const SQL::Chests& chest)
{
    const DateTime next = Account().GetFreePullTimer(chest.Id);
    const DateTime now = Time::UtcNow();
    mIsFreeChestAvailable = next <= now;
    mFreeChests.emplace_back(card, chest);
    if (mIsFreeChestAvailable) {
        ShowBadge(card, true);
        Shop::CardPart(card, "lblText").SetText(Tr(Str::Shop_Free));
    } else {
        Shop::CardPart(card, "lblText").SetText(Shop::FreePullText(next - now, false));
    }
    return mIsFreeChestAvailable;
}

void ShopPanel::_MakeGuildChestCard()
{
    const UIElement card = Shop::NewCard("UI/Panels/Shop/GuildChest", mChestsTab, 0);
    if (!card)
        return;
    card->SetName("GuildChest");
    Shop::CardPart(card, "lblIAPTitleTop").SetText(Tr(Str::Shop_ClubCase));
    const auto today = GameValues::self->GetTodayGuildChest();
    // Below guild VIP rank 15 the card stays in the tab with its title, but gets no price and no
    // click handlers.
    if (Account().GuildVIPRank() < kClubChestVipLevel)
        return;
    if (!today) {
        Shop::CardPart(card, "Text").SetText(Tr(Str::Shop_ClubChestUnavailable));
        return;
    }
    Shop::CardPart(card, "Text").SetText("");
    Shop::CardPart(card, "Image").Hide();
    Shop::CardPart(card, "imgChests").Tint(Color::White());
    Shop::CardPart(card, "lblText").SetText(today->Cost >= 1 ? Shop::GemPrice(today->Cost) : Tr(Str::Shop_Free));
    card.Optional("DropRateBut").OnClick(Guard(this, [this, chest = *today] { _OnDropRateGuildChestBut(chest); }));
    card.OnClick(Guard(this, &ShopPanel::_OnBuyGCBut));
}
