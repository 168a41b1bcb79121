/*
 * Keeps clubs, their members, applications, invitations and residents in the accounts' database,
 * and tells online members about changes. Most changes are written first and then broadcast
 * through PushToClub, which reads the member list back from the database; Leave has to broadcast
 * before it deletes. Accounts and residents share the member table and are told apart by id, and
 * PlayerOf turns either into the same ClubPlayer. Who is online is held in memory only, in the two
 * sets that IsOnline joins.
 */
#include "backend/clubs/Clubs.h"

#include "backend/Accounts.h"
#include "backend/lobby/Match.h"
#include "engine/core/Time.h"
#include "online/wire/Protocols.h"
#include "platform/sqlite/Connection.h"

#include <algorithm>
#include <numeric>

namespace backend {
namespace {

using namespace Protocols::MessageServer;
using platform::sqlite::Columns;

/// Club VIP points at which each level begins.
constexpr std::array kVipThresholds{4500,   9000,   13500,  18000,  31500,  36000,  45000,
                                    54000,  63000,  76500,  120000, 138000, 156000, 180000,
                                    204000, 228000, 252000, 288000, 324000, 360000, 396000};
/// Places that each of the club VIP levels 1 to 9 adds to the 25 of every club.
constexpr std::array kAddedPlaces{2, 2, 2, 2, 2, 2, 3, 5, 5};
constexpr int kBasePlaces = 25;

// A row of the clubs table. Map ties the column names to the fields, so a new column needs a
// change here, in the constructor's CREATE TABLE and in ToClub.
struct ClubRow {
    static constexpr std::string_view kTable = "clubs";

    int Id = 0;
    std::string Name;
    int JoinMode = 1;
    int LanguageId = 1;
    int Playtime = 0;
    std::optional<std::string> Motd;
    std::int64_t VipPoints = 0;
    int LadderPoints = 0;
    int Tier = 0;
    std::int64_t CreatedAt = 0;

    Columns Map()
    {
        return {{"id", Id},
                {"name", Name},
                {"join_mode", JoinMode},
                {"language_id", LanguageId},
                {"playtime", Playtime},
                {"motd", Motd},
                {"vip_points", VipPoints},
                {"ladder_points", LadderPoints},
                {"tier", Tier},
                {"created_at", CreatedAt}};
    }

    // Fills Club by position, so the order here must follow the order of Club's own fields.
    Club ToClub() const
    {
        return {Id, Name, JoinMode, LanguageId, Playtime, Motd, VipPoints, LadderPoints, Tier, CreatedAt};
    }
};

// A row of club_members. AccountId may also be a resident's id, as residents join clubs through
// the same table.
struct MemberRow {
    static constexpr std::string_view kTable = "club_members";

    std::int64_t AccountId = 0;
    int ClubId = 0;
    int Rank = 1;
    int Points = 0;
    std::int64_t JoinedAt = 0;

    Columns Map()
    {
        return {{"account_id", AccountId},
                {"club_id", ClubId},
                {"rank", Rank},
                {"points", Points},
                {"joined_at", JoinedAt}};
    }
};

/// One account id of a club's list: its former members, applicants or invitees.
struct AccountRow {
    // The queries that fill this row name club_former, club_applications or club_invites
    // themselves; they don't read a table of this name.
    static constexpr std::string_view kTable = "club_accounts";

    std::int64_t AccountId = 0;
    // Set for invitations only, where it is the id of the sender; the other two lists leave it at
    // the column's default of 0.
    std::int64_t Other = 0;

    Columns Map() { return {{"account_id", AccountId}, {"other", Other}}; }
};

// A player without an account. Its VIP level isn't stored, since PlayerOf works it out from the
// points.
struct ResidentRow {
    static constexpr std::string_view kTable = "club_residents";

    std::int64_t Id = 0;
    std::string Username;
    int IconId = 0;
    int VipPoints = 0;
    std::int64_t LastCheckin = 0;

    Columns Map()
    {
        return {{"id", Id},
                {"username", Username},
                {"icon_id", IconId},
                {"vip_points", VipPoints},
                {"last_checkin", LastCheckin}};
    }
};

ClubPlayer CardOf(const Account& account)
{
    return {account.id, account.username, account.iconId, account.VipLevel(), account.vipPoints, account.lastCheckin};
}

std::int64_t Now()
{
    return engine::Time::UtcNow().UnixSeconds();
}

} // namespace

// Counts the thresholds at or below the points, as upper_bound stops at the first one above them:
// 4499 points give level 0, 4500 give 1, 9000 give 2, and 396000 or more give 21, the top level.
int Club::VipLevel() const
{
    return static_cast<int>(std::ranges::upper_bound(kVipThresholds, vipPoints) - kVipThresholds.begin());
}

// Adds up the places of the levels reached so far: level 3 gives 25 + 2 + 2 + 2 = 31, and level 9
// gives 50. Levels run to 21 but only nine add places, so the count is capped to stay inside the
// array.
int Club::Capacity() const
{
    const auto reached = static_cast<std::ptrdiff_t>(std::min<std::size_t>(VipLevel(), kAddedPlaces.size()));
    return kBasePlaces + std::accumulate(kAddedPlaces.begin(), kAddedPlaces.begin() + reached, 0);
}

// Creates the tables if they are missing, so the other methods can query them at once. The
// accounts object is kept by reference and must outlive this one.
Clubs::Clubs(Accounts& accounts, std::function<void(std::uint32_t, const Message&)> push)
    : mAccounts(accounts), mPush(std::move(push))
{
    platform::sqlite::Connection& db = Database();
    // A name is unique whatever its case, so that no club passes for another.
    db.Execute("CREATE TABLE IF NOT EXISTS clubs (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, "
               "join_mode INTEGER NOT NULL, language_id INTEGER NOT NULL, playtime INTEGER NOT NULL, motd TEXT, "
               "vip_points INTEGER NOT NULL, ladder_points INTEGER NOT NULL, tier INTEGER NOT NULL, "
               "created_at INTEGER NOT NULL);");
    // The key on the account keeps a player to one club.
    db.Execute("CREATE TABLE IF NOT EXISTS club_members (account_id INTEGER PRIMARY KEY, club_id INTEGER NOT NULL, "
               "rank INTEGER NOT NULL, points INTEGER NOT NULL, joined_at INTEGER NOT NULL);");
    db.CreateTable<ResidentRow>();
    // The three lists share one shape, which lets AccountRow read them all. The double key allows
    // one entry per club and player, and INSERT OR REPLACE relies on it to renew an entry instead
    // of adding a second.
    for (const std::string_view table : {"club_former", "club_applications", "club_invites"}) {
        db.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + std::string(table) +
                   " (club_id INTEGER NOT NULL, account_id INTEGER NOT NULL, other INTEGER NOT NULL DEFAULT 0, "
                   "at INTEGER NOT NULL, PRIMARY KEY (club_id, account_id));");
    }
}

platform::sqlite::Connection& Clubs::Database()
{
    return mAccounts.Database();
}

// At most one row can match, because the account id is the table's primary key. Works for
// residents as well.
std::optional<Membership> Clubs::MembershipOf(std::uint32_t accountId)
{
    const auto row = Database().QueryFirst<MemberRow>("SELECT * FROM club_members WHERE account_id = ?;", {accountId});
    return row ? std::optional(Membership{row->ClubId, static_cast<ClubRank>(row->Rank)}) : std::nullopt;
}

std::optional<Club> Clubs::Find(int clubId)
{
    const auto row = Database().QueryFirst<ClubRow>("SELECT * FROM clubs WHERE id = ?;", {clubId});
    return row ? std::optional(row->ToClub()) : std::nullopt;
}

// Finds the name in any letter case, because the comparison takes the NOCASE collation of the
// column. SQLite folds only ASCII letters this way, so "É" and "é" stay different.
std::optional<Club> Clubs::FindByName(const std::string& name)
{
    const auto row = Database().QueryFirst<ClubRow>("SELECT * FROM clubs WHERE name = ?;", {name});
    return row ? std::optional(row->ToClub()) : std::nullopt;
}

std::vector<Club> Clubs::All()
{
    std::vector<Club> clubs;
    for (const ClubRow& row : Database().Query<ClubRow>("SELECT * FROM clubs ORDER BY id;"))
        clubs.push_back(row.ToClub());
    return clubs;
}

// Highest rank first, then by time of joining; the account id settles ties so that the order stays
// the same between calls.
std::vector<ClubMember> Clubs::Members(int clubId)
{
    std::vector<ClubMember> members;
    for (const MemberRow& row : Database().Query<MemberRow>(
             "SELECT * FROM club_members WHERE club_id = ? ORDER BY rank DESC, joined_at, account_id;", {clubId})) {
        members.push_back(
            {static_cast<std::uint32_t>(row.AccountId), static_cast<ClubRank>(row.Rank), row.Points, row.JoinedAt});
    }
    return members;
}

std::vector<std::uint32_t> Clubs::FormerMembers(int clubId)
{
    std::vector<std::uint32_t> ids;
    for (const AccountRow& row : Database().Query<AccountRow>(
             "SELECT account_id, other FROM club_former WHERE club_id = ? ORDER BY at;", {clubId}))
        ids.push_back(static_cast<std::uint32_t>(row.AccountId));
    return ids;
}

// Reads the members from the database on each call, so a broadcast reaches those who are members
// at that moment.
std::vector<std::uint32_t> Clubs::OnlineMembers(int clubId)
{
    std::vector<std::uint32_t> online;
    for (const ClubMember& member : Members(clubId)) {
        if (IsOnline(member.accountId))
            online.push_back(member.accountId);
    }
    return online;
}

void Clubs::PushToClub(int clubId, const Message& message, std::optional<std::uint32_t> except)
{
    // With no exception given, the comparison with an empty optional holds for any id, and the
    // message goes to all online members.
    PushToClub(clubId, message, [except](std::uint32_t id) { return id != except; });
}

void Clubs::PushToClub(int clubId, const Message& message, const std::function<bool(std::uint32_t)>& to)
{
    for (const std::uint32_t id : OnlineMembers(clubId)) {
        if (to(id))
            mPush(id, message);
    }
}

// Adds the points won or lost to the club and to the members who earned them, then broadcasts the
// new totals with the changes. For members 7 and 9 with +30 and -10, the club gains 20 ladder
// points.
void Clubs::AddPoints(int clubId, const std::map<std::uint32_t, int>& ladderPointsByMember, std::int64_t vipPoints)
{
    const int ladder = std::accumulate(ladderPointsByMember.begin(), ladderPointsByMember.end(), 0,
                                       [](int sum, const auto& entry) { return sum + entry.second; });
    Database().Execute("UPDATE clubs SET ladder_points = ladder_points + ?, vip_points = vip_points + ? WHERE id = ?;",
                       {ladder, vipPoints, clubId});
    for (const auto& [member, points] : ladderPointsByMember) {
        // The club is part of the condition, so a player who has since moved to another club gets
        // no points there, although the club's total above still counts them.
        Database().Execute("UPDATE club_members SET points = points + ? WHERE account_id = ? AND club_id = ?;",
                           {points, member, clubId});
    }
    // Read again after the update, so that the message carries the new totals. If the club is
    // gone, the updates matched no club row and there is nobody to tell.
    const std::optional<Club> club = Find(clubId);
    if (!club)
        return;
    Message news(SV_GUILD_POINTS);
    // Ladder points can fall below zero, and a negative number cast to unsigned would reach the
    // players as a huge one. Only the message is held at 0; the stored value stays negative.
    news.WriteVarUlong(static_cast<std::uint32_t>(std::max(club->ladderPoints, 0)))
        .WriteVarUlong(static_cast<std::uint32_t>(std::max<std::int64_t>(club->vipPoints, 0)));
    // The changes may be negative, so they are written as signed numbers, unlike the totals before
    // them.
    for (const auto& [member, points] : ladderPointsByMember)
        news.WriteVarUlong(member).WriteVarLong(points);
    PushToClub(clubId, news);
}

// Replaces the club's points instead of adding to them, and sends no message; the members' own
// points stay as they are.
void Clubs::SetStanding(int clubId, int ladderPoints, int tier)
{
    Database().Execute("UPDATE clubs SET ladder_points = ?, tier = ? WHERE id = ?;", {ladderPoints, tier, clubId});
}

// Takes the settings and VIP points from the given club but ignores its id, ladder points, tier
// and creation time: a new club starts at 0 in both standings, and its id comes from the insert.
// The name must not be taken in any letter case, or the UNIQUE column rejects the row.
int Clubs::AddClub(const Club& club)
{
    ClubRow row{0, club.name, club.joinMode, club.languageId, club.playtime, club.motd, club.vipPoints, 0, 0, Now()};
    return static_cast<int>(Database().Insert(row));
}

int Clubs::Create(const Club& club, Account& owner)
{
    // The club's row has to exist before the owner joins, because AddMember reads it back to
    // announce the player.
    const int id = AddClub(club);
    Join(id, owner, ClubRank::Owner);
    return id;
}

int Clubs::CreateForResident(const Club& club, std::uint32_t ownerId)
{
    const int id = AddClub(club);
    JoinResident(id, ownerId, ClubRank::Owner);
    return id;
}

Message Clubs::JoinedMessage(const Club& club, const ClubPlayer& player, ClubRank rank)
{
    // The rank and the flag share one byte. The flag tells the reader whether a message of the day
    // follows the club's name, so it must be set exactly when the string at the end is written.
    std::uint8_t flags = static_cast<std::uint8_t>(rank);
    if (club.motd)
        flags |= GUILDJOIN_MOTD;
    Message joined(SV_GUILD_JOINED);
    joined.WriteString(std::to_string(club.id))
        .WriteVarUlong(player.id)
        .WriteVarUlong(static_cast<std::uint64_t>(player.iconId))
        .WriteVarUlong(static_cast<std::uint64_t>(player.vipLevel))
        .WriteVarUlong(static_cast<std::uint64_t>(club.vipPoints))
        .WriteByte(flags)
        .WriteString(player.username)
        .WriteString(club.name);
    if (club.motd)
        joined.WriteString(*club.motd);
    return joined;
}

// An account also records its club on itself, besides the row in club_members; Leave resets that
// to 0.
void Clubs::Join(int clubId, Account& account, ClubRank rank)
{
    // The matchmaker gathers lobbies by this.
    SetClub(account, clubId);
    AddMember(clubId, CardOf(account), rank);
}

// The resident must have been added before: value() throws for an id that PlayerOf doesn't find.
void Clubs::JoinResident(int clubId, std::uint32_t id, ClubRank rank)
{
    AddMember(clubId, PlayerOf(id).value(), rank);
}

// The common end of both ways to join. The player must not be in a club yet, as the primary key on
// the account id rejects a second row. Capacity and join mode aren't looked at, so the caller has
// to settle them first.
void Clubs::AddMember(int clubId, const ClubPlayer& player, ClubRank rank)
{
    Database().Execute(
        "INSERT INTO club_members (account_id, club_id, rank, points, joined_at) VALUES (?, ?, ?, 0, ?);",
        {player.id, clubId, static_cast<int>(rank), Now()});
    // A player in a club has no other applications or invitations open.
    Database().Execute("DELETE FROM club_applications WHERE account_id = ?;", {player.id});
    Database().Execute("DELETE FROM club_invites WHERE account_id = ?;", {player.id});

    const Club club = Find(clubId).value();
    // The player's row is already in, so an online newcomer gets this message too.
    PushToClub(clubId, JoinedMessage(club, player, rank));
    if (IsOnline(player.id)) {
        // The others learn that the newcomer is online, while the newcomer gets the whole list of
        // online members, which includes themselves.
        PushToClub(clubId, Message(SV_GUILD_ONLINE).WriteVarUlong(player.id).WriteByte(1), player.id);
        Message online(SV_BULK_ONLINE);
        for (const std::uint32_t id : OnlineMembers(clubId))
            online.WriteVarUlong(id);
        mPush(player.id, online);
    }
}

// Pass the account when the player has one, so that its club is cleared; a null pointer skips that
// step, as for a resident.
void Clubs::Leave(int clubId, std::uint32_t id, Account* account)
{
    // The player hears of it too, which ends the club on their screen.
    PushToClub(clubId, Message(SV_GUILD_LEFT).WriteVarUlong(id));
    Database().Execute("DELETE FROM club_members WHERE account_id = ? AND club_id = ?;", {id, clubId});
    // A player who leaves the same club again keeps one entry, with the time renewed.
    Database().Execute("INSERT OR REPLACE INTO club_former (club_id, account_id, at) VALUES (?, ?, ?);",
                       {clubId, id, Now()});
    if (account)
        SetClub(*account, 0);
    // The last member to leave takes the club along. The lists go with it, so that no invitation
    // or application is left pointing to a club that doesn't exist.
    if (Members(clubId).empty()) {
        for (const std::string_view table : {"club_former", "club_applications", "club_invites"})
            Database().Execute("DELETE FROM " + std::string(table) + " WHERE club_id = ?;", {clubId});
        Database().Execute("DELETE FROM clubs WHERE id = ?;", {clubId});
    }
}

// Gives nothing when no account or resident has this id, so callers must expect members whose card
// can't be read.
std::optional<ClubPlayer> Clubs::PlayerOf(std::uint32_t id)
{
    if (!IsResident(id)) {
        const std::optional<Account> account = mAccounts.Find(id);
        return account ? std::optional(CardOf(*account)) : std::nullopt;
    }
    const auto row = Database().QueryFirst<ResidentRow>("SELECT * FROM club_residents WHERE id = ?;", {id});
    if (!row)
        return std::nullopt;
    // A temporary account serves only to apply the accounts' own rule for VIP levels to the
    // resident's points.
    Account levels;
    levels.vipPoints = row->VipPoints;
    return ClubPlayer{id, row->Username, row->IconId, levels.VipLevel(), row->VipPoints, row->LastCheckin};
}

// Ignores the id and VIP level of the given card and returns the id it assigns.
std::uint32_t Clubs::AddResident(const ClubPlayer& resident)
{
    const auto highest = Database().ExecuteScalar("SELECT MAX(id) FROM club_residents;");
    // Ids start at kFirstResident and go on from the highest in use: after kFirstResident + 4
    // comes kFirstResident + 5. The lower bound keeps them within the residents' range, since
    // PlayerOf picks the table to search by the id alone.
    const auto id = std::max<std::int64_t>(highest + 1, kFirstResident);
    Database().Insert(ResidentRow{id, resident.username, resident.iconId, resident.vipPoints, resident.lastCheckin});
    return static_cast<std::uint32_t>(id);
}

std::vector<std::uint32_t> Clubs::Residents()
{
    std::vector<std::uint32_t> ids;
    for (const ResidentRow& row : Database().Query<ResidentRow>("SELECT * FROM club_residents ORDER BY id;"))
        ids.push_back(static_cast<std::uint32_t>(row.Id));
    return ids;
}

void Clubs::CheckIn(std::uint32_t residentId, std::int64_t when)
{
    Database().Execute("UPDATE club_residents SET last_checkin = ? WHERE id = ?;", {when, residentId});
}

// Changes this one member and nobody else, so handing over a club takes a call for each of the two
// players. The broadcast includes the member concerned.
void Clubs::SetRank(int clubId, std::uint32_t accountId, ClubRank rank)
{
    Database().Execute("UPDATE club_members SET rank = ? WHERE account_id = ? AND club_id = ?;",
                       {static_cast<int>(rank), accountId, clubId});
    PushToClub(clubId, Message(SV_GUILD_RANK).WriteVarUlong(accountId).WriteByte(static_cast<std::uint8_t>(rank)));
}

// Saves only the join mode, language, playtime and message of the day; a changed name or points in
// the given club have no effect.
void Clubs::UpdateSettings(const Club& club)
{
    // Without a message of the day an empty parameter is bound, which clears the old text.
    Database().Execute("UPDATE clubs SET join_mode = ?, language_id = ?, playtime = ?, motd = ? WHERE id = ?;",
                       {club.joinMode, club.languageId, club.playtime,
                        club.motd ? platform::sqlite::Parameter(*club.motd) : platform::sqlite::Parameter(), club.id});
    Message info(SV_GUILD_INFO);
    info.WriteVarLong(club.joinMode).WriteVarLong(club.languageId);
    // There is no flag for the message of the day here: when the club has none, the message simply
    // ends after the language.
    if (club.motd)
        info.WriteString(*club.motd);
    PushToClub(club.id, info);
}

// Applying again renews the time, which moves the player to the end of the Applicants list. Only
// officers and higher ranks who are online are told, and the message doesn't say who applied.
void Clubs::Apply(int clubId, std::uint32_t accountId)
{
    Database().Execute("INSERT OR REPLACE INTO club_applications (club_id, account_id, at) VALUES (?, ?, ?);",
                       {clubId, accountId, Now()});
    for (const ClubMember& member : Members(clubId)) {
        if (member.rank >= ClubRank::Officer && IsOnline(member.accountId))
            mPush(member.accountId, Message(SV_GUILD_APPLIED));
    }
}

bool Clubs::HasApplied(int clubId, std::uint32_t accountId)
{
    return Database().ExecuteScalar("SELECT COUNT(*) FROM club_applications WHERE club_id = ? AND account_id = ?;",
                                    {clubId, accountId}) != 0;
}

std::vector<std::uint32_t> Clubs::Applicants(int clubId)
{
    std::vector<std::uint32_t> ids;
    for (const AccountRow& row : Database().Query<AccountRow>(
             "SELECT account_id, other FROM club_applications WHERE club_id = ? ORDER BY at;", {clubId}))
        ids.push_back(static_cast<std::uint32_t>(row.AccountId));
    return ids;
}

// Tells whether there was an application to remove, so a caller can check and remove in one step.
bool Clubs::DropApplication(int clubId, std::uint32_t accountId)
{
    return Database().Execute("DELETE FROM club_applications WHERE club_id = ? AND account_id = ?;",
                              {clubId, accountId}) != 0;
}

// A second invitation from the same club replaces the first, along with its sender and time.
void Clubs::Invite(int clubId, std::uint32_t accountId, std::uint32_t senderId)
{
    Database().Execute("INSERT OR REPLACE INTO club_invites (club_id, account_id, other, at) VALUES (?, ?, ?, ?);",
                       {clubId, accountId, senderId, Now()});
    mPush(accountId, Message(SV_GUILD_INVITE));
}

// Gives pairs of club id and sender, oldest first. The query renames club_id to account_id to fit
// AccountRow, so AccountId holds a club here.
std::vector<std::pair<int, std::uint32_t>> Clubs::InvitesOf(std::uint32_t accountId)
{
    std::vector<std::pair<int, std::uint32_t>> invites;
    for (const AccountRow& row : Database().Query<AccountRow>(
             "SELECT club_id AS account_id, other FROM club_invites WHERE account_id = ? ORDER BY at;", {accountId}))
        invites.emplace_back(static_cast<int>(row.AccountId), static_cast<std::uint32_t>(row.Other));
    return invites;
}

bool Clubs::DropInvite(int clubId, std::uint32_t accountId)
{
    return Database().Execute("DELETE FROM club_invites WHERE club_id = ? AND account_id = ?;", {clubId, accountId}) !=
           0;
}

// A player counts as online through a real connection or a simulated one, and the two sets are
// kept apart so that ending one doesn't end the other.
bool Clubs::IsOnline(std::uint32_t accountId) const
{
    return mConnected.contains(accountId) || mSimulatedOnline.contains(accountId);
}

void Clubs::SetConnected(std::uint32_t accountId, bool connected)
{
    // Taken before the set changes, to tell below whether the others would see any difference.
    const bool wasOnline = IsOnline(accountId);
    if (connected)
        mConnected.insert(accountId);
    else
        mConnected.erase(accountId);
    const std::optional<Membership> membership = MembershipOf(accountId);
    if (!membership)
        return;
    if (connected) {
        // Sent on each connect, even if the player already counted as online, because a new
        // connection knows nothing yet of who is there.
        Message online(SV_BULK_ONLINE);
        for (const std::uint32_t id : OnlineMembers(membership->clubId))
            online.WriteVarUlong(id);
        mPush(accountId, online);
    }
    // A player who is also simulated online stays online when the connection ends, so the club
    // hears nothing. When the state did change, it equals the connected argument, which is why
    // that can be sent.
    if (wasOnline != IsOnline(accountId)) {
        PushToClub(membership->clubId, Message(SV_GUILD_ONLINE).WriteVarUlong(accountId).WriteByte(connected ? 1 : 0),
                   accountId);
    }
}

void Clubs::SetSimulatedOnline(std::uint32_t accountId, bool online)
{
    // Setting the same state again sends nothing to the club.
    if (online == mSimulatedOnline.contains(accountId))
        return;
    if (online)
        mSimulatedOnline.insert(accountId);
    else
        mSimulatedOnline.erase(accountId);
    if (const std::optional<Membership> membership = MembershipOf(accountId)) {
        PushToClub(membership->clubId, Message(SV_GUILD_ONLINE).WriteVarUlong(accountId).WriteByte(online ? 1 : 0),
                   accountId);
    }
}

// Builds the club as JSON for one viewer; only the rank depends on who is looking.
Json Clubs::ClubObject(const Club& club, std::uint32_t viewer)
{
    Json members = Json::array();
    for (const ClubMember& member : Members(club.id)) {
        const std::optional<ClubPlayer> player = PlayerOf(member.accountId);
        // A member whose account or resident can't be found is left out of the list, so it may be
        // shorter than the club's real membership.
        if (!player)
            continue;
        members.push_back({{"id", member.accountId},
                           {"username", player->username},
                           {"icon_id", player->iconId},
                           {"rank", static_cast<int>(member.rank)},
                           {"points", member.points},
                           {"vip", player->vipLevel},
                           {"last", player->lastCheckin}});
    }
    Json former = Json::array();
    for (const std::uint32_t id : FormerMembers(club.id)) {
        if (const std::optional<ClubPlayer> player = PlayerOf(id))
            former.push_back({{"id", id}, {"username", player->username}, {"icon_id", player->iconId}});
    }
    // The viewer's rank is given only for their own club; for outsiders and members of other clubs
    // it is 0.
    const std::optional<Membership> membership = MembershipOf(viewer);
    Json object = {{"id", std::to_string(club.id)},
                   {"name", club.name},
                   {"points", club.ladderPoints},
                   {"rank", membership && membership->clubId == club.id ? static_cast<int>(membership->rank) : 0},
                   {"vip_points", club.vipPoints},
                   {"tier_id", club.tier},
                   {"playtime", club.playtime},
                   {"language_id", club.languageId},
                   {"join_mode", club.joinMode},
                   {"members", {{"data", std::move(members)}}},
                   {"former", {{"data", std::move(former)}}}};
    // The key is absent, not null, when the club has no message of the day.
    if (club.motd)
        object["motd"] = *club.motd;
    return object;
}

} // namespace backend
