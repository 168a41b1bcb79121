/*
 * Gives the profile code null-tolerant access to the local player, the account and the match
 * state, queues error popups as operations, and holds two small calculations on thresholds and
 * reward values.
 */
#include "profile/ProfileSupport.h"

#include "app/OperationsManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "multiplayer/NetMan.h"
#include "online/WebRequest.h"
#include "ui/PopupOperations.h"

#include <algorithm>

namespace Profile {

Player* LocalPlayer()
{
    return PlayerMan::self ? PlayerMan::self->LocalPlayer() : nullptr;
}

UserData* LocalAccount()
{
    const Player* player = LocalPlayer();
    return player ? player->GetUserData() : nullptr;
}

bool InMultiplayerMatch()
{
    // Without a NetMan this counts as not being in a match.
    return NetMan::self && NetMan::self->IsMultiplayer();
}

void ShowError(LocaleIds::kStrings text)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>("Error", text);
}

void ShowApiErrors(const WebRequest& request)
{
    OperationsManager::self->Enqueue<ErrorPopupOperation>(request.GetErrorIDs());
}

Standing StandingIn(std::span<const int> thresholds, int value)
{
    // The search finds the first threshold above the value, so a value equal to a threshold has
    // reached it. With 10, 20 and 50, a value of 25 gives level 2 and 5 beyond, 20 gives level 2
    // and 0, and 5 gives level 0 and 5. An empty table gives level 0 and the whole value.
    const auto level = std::ranges::upper_bound(thresholds, value) - thresholds.begin();
    return {static_cast<int>(level), level == 0 ? value : value - thresholds[level - 1]};
}

std::vector<int> GrantsOf(const Json& value)
{
    if (value.is_number())
        return {json::AsInt(value)};
    // Elements that are not numbers are skipped: [5, "x", 7] gives 5 and 7. Null, text or an
    // object gives no grants.
    std::vector<int> grants;
    if (value.is_array()) {
        for (const Json& element : value) {
            if (element.is_number())
                grants.push_back(json::AsInt(element));
        }
    }
    return grants;
}

} // namespace Profile
