// Battle tickets: filled up to the cap once a day, and sold at a price that rises with each purchase of the day. The
// login also tells the level that the player has reached on each multiplayer boss, which the tickets are spent on.

#include "backend/Api.h"
#include "backend/api/Topics.h"
#include "engine/core/Strings.h"
#include "online/wire/Protocols.h"

namespace backend {
namespace {

/// True when it gave any.
bool Refill(Visit& visit)
{
    Account& account = visit.account;
    if (DesignDay(visit.now) <= DesignDay(account.lastTicketRefill))
        return false;
    account.lastTicketRefill = visit.Seconds();
    const int before = std::exchange(account.tickets, std::max(account.tickets, account.TicketCap()));
    return account.tickets > before;
}

std::optional<int> Price(Call& call, int boughtToday)
{
    for (const auto& roll : call.design.Query<SQL::TicketRolls>(
             "SELECT * FROM ticket_rolls WHERE vip_level <= ? ORDER BY vip_level;", {call.account.VipLevel()})) {
        if (boughtToday < roll.Quantity)
            return roll.Cost;
        boughtToday -= roll.Quantity;
    }
    return std::nullopt;
}

Json Purchase(Call& call)
{
    Account& account = call.account;
    Require(account.tickets < account.TicketCap(), ApiError::LimitReached);
    const int price = Require(Price(call, account.today["tickets"]++), ApiError::LimitReached);
    Spend(account.gems, price, ApiError::NotEnoughGems);
    ++account.tickets;
    return {};
}

/// The level at which each boss fought so far comes next, by boss id.
Json Progressions(const Account& account)
{
    Json rows = Json::array();
    for (const auto& [boss, level] : engine::json::Object(account.topics, "bossLevels").items()) {
        if (const auto id = engine::ParseNumber<int>(boss))
            rows.push_back({{"boss_id", *id}, {"level", engine::json::AsInt(level)}});
    }
    return {{"data", std::move(rows)}};
}

} // namespace

void AddTickets(Api& api)
{
    api.OnLoginDue([](Visit& visit, Json&) { Refill(visit); });
    api.OnLoginData([](Visit& visit, Json& data) {
        data["tickets"] = visit.account.tickets;
        data["tickets_day"] = visit.account.today["tickets"];
        data["progressions"] = Progressions(visit.account);
    });
    api.OnCheckin([](Visit& visit) {
        if (Refill(visit))
            visit.Push(Message(Protocols::MessageServer::SV_TICKETS).WriteVarUlong(visit.account.tickets));
    });
    api.Get("purchase-ticket", Purchase);
}

} // namespace backend
