#pragma once

#include "engine/core/Json.h"

#include <cstdint>
#include <string>
#include <variant>

namespace backend {

struct Realm;

/// The club chat: lines are kept per club and sent to its online members as they come.
namespace ClubChat {

/// The newest lines a club keeps, and that its history gives.
inline constexpr int kKept = 200;
inline constexpr int kHistory = 50;

enum class Refused { NoClub, Empty, AgeRestricted };

/// An age-restricted player takes no part in the chat: it posts no line and is sent none, nor the history. A club's
/// resident, which has no account, takes part.
bool TakesPart(Realm& realm, std::uint32_t id);

/// Stores a line and sends it on to the members who take part, giving its id; or why it was refused.
std::variant<std::uint64_t, Refused> Post(Realm& realm, std::uint32_t sender, const std::string& text);
/// The club's latest lines, newest first, as "guild-messages" gives them.
engine::Json History(Realm& realm, int clubId);

} // namespace ClubChat
} // namespace backend
