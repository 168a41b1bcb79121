#pragma once

#include "backend/Account.h"
#include "backend/clubs/Clubs.h"

#include <string>

/// Puts the account into the club of this name, founding it when there is none; a name that is empty takes the
/// account out of its club. An account already in that club stays as it is.
inline void JoinClub(backend::Clubs& clubs, backend::Account& account, const std::string& name)
{
    if (const auto membership = clubs.MembershipOf(account.id)) {
        if (clubs.Find(membership->clubId)->name == name)
            return;
        clubs.Leave(membership->clubId, account.id, &account);
    }
    if (name.empty())
        return;
    if (const auto club = clubs.FindByName(name))
        clubs.Join(club->id, account, backend::ClubRank::Member);
    else
        clubs.Create({.name = name}, account);
}
