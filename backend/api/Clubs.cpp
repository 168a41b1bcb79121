// Clubs: founding, finding and joining one, applications and invitations, ranks, settings and leaving.

#include "backend/Api.h"
#include "backend/api/Topics.h"
#include "backend/clubs/Chat.h"
#include "backend/clubs/ClubText.h"
#include "engine/core/Strings.h"
#include "online/wire/Protocols.h"

#include <algorithm>
#include <cstdint>

namespace backend {
namespace {

using namespace Protocols::MessageServer;

constexpr int kCreatePrice = 50;
constexpr int kResultsPerPage = 10;
constexpr int kLanguages = 8;
constexpr int kHoursADay = 24;

// Gives the caller's membership, or refuses the call, so that the handlers below need not deal
// with a player without a club.
Membership RequireMembership(Call& call)
{
    return Require(call.realm.clubs.MembershipOf(call.account.id), ApiError::NotInClub);
}

// Ranks are compared by their order, so a caller who ranks above the one asked for passes too.
Membership RequireRank(Call& call, ClubRank least)
{
    const Membership membership = RequireMembership(call);
    Require(membership.rank >= least, ApiError::RankTooLow);
    return membership;
}

Club RequireClub(Call& call, const std::string& id)
{
    // Text that is no number and a number without a club end in the same refusal.
    const auto number = engine::ParseNumber<int>(id);
    return Require(number ? call.realm.clubs.Find(*number) : std::nullopt, ApiError::NoSuchClub);
}

/// A form field that must hold a whole number within bounds.
int Bounded(Call& call, std::string_view field, int least, int most)
{
    // A missing field is refused just like one out of range. Both bounds are allowed values.
    const int value = Call::ToInt(Require(call.Field(field), ApiError::Invalid));
    Require(value >= least && value <= most, ApiError::Invalid);
    return value;
}

std::optional<int> OptionalBounded(Call& call, std::string_view field, int least, int most)
{
    // Only an absent field gives no value. One that is present but out of range still refuses the
    // call instead of being ignored.
    return call.Field(field) ? std::optional(Bounded(call, field, least, most)) : std::nullopt;
}

bool HasRoom(Clubs& clubs, const Club& club)
{
    return static_cast<int>(clubs.Members(club.id).size()) < club.Capacity();
}

/// Works on the account of the call itself, or on another that is loaded and saved for it.
void WithAccount(Call& call, std::uint32_t id, const std::function<void(Account&)>& work)
{
    // The caller's account must be changed in place. A second copy loaded here would leave two
    // versions of it, each without the other's changes.
    if (id == call.account.id)
        return work(call.account);
    Account other = Require(call.realm.accounts.Find(id), ApiError::NoSuchPlayer);
    work(other);
    // Saving follows the work, so if the work throws, nothing of the other account is written.
    call.realm.accounts.Save(other);
}

// The shared last step of open clubs, accepted applications and accepted invitations. It checks
// membership and room itself, because both can have changed since the player applied or was
// invited.
void JoinClub(Call& call, const Club& club, std::uint32_t id)
{
    Require(!call.realm.clubs.MembershipOf(id), ApiError::PlayerInClub);
    Require(HasRoom(call.realm.clubs, club), ApiError::ClubFull);
    WithAccount(call, id, [&](Account& account) { call.realm.clubs.Join(club.id, account, ClubRank::Member); });
}

Json SearchRow(Clubs& clubs, const Club& club)
{
    return {{"name", club.name},
            {"id", std::to_string(club.id)},
            {"members", clubs.Members(club.id).size()},
            {"tier", club.tier},
            {"join_mode", club.joinMode},
            {"playtime", club.playtime},
            {"language_id", club.languageId},
            {"vip_points", club.vipPoints}};
}

Json Search(Call& call)
{
    const int page = Bounded(call, "page", 1, std::numeric_limits<int>::max());
    const auto joinMode = OptionalBounded(call, "join_mode", 1, 3);
    const auto language = OptionalBounded(call, "language_id", 1, kLanguages);
    const auto playtime = OptionalBounded(call, "playtime", 0, kHoursADay - 1);
    // Both names are lowered before they are compared, so "dra" finds "Dragons". An empty name
    // matches every club.
    const std::string name = engine::ToLower(call.Field("name").value_or(""));

    std::vector<Club> found;
    // Every filter that was given must match. All matches are collected before the page is cut
    // out, because the totals below count them all.
    for (const Club& club : call.realm.clubs.All()) {
        if ((!joinMode || club.joinMode == *joinMode) && (!language || club.languageId == *language) &&
            (!playtime || club.playtime == *playtime) &&
            (name.empty() || engine::ToLower(club.name).find(name) != std::string::npos))
            found.push_back(club);
    }
    const int total = static_cast<int>(found.size());
    // Rounds up: 25 matches make (25 + 9) / 10 = 3 pages. No matches still make one page.
    const int pages = std::max((total + kResultsPerPage - 1) / kResultsPerPage, 1);
    call.meta = {{"pagination", {{"total", total}, {"total_pages", pages}}}};
    Json rows = Json::array();
    // A page past the last one is empty; counting in 64 bits keeps a huge page number from wrapping into the list.
    const std::int64_t first = (std::int64_t{page} - 1) * kResultsPerPage;
    // With 25 matches, page 3 starts at 20 and ends at min(25, 30), which gives the last five
    // rows.
    for (std::int64_t i = first; i < std::min<std::int64_t>(total, first + kResultsPerPage); ++i)
        rows.push_back(SearchRow(call.realm.clubs, found[static_cast<std::size_t>(i)]));
    return rows;
}

Json Create(Call& call)
{
    Require(!call.realm.clubs.MembershipOf(call.account.id), ApiError::AlreadyInClub);
    Club club;
    club.name = Require(ClubText::ValidName(call.Field("name").value_or("")), ApiError::BadClubName);
    Require(!call.realm.clubs.FindByName(club.name), ApiError::ClubNameTaken);
    club.joinMode = Bounded(call, "join_mode", 1, 3);
    club.languageId = Bounded(call, "language_id", 1, kLanguages);
    club.playtime = Bounded(call, "playtime", 0, kHoursADay - 1);
    // Paying comes after the checks of membership, name and settings, so a request refused by them
    // costs no gems.
    Spend(call.account.gems, kCreatePrice, ApiError::NotEnoughGems);
    // The id exists only once the club is created, and the reply below needs it.
    club.id = call.realm.clubs.Create(club, call.account);
    return {{"id", std::to_string(club.id)},  {"name", club.name},
            {"join_mode", club.joinMode},     {"playtime", club.playtime},
            {"language_id", club.languageId}, {"vip_points", club.vipPoints}};
}

Json Apply(Call& call)
{
    Require(!call.realm.clubs.MembershipOf(call.account.id), ApiError::AlreadyInClub);
    const Club club = RequireClub(call, call.arguments.at(0));
    // An open club takes the player at once, one by application only notes the wish for its
    // officers, and any other mode refuses.
    switch (static_cast<JoinMode>(club.joinMode)) {
    case JoinMode::Open: JoinClub(call, club, call.account.id); break;
    case JoinMode::ByApplication:
        // Only this club is looked at, so a player may have applications waiting at several clubs.
        Require(!call.realm.clubs.HasApplied(club.id, call.account.id), ApiError::AlreadyApplied);
        call.realm.clubs.Apply(club.id, call.account.id);
        break;
    default: throw Refusal{ApiError::ClubClosed};
    }
    return {};
}

Json Applications(Call& call)
{
    const Membership membership = RequireRank(call, ClubRank::Officer);
    Json rows = Json::array();
    for (const std::uint32_t id : call.realm.clubs.Applicants(membership.clubId)) {
        // An applicant whose account is not found is left out, so that the officers still get the
        // rest of the list.
        if (const std::optional<Account> applicant = call.realm.accounts.Find(id)) {
            rows.push_back({{"user_id", id},
                            {"username", applicant->username},
                            {"icon_id", applicant->iconId},
                            {"vip_points", applicant->vipPoints}});
        }
    }
    return rows;
}

Json DecideApplication(Call& call, bool accept)
{
    const Membership membership = RequireRank(call, ClubRank::Officer);
    const auto id = static_cast<std::uint32_t>(call.Number(0));
    // The application must be to the officer's own club, so the id in the path cannot decide one
    // made elsewhere.
    Require(call.realm.clubs.HasApplied(membership.clubId, id), ApiError::NotAvailable);
    // Joining comes before the application is dropped. If JoinClub refuses, because the club is
    // full or the player has joined another, the drop is not reached and an officer can still
    // decline.
    if (accept)
        JoinClub(call, call.realm.clubs.Find(membership.clubId).value(), id);
    call.realm.clubs.DropApplication(membership.clubId, id);
    // The other officers' lists lose it too.
    call.realm.clubs.PushToClub(membership.clubId, Message(SV_CANCEL_APPLICATION).WriteVarUlong(id));
    return {};
}

Json Invite(Call& call)
{
    const Membership membership = RequireRank(call, ClubRank::Officer);
    const Account invitee =
        Require(call.realm.accounts.FindByUsername(call.Field("username").value_or("")), ApiError::NoSuchPlayer);
    // This holds only for the moment of inviting, so DecideInvite and JoinClub check membership
    // again on acceptance.
    Require(!call.realm.clubs.MembershipOf(invitee.id), ApiError::PlayerInClub);
    call.realm.clubs.Invite(membership.clubId, invitee.id, call.account.id);
    return {};
}

Json Invites(Call& call)
{
    Json rows = Json::array();
    for (const auto& [clubId, senderId] : call.realm.clubs.InvitesOf(call.account.id)) {
        const std::optional<Club> club = call.realm.clubs.Find(clubId);
        const std::optional<Account> sender = call.realm.accounts.Find(senderId);
        // An invitation to a club that is not found is skipped, while an unknown sender only
        // leaves the username empty.
        if (!club)
            continue;
        rows.push_back({{"guild_id", std::to_string(club->id)},
                        {"guild_name", club->name},
                        {"username", sender ? sender->username : ""},
                        {"playtime", club->playtime},
                        {"tier", club->tier},
                        {"vip_level", club->VipLevel()},
                        {"members", call.realm.clubs.Members(club->id).size()}});
    }
    return rows;
}

Json DecideInvite(Call& call, bool accept)
{
    const Club club = RequireClub(call, call.arguments.at(0));
    // A player who is in a club may still decline. The check stands before DropInvite, so that an
    // acceptance refused here keeps the invitation for later.
    Require(!accept || !call.realm.clubs.MembershipOf(call.account.id), ApiError::AlreadyInClub);
    // Removing the invitation is also the proof that there was one: without it the call ends here
    // and nobody joins.
    Require(call.realm.clubs.DropInvite(club.id, call.account.id), ApiError::NotAvailable);
    // The join mode is not asked, so an invitation also leads into a club that takes no
    // applications.
    if (accept)
        JoinClub(call, club, call.account.id);
    return {};
}

Json Update(Call& call)
{
    // The message of the day is a form of its own, open to officers. When it is present, any other
    // settings in the same request are ignored.
    if (const auto motd = call.Field("motd")) {
        const Membership membership = RequireRank(call, ClubRank::Officer);
        Club club = call.realm.clubs.Find(membership.clubId).value();
        club.motd = Require(ClubText::ValidMessage(*motd), ApiError::Invalid);
        call.realm.clubs.UpdateSettings(club);
        return {};
    }
    // Without a message, the caller must be the owner and send all three settings, as Bounded
    // refuses a missing one.
    const Membership membership = RequireRank(call, ClubRank::Owner);
    Club club = call.realm.clubs.Find(membership.clubId).value();
    // These lines fill a local copy, so a bad value in any of them leaves the stored club
    // unchanged.
    club.playtime = Bounded(call, "playtime", 0, kHoursADay - 1);
    club.joinMode = Bounded(call, "join_mode", 1, 3);
    club.languageId = Bounded(call, "language_id", 1, kLanguages);
    call.realm.clubs.UpdateSettings(club);
    return {};
}

/// The member of the caller's club that the path names, who must rank below the caller.
ClubMember RequireJunior(Call& call, const Membership& membership)
{
    const auto id = static_cast<std::uint32_t>(call.Number(0));
    const std::vector<ClubMember> members = call.realm.clubs.Members(membership.clubId);
    const auto member = std::ranges::find(members, id, &ClubMember::accountId);
    Require(member != members.end(), ApiError::NotInYourClub);
    // The comparison is strict, so officers cannot act on each other, and callers cannot act on
    // themselves.
    Require(member->rank < membership.rank, ApiError::RankTooLow);
    return *member;
}

Json ChangeRank(Call& call, bool promotion)
{
    const Membership membership = RequireRank(call, ClubRank::Owner);
    const ClubMember member = RequireJunior(call, membership);
    // The new rank is fixed and not a step up or down: promotion makes an officer and demotion a
    // plain member, so nobody becomes owner this way.
    const ClubRank rank = promotion ? ClubRank::Officer : ClubRank::Member;
    // Promoting an officer or demoting a plain member would change nothing, and is refused.
    Require(member.rank != rank, ApiError::LimitReached);
    call.realm.clubs.SetRank(membership.clubId, member.accountId, rank);
    return {};
}

Json Kick(Call& call)
{
    const Membership membership = RequireRank(call, ClubRank::Officer);
    const ClubMember member = RequireJunior(call, membership);
    // A resident leaves without an account being passed. A player's account is loaded by
    // WithAccount, handed to Leave and saved afterwards.
    if (Clubs::IsResident(member.accountId))
        call.realm.clubs.Leave(membership.clubId, member.accountId, nullptr);
    else
        WithAccount(call, member.accountId,
                    [&](Account& account) { call.realm.clubs.Leave(membership.clubId, account.id, &account); });
    // The realm is told after the removal, for residents and players alike.
    call.realm.leftClub(member.accountId);
    return {};
}

Json Quit(Call& call)
{
    const Membership membership = RequireMembership(call);
    // A club keeps an owner while it has members.
    Require(membership.rank != ClubRank::Owner || call.realm.clubs.Members(membership.clubId).size() == 1,
            ApiError::OwnerCannotLeave);
    // The caller's account is already at hand, so unlike in Kick it goes to Leave directly.
    call.realm.clubs.Leave(membership.clubId, call.account.id, &call.account);
    call.realm.leftClub(call.account.id);
    return {};
}

} // namespace

void AddClubs(Api& api)
{
    api.Post("guild-search", Search);
    api.Post("guild-create", Create);
    api.Get("guild-apply/*", Apply);
    api.Get("guild-applications", Applications);
    api.Get("guild-application-accept/*", [](Call& call) { return DecideApplication(call, true); });
    api.Get("guild-application-decline/*", [](Call& call) { return DecideApplication(call, false); });
    api.Post("guild-invite", Invite);
    api.Get("guild-invites", Invites);
    api.Get("guild-invite-accept/*", [](Call& call) { return DecideInvite(call, true); });
    api.Get("guild-invite-decline/*", [](Call& call) { return DecideInvite(call, false); });
    api.Post("guild-update", Update);
    api.Get("guild-promote/*", [](Call& call) { return ChangeRank(call, true); });
    api.Get("guild-demote/*", [](Call& call) { return ChangeRank(call, false); });
    api.Get("guild-kick/*", Kick);
    api.Get("guild-quit", Quit);
    // Despite its name, this gives a single club, the caller's own, as seen by the caller. Finding
    // others is the work of guild-search.
    api.Get("guild-list", [](Call& call) {
        const Membership membership = RequireMembership(call);
        return call.realm.clubs.ClubObject(call.realm.clubs.Find(membership.clubId).value(), call.account.id);
    });
    api.Get("guild-messages", [](Call& call) {
        const int clubId = RequireMembership(call).clubId;
        // A member who takes no part in the chat gets an empty list, not a refusal.
        return ClubChat::TakesPart(call.realm, call.account.id) ? ClubChat::History(call.realm, clubId) : Json::array();
    });

    api.OnLoginData([](Visit& visit, Json& data) {
        const std::optional<Membership> membership = visit.realm.clubs.MembershipOf(visit.account.id);
        // Without a club the login data has no "guild" member at all.
        if (!membership)
            return;
        data["guild"] = Envelope(
            visit.realm.clubs.ClubObject(visit.realm.clubs.Find(membership->clubId).value(), visit.account.id));
    });
}

} // namespace backend
