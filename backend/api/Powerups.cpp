// Using owned powerups. One that is still running at the next login resumes there.

#include "backend/Api.h"
#include "backend/api/Topics.h"

namespace backend {
namespace {

// Sends the quantity of each powerup and, for those still running, the seconds left rather than
// the end time. An entry may carry both, since the two maps are walked separately into the same
// object.
void WriteLoginData(Visit& visit, Json& data)
{
    Json& powerups = data["powerups"] = Json::object();
    for (const auto& [id, owned] : visit.account.powerups)
        powerups[std::to_string(id)]["qty"] = owned;
    for (const auto& [id, end] : visit.account.powerupEnds) {
        if (end > visit.Seconds())
            powerups[std::to_string(id)]["duration"] = end - visit.Seconds();
    }
}

Json Activate(Call& call)
{
    for (const auto& [position, text] : call.Indexed("powerups")) {
        const auto powerup = call.design.Find<SQL::Powerups>(Call::ToInt(text));
        Require(powerup && powerup->Enabled, ApiError::NotAvailable);
        Spend(call.account.powerups[powerup->Id], 1, ApiError::NotOwned);
        std::int64_t& end = call.account.powerupEnds[powerup->Id];
        // Time still running is added to, while an expired end counts from now. With a duration of
        // 600 at second 1000, an end of 1300 becomes 1900 and an end of 400 becomes 1600.
        end = std::max(end, call.Seconds()) + static_cast<std::int64_t>(powerup->Duration);
    }
    return {};
}

} // namespace

void AddPowerups(Api& api)
{
    api.OnLoginData(WriteLoginData);
    api.Post("activate-powerups", Activate);
}

} // namespace backend
