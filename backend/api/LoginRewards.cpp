// The month's calendar: the first login of a day is given its next card.

#include "backend/Rewards.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

engine::DateTime FirstOfMonth(engine::DateTime day)
{
    return engine::DateTime::From(day.Year(), day.Month(), 1);
}

void GrantDue(Visit& visit, Json& data)
{
    Account& account = visit.account;
    const engine::DateTime today = DesignDay(visit.now);
    const engine::DateTime last = DesignDay(account.lastLoginReward);
    if (today <= last)
        return;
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
    Rewards rewards(visit);
    rewards.GrantRow(*card, card->Quantity);
    data["incentive_reward"] = rewards.Object();
}

} // namespace

void AddLoginRewards(Api& api)
{
    api.OnLoginDue(GrantDue);
    api.OnLoginData([](Visit& visit, Json& data) { data["incentive_count"] = visit.account.loginStreak; });
}

} // namespace backend
