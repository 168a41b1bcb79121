#pragma once

#include "backend/Realm.h"

namespace backend {

/// Points from a team battle, by the member who earned them; a club that scores for the first time enters the ladder
/// in the lowest tier.
void AddLadderPoints(Realm& realm, int club, const std::map<std::uint32_t, int>& pointsByMember);
/// Puts a club on the ladder as given, for tests and tools.
void SetLadderStanding(Realm& realm, int club, int points, int tier);

} // namespace backend
