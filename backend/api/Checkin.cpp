// The progress that the client reports. The battle runs on the client, so its word is taken.

#include "backend/Api.h"
#include "backend/api/Topics.h"
#include "engine/core/OrderedMap.h"

namespace backend {
namespace {

int ToCount(const std::string& text, int least)
{
    const int count = Call::ToInt(text);
    Require(count >= least, ApiError::Invalid);
    return count;
}

/// A hero or quest that the account has lost since the report is passed over, so that the rest still counts.
void Record(Call& call)
{
    Account& account = call.account;
    account.lastCheckin = call.Seconds();
    if (const auto gold = call.Field("gold"))
        account.gold = Call::ToAmount(*gold);
    if (const auto round = call.Field("round"))
        account.round = ToCount(*round, 1);
    for (const auto& [id, level] : call.Indexed("heroes")) {
        if (Account::Hero* hero = engine::FindValue(account.heroes, id))
            hero->level = ToCount(level, 1);
    }
    for (const auto& [id, quantity] : call.Indexed("achievements")) {
        if (call.design.Find<SQL::Achievements>(id))
            account.achievements[id].quantity = std::max(account.achievements[id].quantity, Call::ToInt(quantity));
    }
    for (const auto& [id, quantity] : call.Indexed("quests")) {
        if (double* progress = engine::FindValue(account.quests, id))
            *progress = std::max(*progress, Call::ToAmount(quantity));
    }
}

} // namespace

void AddCheckin(Api& api)
{
    // The client pays for the time since the last check-in, and would welcome a newcomer "back" from the loading
    // screen.
    constexpr int kLongestFirstLoad = 600;
    api.OnNewAccount([](Visit& visit) { visit.account.lastCheckin = visit.Seconds() + kLongestFirstLoad; });
    api.OnLoginData([](Visit& visit, Json& data) {
        data["gold"] = visit.account.gold;
        data["round"] = visit.account.round;
        data["last_checkin"] = TimeText(visit.account.lastCheckin);
    });
    api.Post("user-checkin", [&api](Call& call) {
        Record(call);
        api.RunCheckinHooks(call);
        return Json();
    });
}

} // namespace backend
