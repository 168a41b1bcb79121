/*
 * Sells battle tickets one at a time: PurchaseTicket asks the server, and only a good answer makes
 * OnPurchaseTicket take the gems and add the ticket. The price follows from the number bought
 * today and is read when the answer arrives, before that number goes up. The local account is used
 * without a check, so it must exist before a price or a purchase is asked for.
 */
#include "profile/TicketsManager.h"

#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "metrics/MetricsManager.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopPanel.h"
#include "ui/UIPopup.h"

namespace Quorvane::Currencies::Tickets {

using Profile::LocalAccount;

namespace {

void GrantTicket(int price)
{
    UserData& account = *LocalAccount();
    account.SpendGems(price, UserData::kSpendTarget::Tickets, 0, 1);
    account.SetTickets(Profile::Add(account.Tickets(), 1));
    account.SetDailyTickets(account.DailyTickets() + 1);

    MetricsData& metrics = SessionMetrics();
    ++metrics.mTicketsPurchased;
    metrics.mMaxTicketPurchasedCost = std::max(metrics.mMaxTicketPurchasedCost, price);

    // The ticket card is a reward card: it waits behind any reward card already up rather than showing beside it.
    const auto popup = UIPopup::Load("ChestTickets", UIPopup::kPopupType::Rewards);
    popup->SetText(Locale::self->GetString(LocaleIds::kStrings::Inventory_Multiplier, "1"), "RewardText");
}

} // namespace

int TicketsManager::GetTicketPrice() const
{
    // The list's first entry is no price.
    const std::vector<int> prices = GameValues::self->GetTicketPrices();
    // With none bought today the price is entry 1. A list of four entries therefore sells three
    // tickets a day, and then the answer is -1.
    const std::size_t next = LocalAccount()->DailyTickets() + 1;
    return next < prices.size() ? prices[next] : -1;
}

bool TicketsManager::AreTicketsAvailable() const
{
    return LocalAccount()->Tickets() < LocalAccount()->TicketCap();
}

bool TicketsManager::CanUnlockAdditionalTickets() const
{
    // The first entry is left out of the count, so a list of five answers true only for a cap
    // below 4.
    return AreTicketsAvailable() && LocalAccount()->TicketCap() < std::ssize(GameValues::self->GetTicketPrices()) - 1;
}

void TicketsManager::PurchaseTicket()
{
    if (!AreTicketsAvailable()) {
        Profile::ShowError(LocaleIds::kStrings::Shop_Tickets_NoTicketsMaxVIPLevel);
        return;
    }
    WebAPI::self->PurchaseTicket(
        Guard(this, [this](const WebRequest& request) { OnPurchaseTicket(request, GetTicketPrice()); }));
}

void TicketsManager::OnPurchaseTicket(const WebRequest& webRequest, int ticketPrice)
{
    if (webRequest.IsOK())
        GrantTicket(std::max(ticketPrice, 0)); // "No price" must not pay the player a gem.
    else
        Profile::ShowApiErrors(webRequest);

    // Both panels are refreshed after a failure too, and either may be absent.
    if (ShopPanel::self) {
        ShopPanel::self->Refresh();
        ShopPanel::self->RefreshTickets();
    }
    if (GamePanel::self)
        GamePanel::self->RefreshGems();
}

} // namespace Quorvane::Currencies::Tickets
