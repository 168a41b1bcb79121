/*
 * Answers questions about a club from the realm's club model and edits member accounts. A missing
 * membership or club becomes a neutral value (0, an empty list or an empty name), so callers need
 * no check of their own.
 */
#include "backend/Clubs.h"

namespace backend {

int ClubOf(Realm& realm, const Account& account)
{
    const std::optional<Membership> membership = realm.clubs.MembershipOf(account.id);
    return membership ? membership->clubId : 0;
}

std::vector<std::uint32_t> ClubMembers(Realm& realm, int club)
{
    std::vector<std::uint32_t> members;
    if (club != 0) {
        for (const ClubMember& member : realm.clubs.Members(club))
            members.push_back(member.accountId);
    }
    return members;
}

std::string ClubName(Realm& realm, int club)
{
    const std::optional<Club> found = realm.clubs.Find(club);
    return found ? found->name : "";
}

int ClubVipLevel(Realm& realm, int club)
{
    const std::optional<Club> found = realm.clubs.Find(club);
    return found ? found->VipLevel() : 0;
}

void EditMember(Visit& visit, std::uint32_t accountId, const std::function<void(Account&)>& edit)
{
    // The visit already holds this account in memory, so a second copy edited through the database
    // would be at odds with the one saved at the visit's end.
    if (accountId == visit.account.id)
        return edit(visit.account);
    EditMember(visit.realm, accountId, edit);
}

void EditMember(Realm& realm, std::uint32_t accountId, const std::function<void(Account&)>& edit)
{
    // An unknown id is passed over silently, without calling the edit.
    if (std::optional<Account> account = realm.accounts.Find(accountId)) {
        edit(*account);
        realm.accounts.Save(*account);
    }
}

} // namespace backend
