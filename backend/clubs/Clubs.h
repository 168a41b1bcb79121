#pragma once

// The clubs of the backend, shared by every account: clubs, their members and ranks, one club per player.
//
// Other topics (the ladder, the auctions, the lobbies) may call, holding the realm's lock:
//   MembershipOf(account id)       the player's club and rank, if any
//   Find(club id), All()           a club's record; every club
//   Members(club id)               its members, owner first
//   OnlineMembers(club id)         those whose client is connected, simulated ones included
//   AddPoints(club id, ...)        ladder and club VIP points, pushed to the members
//   PushToClub(club id, message)   a message to every online member
// The club rules themselves (who may do what) are the endpoints' of api/Clubs.cpp.

#include "engine/core/Json.h"
#include "online/wire/Message.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::sqlite {
class Connection;
}

namespace backend {

struct Account;
class Accounts;

enum class ClubRank { Member = 1, Officer = 2, Owner = 3 };

enum class JoinMode { Open = 1, ByApplication = 2, Closed = 3 };

struct Club {
    int id = 0;
    std::string name;
    int joinMode = static_cast<int>(JoinMode::Open);
    int languageId = 1;
    /// A UTC hour.
    int playtime = 0;
    std::optional<std::string> motd;
    std::int64_t vipPoints = 0;
    int ladderPoints = 0;
    int tier = 0;
    std::int64_t createdAt = 0;

    int VipLevel() const;
    /// Members that the club has room for at its club VIP level.
    int Capacity() const;
};

struct ClubMember {
    std::uint32_t accountId = 0;
    ClubRank rank = ClubRank::Member;
    int points = 0;
    std::int64_t joinedAt = 0;
};

/// What club members see of a player: a real account or one of the backend's residents.
struct ClubPlayer {
    std::uint32_t id = 0;
    std::string username;
    int iconId = 0;
    int vipLevel = 0;
    int vipPoints = 0;
    std::int64_t lastCheckin = 0;
};

struct Membership {
    int clubId = 0;
    ClubRank rank = ClubRank::Member;
};

class Clubs {
public:
    /// The tables live beside the accounts. `push` reaches one account's client, if it is connected.
    Clubs(Accounts& accounts, std::function<void(std::uint32_t, const Message&)> push);

    std::optional<Membership> MembershipOf(std::uint32_t accountId);
    std::optional<Club> Find(int clubId);
    std::optional<Club> FindByName(const std::string& name);
    std::vector<Club> All();
    std::vector<ClubMember> Members(int clubId);
    std::vector<std::uint32_t> FormerMembers(int clubId);
    std::vector<std::uint32_t> OnlineMembers(int clubId);

    void AddPoints(int clubId, const std::map<std::uint32_t, int>& ladderPointsByMember, std::int64_t vipPoints);
    /// The club's place on the ladder, as the season's turn sets it; tier 0 is off the ladder.
    void SetStanding(int clubId, int ladderPoints, int tier);
    void PushToClub(int clubId, const Message& message, std::optional<std::uint32_t> except = std::nullopt);
    /// To the online members for whom `to` is true.
    void PushToClub(int clubId, const Message& message, const std::function<bool(std::uint32_t)>& to);

    // Changes of membership. Each pushes its news to the club's online members.
    int Create(const Club& club, Account& owner);
    void Join(int clubId, Account& account, ClubRank rank);
    /// Departures, kicks included; `account` is the player's own record, none for a resident. The last member to
    /// leave closes the club.
    void Leave(int clubId, std::uint32_t id, Account* account);
    void SetRank(int clubId, std::uint32_t accountId, ClubRank rank);
    void UpdateSettings(const Club& club);

    // Applications and invitations, by club and account.
    void Apply(int clubId, std::uint32_t accountId);
    bool HasApplied(int clubId, std::uint32_t accountId);
    std::vector<std::uint32_t> Applicants(int clubId);
    bool DropApplication(int clubId, std::uint32_t accountId);
    void Invite(int clubId, std::uint32_t accountId, std::uint32_t senderId);
    /// The clubs that have invited the account, with who invited it.
    std::vector<std::pair<int, std::uint32_t>> InvitesOf(std::uint32_t accountId);
    bool DropInvite(int clubId, std::uint32_t accountId);

    /// Presence, as the message server sees it; simulated members are online by `SetSimulatedOnline`.
    void SetConnected(std::uint32_t accountId, bool connected);
    void SetSimulatedOnline(std::uint32_t accountId, bool online);
    bool IsOnline(std::uint32_t accountId) const;

    /// The club block of the login data and of "guild-list": the club with its members and former members.
    engine::Json ClubObject(const Club& club, std::uint32_t viewer);
    /// SV_GUILD_JOINED, as the club's members see the player join it.
    Message JoinedMessage(const Club& club, const ClubPlayer& player, ClubRank rank);

    // The backend's residents, who have no account: their ids lie above every account's.
    static constexpr std::uint32_t kFirstResident = 3'000'000'001;
    static bool IsResident(std::uint32_t id) { return id >= kFirstResident; }
    std::optional<ClubPlayer> PlayerOf(std::uint32_t id);
    std::uint32_t AddResident(const ClubPlayer& resident);
    std::vector<std::uint32_t> Residents();
    void CheckIn(std::uint32_t residentId, std::int64_t when);
    int CreateForResident(const Club& club, std::uint32_t ownerId);
    void JoinResident(int clubId, std::uint32_t id, ClubRank rank);

private:
    platform::sqlite::Connection& Database();
    int AddClub(const Club& club);
    void AddMember(int clubId, const ClubPlayer& player, ClubRank rank);

    Accounts& mAccounts;
    std::function<void(std::uint32_t, const Message&)> mPush;
    std::set<std::uint32_t> mConnected;
    std::set<std::uint32_t> mSimulatedOnline;
};

} // namespace backend
