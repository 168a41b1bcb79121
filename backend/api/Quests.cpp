// The current quests: a free slot gets a new one at each refresh, three times a day.

#include "backend/Rewards.h"
#include "backend/api/Currencies.h"
#include "backend/api/Topics.h"
#include "online/wire/Protocols.h"

namespace backend {
namespace {

constexpr std::size_t kSlots = 3;
constexpr std::size_t kSubscriberSlots = 4;
constexpr int kRefreshFeature = 2;
constexpr int kRefreshesPerDay = 3;

/// Adds a quest that the account has not got and has come far enough for.
std::optional<int> Assign(Visit& visit)
{
    Account& account = visit.account;
    auto quests = visit.design.Query<SQL::Quests>("SELECT * FROM quests WHERE enabled AND min <= ?;",
                                                  {std::max(account.round, account.highestPrestigeRound)});
    std::erase_if(quests, [&](const SQL::Quests& quest) { return account.quests.contains(quest.Id); });
    if (quests.empty())
        return std::nullopt;
    return account.quests.emplace(visit.realm.Pick(quests).Id, 0).first->first;
}

int RefreshesPerDay(Visit& visit)
{
    return std::clamp(visit.design.OccasionFeature(kRefreshFeature, visit.now, kRefreshesPerDay), 1, 24);
}

/// A traded quest holds the next trade back until 10:00 UTC, or, when it was traded later in the day, for a
/// day's share of an hour past 10:00.
bool MayDiscard(Visit& visit)
{
    constexpr int kTurnHour = 10;
    if (visit.account.lastQuestDiscard == 0)
        return true;
    const auto last = engine::DateTime::FromUnixSeconds(static_cast<double>(visit.account.lastQuestDiscard));
    engine::DateTime allowed = last.Date().AddHours(kTurnHour);
    if (allowed < last)
        allowed = allowed.AddHours(1.0f / static_cast<float>(RefreshesPerDay(visit)));
    return visit.now >= allowed;
}

/// Assigns a quest for each refresh since the last call, and returns the new ones.
std::vector<int> Refresh(Visit& visit)
{
    Account& account = visit.account;
    const int period = 24 / RefreshesPerDay(visit) * 3600;
    std::int64_t due = visit.Seconds() / period - std::exchange(account.lastQuestRefresh, visit.Seconds()) / period;

    const std::size_t slots = account.subscribedUntil > visit.Seconds() ? kSubscriberSlots : kSlots;
    std::vector<int> assigned;
    for (; due > 0 && account.quests.size() < slots; --due) {
        const std::optional<int> id = Assign(visit);
        if (!id)
            break;
        assigned.push_back(*id);
    }
    return assigned;
}

void WriteLoginData(Visit& visit, Json& data)
{
    Json quests = Json::object({{"current", ById(visit.account.quests)}});
    if (DesignDay(visit.account.lastQuestDiscard) == DesignDay(visit.now))
        quests["discard"] = visit.account.lastQuestDiscard;
    data["quests"] = Envelope(std::move(quests));
}

Json Complete(Call& call)
{
    const SQL::Quests quest = Require(call.design.Find<SQL::Quests>(call.Number(0)), ApiError::NotAvailable);
    const auto held = call.account.quests.extract(quest.Id);
    Require(!held.empty(), ApiError::NotOwned);
    Require(held.mapped() >= quest.Quantity, ApiError::NotYet);

    Rewards rewards(call);
    rewards.GrantRows(
        call.design.Query<SQL::QuestRewards>("SELECT * FROM quest_rewards WHERE quest_id = ?;", {quest.Id}));
    EarnForDeed(call, Deed::Quest, rewards.Object());
    return rewards.Object();
}

Json Discard(Call& call)
{
    const int id = call.Number(0);
    Require(call.account.quests.contains(id), ApiError::NotOwned);
    Require(MayDiscard(call), ApiError::NotYet);
    const int replacement = Require(Assign(call), ApiError::NotAvailable);
    call.account.quests.erase(id);
    call.account.lastQuestDiscard = call.Seconds();
    return Json::object({{"quest", replacement}});
}

} // namespace

void AddQuests(Api& api)
{
    api.OnLoginDue([](Visit& visit, Json&) { Refresh(visit); });
    api.OnLoginData(WriteLoginData);
    api.OnCheckin([](Visit& visit) {
        for (const int id : Refresh(visit))
            visit.Push(Message(Protocols::MessageServer::SV_QUEST).WriteVarUlong(id));
    });
    api.Get("complete-quest/*", Complete);
    api.Get("discard-quest/*", Discard);
}

} // namespace backend
