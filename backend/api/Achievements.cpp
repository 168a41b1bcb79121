// Claiming the degrees of achievements, lowest first.

#include "backend/Rewards.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

void WriteLoginData(Visit& visit, Json& data)
{
    Json achievements = Json::object();
    // "last" carries the quantity of the highest degree claimed, not the id of that degree.
    for (const auto& [id, progress] : visit.account.achievements)
        achievements[std::to_string(id)] = {{"quantity", progress.quantity}, {"last", progress.claimed}};
    data["achievements"] = Envelope(std::move(achievements));
}

Json Redeem(Call& call)
{
    const int id = call.Number(0);
    Account::Achievement& progress = call.account.achievements[id];
    // Claims are remembered as a quantity, so the next degree is the smallest one above it: with
    // 10 claimed and degrees at 10, 50 and 100, this finds 50.
    const auto next = call.design.QueryFirst<SQL::AchievementDegrees>(
        "SELECT * FROM achievement_degrees WHERE achievement_id = ? AND quantity > ? ORDER BY quantity;",
        {id, progress.claimed});
    // The client must name exactly that degree. None can be skipped, and a repeated request is
    // refused because the next degree has another id.
    Require(next && next->Id == call.Number(1), ApiError::NotAvailable);
    Require(progress.quantity >= next->Quantity, ApiError::NotYet);
    progress.claimed = next->Quantity;

    Rewards rewards(call);
    rewards.GrantRows(call.design.Query<SQL::AchievementDegreeRewards>(
        "SELECT * FROM achievement_degree_rewards WHERE achievement_degree_id = ?;", {next->Id}));
    return rewards.Object();
}

} // namespace

void AddAchievements(Api& api)
{
    api.OnLoginData(WriteLoginData);
    api.Get("redeem-achievement/*/*", Redeem);
}

} // namespace backend
