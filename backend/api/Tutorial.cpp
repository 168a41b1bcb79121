// The tutorial: which modules a new player has yet to play, and the name and age that it asks for.

#include "backend/Api.h"
#include "backend/api/Topics.h"
#include "engine/core/Format.h"
#include "online/wire/NameWords.h"

#include <algorithm>

namespace backend {
namespace {

/// A module id with the trigger that reports it done.
struct Module {
    int id;
    int trigger;
};
constexpr std::array kModules{
    Module{17, 617}, Module{16, 523}, Module{18, 618}, Module{1, 526},  Module{19, 619},
    Module{3, 603},  Module{4, 604},  Module{5, 605},  Module{6, 606},  Module{7, 607},
    Module{8, 608},  Module{9, 609},  Module{22, 622}, Module{24, 624}, Module{23, 623},
};
/// What a new player plays, in order: the opening, the name and age, the battle's skills, the screens around it, the
/// first team battle and the end, which brings the whole team back.
constexpr std::array kNewPlayerModules{17, 16, 18, 1, 19, 3, 4, 5, 6, 7, 8, 9, 22, 24, 23};
/// Reported when the last module is done: the whole tutorial is.
constexpr int kTutorialDone = 0;
constexpr int kAgeModule = 16;
constexpr int kNameModule = 1;
constexpr std::size_t kLongestName = 16;
constexpr ApiError kNaughtyName = static_cast<ApiError>(86);
constexpr ApiError kNameLength = static_cast<ApiError>(87);
constexpr ApiError kAgeAlreadySet = static_cast<ApiError>(114);
/// The heroes of a new account's first team, which the tutorial puts into the team's slots in this order.
constexpr std::array kFirstTeam{1, 9, 19, 11, 14};
/// Joins the player when the tutorial is over. Not the hero of the lessons' gold chest, which must still be locked
/// then.
constexpr int kHeroOfTheEnd = 16;

void Done(Account& account, int moduleId)
{
    std::erase(account.tutorial, moduleId);
}

void SetUp(Visit& visit)
{
    Account& account = visit.account;
    account.tutorial.assign(kNewPlayerModules.begin(), kNewPlayerModules.end());
    account.username.clear();
    account.ageRestricted = true;
}

void WriteLoginData(Visit& visit, Json& data)
{
    const Account& account = visit.account;
    Json modules = Json::array();
    for (const int id : account.tutorial) {
        const auto module = std::ranges::find(kModules, id, &Module::id);
        if (module != kModules.end())
            modules.push_back({{"trigger_id", module->trigger}, {"module_id", module->id}});
    }
    data["tutorial"] = Envelope(std::move(modules));
    // The modules fill the team's slots themselves, in the order of the first team. A team holds five heroes, so the
    // sixth id names the hero that the end unlocks, without the account owning it yet.
    if (!account.tutorial.empty()) {
        std::vector<int> heroes(kFirstTeam.begin(), kFirstTeam.end());
        heroes.push_back(kHeroOfTheEnd);
        data["teams"] = Envelope({{"current", 0}, {"teams", Json::array({std::move(heroes)})}});
    }
}

/// The end's report may come again after a restart; the hero joins once, and only an account that played the tutorial.
void End(Visit& visit)
{
    Account& account = visit.account;
    account.tutorial.clear();
    Json& ended = account.topics["tutorialEnded"];
    if (ended.is_boolean())
        return;
    ended = true;
    const auto hero = visit.design.Find<SQL::Heroes>(kHeroOfTheEnd);
    if (hero && !account.heroes.contains(kHeroOfTheEnd))
        account.heroes[kHeroOfTheEnd].stars = hero->BaseStarLevel;
}

Json UpdateTutorialStatus(Call& call)
{
    Account& account = call.account;
    const int trigger = Call::ToInt(Require(call.Field("completed[]"), ApiError::Invalid));
    if (trigger == kTutorialDone) {
        End(call);
        return {};
    }
    const auto module = std::ranges::find(kModules, trigger, &Module::trigger);
    Require(module != kModules.end(), ApiError::Invalid);
    // A report that comes again, after a restart, changes nothing.
    Done(account, module->id);
    return {};
}

bool IsNaughty(std::string_view name)
{
    static constexpr std::array kWords{"fuck", "shit", "cunt", "bitch", "nazi"};
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::any_of(kWords,
                               [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

Json SetName(Call& call)
{
    Account& account = call.account;
    const std::string name = Require(call.Field("username"), ApiError::Invalid);
    Require(account.username.empty(), ApiError::LimitReached);
    Require(!name.empty() && name.size() <= kLongestName, kNameLength);
    Require(!account.ageRestricted, ApiError::NotAvailable);
    Require(!IsNaughty(name), kNaughtyName);
    account.username = name;
    Done(account, kNameModule);
    return {};
}

Json SetNameCoppa(Call& call)
{
    Account& account = call.account;
    const int prefix = Call::ToInt(Require(call.Field("prefix_id"), ApiError::Invalid));
    const int suffix = Call::ToInt(Require(call.Field("suffix_id"), ApiError::Invalid));
    Require(account.username.empty(), ApiError::LimitReached);
    Require(prefix >= 1 && prefix <= std::ssize(wire::names::kAdjectives), ApiError::Invalid);
    Require(suffix >= 1 && suffix <= std::ssize(wire::names::kNouns), ApiError::Invalid);
    account.username = engine::Format("{0}{1}", wire::names::kAdjectives[static_cast<std::size_t>(prefix - 1)],
                                      wire::names::kNouns[static_cast<std::size_t>(suffix - 1)]);
    Done(account, kNameModule);
    // Several players may pick the same two words; the number tells them apart.
    return Json::object({{"i", account.id}});
}

Json SetDate(Call& call)
{
    Account& account = call.account;
    const std::string text = Require(call.Field("birthdate"), ApiError::Invalid);
    const auto birth = Require(engine::DateTime::ParseDate(text), ApiError::Invalid);
    Require(account.birthdate.empty(), kAgeAlreadySet);
    Require(birth <= call.now, ApiError::Invalid);
    account.birthdate = birth.ToString("yyyy-MM-dd");
    account.ageRestricted = false;
    Done(account, kAgeModule);
    return {};
}

} // namespace

void PastTheTutorial(Account& account)
{
    account.tutorial.clear();
    account.topics["tutorialEnded"] = true;
    account.username = engine::Format("Wanderer{0}", account.id);
    account.ageRestricted = false;
    account.birthdate = "2000-01-01";
    // Its first login, the day it was made, gave it the calendar's first card.
    account.loginStreak = std::max(account.loginStreak, 1);
    account.lastLoginReward = std::max(account.lastLoginReward, account.createdAt);
}

void AddTutorial(Api& api)
{
    api.OnNewAccount(SetUp);
    api.OnLoginData(WriteLoginData);
    api.Post("update-tutorial-status", UpdateTutorialStatus);
    api.Post("set-name", SetName);
    api.Post("set-name-coppa", SetNameCoppa);
    api.Post("set-date", SetDate);
}

} // namespace backend
