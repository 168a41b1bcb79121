#pragma once

#include "backend/Api.h"

namespace backend {

// What the topics that a club's members share (lobbies, the ladder, auctions) need to know of the club model. Club 0
// is no club.

int ClubOf(Realm& realm, const Account& account);
std::vector<std::uint32_t> ClubMembers(Realm& realm, int club);
std::string ClubName(Realm& realm, int club);
/// From 0 to 21, by the club's VIP points.
int ClubVipLevel(Realm& realm, int club);

/// Changes an account that may be the one whose visit is under way, which is then changed in place and saved with it.
void EditMember(Visit& visit, std::uint32_t accountId, const std::function<void(Account&)>& edit);
/// The same outside any visit.
void EditMember(Realm& realm, std::uint32_t accountId, const std::function<void(Account&)>& edit);

} // namespace backend
