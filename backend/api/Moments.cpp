// The lessons that follow the tutorial: which moments an account has still to see, and what completing each grants.

#include "backend/api/Moments.h"

#include "backend/Api.h"
#include "backend/Rewards.h"
#include "backend/api/Topics.h"

#include <algorithm>

namespace backend {
namespace {

constexpr int kFreeChestMoment = 1;
constexpr int kGoldChestMoment = 2;
/// The voluntary prestige (9) is offered by the client when it chooses; no new account is given it.
constexpr std::array kNewAccountMoments{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

/// What the free chest of the lesson holds: enough of this item to build it.
constexpr int kLessonItem = 194;
/// What the gold chest of the lesson holds: enough soulstones to unlock this hero, who becomes the lesson's hero.
constexpr int kLessonHero = 15;
constexpr int kLessonHeroSoulstones = 70;

struct CrumbReward {
    int moment;
    RewardType type;
    int quantity;
};

/// The milestones of the first zones.
constexpr CrumbReward kCrumbRewards[] = {
    {10, RewardType::Gems, 25},
    {11, RewardType::Tickets, 2},
    {12, RewardType::Gems, 50},
    {13, RewardType::Tickets, 3},
};

Json& State(Account& account)
{
    Json& state = account.topics["moments"];
    if (!state.is_object())
        state = {{"pending", Json::array()}};
    return state;
}

std::vector<int> Pending(Account& account)
{
    const Json& pending = State(account)["pending"];
    return pending.is_array() ? pending.get<std::vector<int>>() : std::vector<int>();
}

/// False when the moment was not pending.
bool Take(Account& account, int moment)
{
    std::vector<int> pending = Pending(account);
    if (std::erase(pending, moment) == 0)
        return false;
    State(account)["pending"] = pending;
    return true;
}

void Grant(Call& call, int moment, Rewards& rewards)
{
    if (moment == kFreeChestMoment) {
        const auto item = call.design.Find<SQL::Items>(kLessonItem);
        rewards.Grant(RewardType::ItemFragments, item ? item->Pieces : 0, kLessonItem);
    } else if (moment == kGoldChestMoment) {
        rewards.Grant(RewardType::HeroSoulstones, kLessonHeroSoulstones, kLessonHero);
        State(call.account)["hero"] = kLessonHero;
    } else if (const auto crumb = std::ranges::find(kCrumbRewards, moment, &CrumbReward::moment);
               crumb != std::end(kCrumbRewards)) {
        rewards.Grant(crumb->type, crumb->quantity);
    }
}

Json CompleteMoment(Call& call)
{
    const int moment = call.Number(0);
    Require(Take(call.account, moment), ApiError::AlreadyOwned);
    Rewards rewards(call);
    Grant(call, moment, rewards);
    return rewards.Object();
}

} // namespace

void MarkLessonDone(Account& account, LessonDeed deed)
{
    Take(account, static_cast<int>(deed));
}

void AddMoments(Api& api)
{
    api.OnNewAccount([](Visit& visit) {
        State(visit.account)["pending"] = Json(std::vector<int>(kNewAccountMoments.begin(), kNewAccountMoments.end()));
    });
    api.OnLoginData([](Visit& visit, Json& data) {
        data["moments"] = Pending(visit.account);
        if (const Json& hero = State(visit.account)["hero"]; hero.is_number_integer())
            data["tm_hero"] = hero;
    });
    api.Get("complete-moment/*", CompleteMoment);
}

} // namespace backend
