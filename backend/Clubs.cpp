#include "backend/Clubs.h"

#include "backend/Shared.h"
#include "backend/lobby/Match.h"
#include "engine/core/Format.h"

namespace backend {
namespace {

struct MemberRow {
    static constexpr std::string_view kTable = "accounts";

    int Id = 0;

    platform::sqlite::Columns Map() { return {{"id", Id}}; }
};

} // namespace

int ClubOf(Realm&, const Account& account)
{
    return ClubOf(account);
}

std::vector<std::uint32_t> ClubMembers(Realm& realm, int club)
{
    std::vector<std::uint32_t> members;
    if (club == 0)
        return members;
    for (const MemberRow& row : realm.accounts.Database().Query<MemberRow>(
             "SELECT id FROM accounts WHERE json_extract(record, '$.topics.club') = ? ORDER BY id;", {club}))
        members.push_back(static_cast<std::uint32_t>(row.Id));
    return members;
}

std::string ClubName(Realm&, int club)
{
    return engine::Format("Club {0}", club);
}

int ClubVipLevel(Realm& realm, int club)
{
    constexpr std::array kThresholds{4500,   9000,   13500,  18000,  31500,  36000,  45000,
                                     54000,  63000,  76500,  120000, 138000, 156000, 180000,
                                     204000, 228000, 252000, 288000, 324000, 360000, 396000};
    return static_cast<int>(std::ranges::upper_bound(kThresholds, ClubVipPoints(realm, club)) - kThresholds.begin());
}

int ClubVipPoints(Realm& realm, int club)
{
    return engine::json::Int(engine::json::Object(*Shared(realm, "clubs"), std::to_string(club)), "vip_points");
}

void EditMember(Visit& visit, std::uint32_t accountId, const std::function<void(Account&)>& edit)
{
    if (accountId == visit.account.id)
        return edit(visit.account);
    EditMember(visit.realm, accountId, edit);
}

void EditMember(Realm& realm, std::uint32_t accountId, const std::function<void(Account&)>& edit)
{
    if (std::optional<Account> account = realm.accounts.Find(accountId)) {
        edit(*account);
        realm.accounts.Save(*account);
    }
}

} // namespace backend
