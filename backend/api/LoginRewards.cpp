// The month's calendar: the first login of a day makes its next card due, and the player's Collect hands it over.

#include "backend/Rewards.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

engine::DateTime FirstOfMonth(engine::DateTime day)
{
    return engine::DateTime::From(day.Year(), day.Month(), 1);
}

/// The id of the card that waits to be collected, 0 when none does.
Json& DueCard(Account& account)
{
    Json& due = account.topics["calendar"]["due"];
    if (!due.is_number_integer())
        due = 0;
    return due;
}

/// Gives the waiting card, if there is one, and writes down what it gave.
Json HandOver(Visit& visit)
{
    Json& due = DueCard(visit.account);
    const auto card = visit.design.Find<SQL::LoginIncentiveRewards>(due.get<int>());
    due = 0;
    Rewards rewards(visit);
    if (card)
        rewards.GrantRow(*card, card->Quantity);
    return rewards.Object();
}

/// What a card holds, as the login tells of it before it is collected.
Json Preview(const SQL::LoginIncentiveRewards& card)
{
    return {{"reward_type_id", card.RewardTypeId},
            {"resource_id", card.ResourceId},
            {"resource_tier_id", card.ResourceTierId},
            {"quantity", card.Quantity}};
}

void MakeDue(Visit& visit, Json& data)
{
    Account& account = visit.account;
    const engine::DateTime today = DesignDay(visit.now);
    const engine::DateTime last = DesignDay(account.lastLoginReward);
    if (today > last) {
        // A card of an earlier day that was not collected is the player's all the same, with this login's balances.
        if (DueCard(account) != 0)
            HandOver(visit);
        account.lastLoginReward = visit.Seconds();
        if (FirstOfMonth(today) != FirstOfMonth(last))
            account.loginStreak = 0;
        const auto card = visit.design.QueryFirst<SQL::LoginIncentiveRewards>(
            "SELECT r.* FROM login_incentive_rewards r JOIN login_incentives c ON c.id = r.login_incentive_id "
            "WHERE c.start_date = ? ORDER BY r.id LIMIT 1 OFFSET ?;",
            {DayText(FirstOfMonth(today)), account.loginStreak});
        if (!card)
            return;
        ++account.loginStreak;
        DueCard(account) = card->Id;
    }
    // Also at a later login of the same day, while the card still waits.
    if (const auto card = visit.design.Find<SQL::LoginIncentiveRewards>(DueCard(account).get<int>()))
        data["incentive_reward"] = Preview(*card);
}

Json Collect(Call& call)
{
    Require(DueCard(call.account) != 0, ApiError::NotAvailable);
    return HandOver(call);
}

} // namespace

void AddLoginRewards(Api& api)
{
    api.OnLoginDue(MakeDue);
    api.OnLoginData([](Visit& visit, Json& data) { data["incentive_count"] = visit.account.loginStreak; });
    api.Get("collect-login-reward", Collect);
}

} // namespace backend
