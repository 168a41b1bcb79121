#pragma once

#include "app/Prelude.h"

#include "content/LocaleIds.h"
#include "engine/core/Json.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

class Player;
class UserData;
class WebRequest;

/// Small helpers that the profile's sources share.
namespace Profile {

/// Both are null until the local player exists.
Player* LocalPlayer();
UserData* LocalAccount();
bool InMultiplayerMatch();

/// Both queue the error popup.
void ShowError(LocaleIds::kStrings text);
void ShowApiErrors(const WebRequest& request);

/// A sum that stops at the ends of the range: the amounts come from the server and may be anything.
constexpr int Add(int a, int b)
{
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

constexpr int Negated(int amount)
{
    return -std::max(amount, -std::numeric_limits<int>::max());
}

/// How many thresholds of an ascending table a value has reached, and how far it lies beyond the last of them.
struct Standing {
    int level = 0;
    int beyond = 0;
};
Standing StandingIn(std::span<const int> thresholds, int value);

/// Whether the member is there and is a number.
inline bool HasNumber(const Json& object, std::string_view key)
{
    return json::Member(object, key).is_number();
}

/// Whether the member is there and is not null.
inline bool HasValue(const Json& object, std::string_view key)
{
    return !json::Member(object, key).is_null();
}

/// Calls `visit(id, value)` for each member of an object whose name is a decimal id.
template <class Visit>
void ForEachById(const Json& object, Visit visit)
{
    if (!object.is_object())
        return;
    for (const auto& member : object.items()) {
        if (const auto id = ParseNumber<int>(member.key()))
            visit(*id, member.value());
    }
}

/// The separate grants that a reward's value stands for: one number, or an array of them.
std::vector<int> GrantsOf(const Json& value);

} // namespace Profile
