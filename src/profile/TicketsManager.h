#pragma once

#include "app/Prelude.h"

class WebRequest;

namespace Quorvane::Currencies::Tickets {

/// Prices and buys battle tickets, which cost more with each one bought on the same day.
class TicketsManager : public Tracked {
public:
    static inline Lazy<TicketsManager> self;

    /// -1 when today's purchases are used up.
    int GetTicketPrice() const;
    /// Whether the player has room for another ticket.
    bool AreTicketsAvailable() const;
    bool CanUnlockAdditionalTickets() const;
    void PurchaseTicket();
    void OnPurchaseTicket(const WebRequest& webRequest, int ticketPrice);
};

} // namespace Quorvane::Currencies::Tickets
