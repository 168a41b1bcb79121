/*
 * Plays the rules of clubs through the requests a player would send: founding, joining, ranks,
 * invitations, settings, search, chat and the residents that the backend plays itself. A test
 * first creates its players, then lets one found a club, since founding takes gems that the player
 * must already have. Answers are checked for their content or their error, while ranks and
 * memberships are read straight from the realm. What the realm pushes is recorded by account, so a
 * test can also tell who was informed.
 */
#include "backend/clubs/Chat.h"
#include "backend/clubs/Residents.h"
#include "online/wire/Protocols.h"
#include "tests/backend/BackendRules.h"

namespace backend {
namespace {

using namespace Protocols::MessageServer;

/// Several players on one backend, each asking as themselves.
class ClubRules : public BackendRules {
protected:
    ClubRules()
    {
        // Keeps just the leading code of a message; the fields behind it are dropped.
        realm.push = [this](std::uint32_t id, Message message) { received[id].push_back(message.ReadByte()); };
    }

    // Sets the gems to the given number rather than adding them. The default of 100 pays for one
    // club and leaves 50.
    std::uint32_t Player(const std::string& device, int gems = 100)
    {
        Account account = api.FindOrCreateAccount(device);
        account.gems = gems;
        realm.accounts.Save(account);
        realm.clubs.SetConnected(account.id, true);
        return account.id;
    }

    // Expects the error to be the whole body of the answer; whether the account stayed as it was
    // is for the test to check.
    void Refused(ApiError error, const std::string& device, const std::string& path,
                 const platform::HttpFields& form = {})
    {
        const HttpAnswer answer = AskAs(device, path, form);
        EXPECT_EQ(answer.body, Format(R"({{"e":[{0}]}})", static_cast<int>(error))) << device << " " << path;
    }

    // Founds a club as the device's player, at the usual price, and returns its id as the text
    // that the request paths take. Join mode 1 lets players in at once, 2 collects applications
    // and 3 turns applicants away.
    std::string Found(const std::string& device, const std::string& name, int joinMode = 1)
    {
        const Json club = AcceptsAs(
            device, "guild-create",
            {{"name", name}, {"language_id", "1"}, {"playtime", "20"}, {"join_mode", std::to_string(joinMode)}});
        return json::String(club, "id");
    }

    // Empty for a player without a club, so EXPECT_FALSE on the result means no membership, not a
    // low rank.
    std::optional<ClubRank> RankOf(std::uint32_t id)
    {
        const auto membership = realm.clubs.MembershipOf(id);
        return membership ? std::optional(membership->rank) : std::nullopt;
    }

    // Indexing creates a missing entry, so an account that was sent nothing reads as an empty
    // list.
    std::map<std::uint32_t, std::vector<int>> received;
};

TEST_F(ClubRules, FoundingCostsFiftyGemsAndTakesANameNoOtherClubHas)
{
    const std::uint32_t owner = Player("owner");
    // One gem short of the price, to pin the limit exactly.
    Player("poor", 49);
    Player("other");
    Refused(ApiError::NotEnoughGems, "poor", "guild-create",
            {{"name", "Cheap"}, {"language_id", "1"}, {"playtime", "0"}, {"join_mode", "1"}});
    EXPECT_EQ(realm.accounts.Find(owner)->gems, 100);

    const std::string id = Found("owner", "Lantern Keepers");
    EXPECT_EQ(realm.accounts.Find(owner)->gems, 50);
    EXPECT_EQ(RankOf(owner), ClubRank::Owner);
    // The founder learns of the rank as every member does: from the message server.
    EXPECT_THAT(received[owner], testing::Contains(SV_GUILD_JOINED));

    // Differs from the existing name in its letters' case alone, which does not make it a new
    // name.
    const platform::HttpFields sameName{
        {"name", "lantern KEEPERS"}, {"language_id", "1"}, {"playtime", "0"}, {"join_mode", "1"}};
    Refused(ApiError::ClubNameTaken, "other", "guild-create", sameName);
    // The owner still has the 50 gems for another club, so it is the membership that stands in the
    // way.
    Refused(ApiError::AlreadyInClub, "owner", "guild-create",
            {{"name", "Second"}, {"language_id", "1"}, {"playtime", "0"}, {"join_mode", "1"}});
    // Two characters are too few, 21 are too many, and a line break is not allowed within a name.
    // This player could pay and has no club, so the name alone is at fault.
    for (const std::string name : {"ab", "A\nB C", "Twenty-one characters"})
        Refused(ApiError::BadClubName, "other", "guild-create",
                {{"name", name}, {"language_id", "1"}, {"playtime", "0"}, {"join_mode", "1"}});
    // The playtime is refused at 24, although the name is fine.
    Refused(ApiError::Invalid, "other", "guild-create",
            {{"name", "Fine"}, {"language_id", "1"}, {"playtime", "24"}, {"join_mode", "1"}});
    EXPECT_EQ(json::String(AcceptsAs("owner", "guild-list"), "id"), id);
}

TEST_F(ClubRules, EachJoinModeLetsPlayersInItsOwnWayAndAPlayerHasOneClub)
{
    Player("open"), Player("picky"), Player("shut");
    const std::uint32_t joiner = Player("joiner");
    const std::string open = Found("open", "Open Door", 1);
    const std::string picky = Found("picky", "Picky Ones", 2);
    const std::string shut = Found("shut", "Shut Gate", 3);

    Refused(ApiError::ClubClosed, "joiner", "guild-apply/" + shut);
    // The application is accepted as a request but only waits: a second one is refused, and the
    // player has no rank yet.
    AcceptsAs("joiner", "guild-apply/" + picky);
    Refused(ApiError::AlreadyApplied, "joiner", "guild-apply/" + picky);
    EXPECT_FALSE(RankOf(joiner));

    // An open club takes the player at once, even while the application to the other club is
    // pending.
    AcceptsAs("joiner", "guild-apply/" + open);
    EXPECT_EQ(realm.clubs.MembershipOf(joiner)->clubId, std::stoi(open));
    Refused(ApiError::AlreadyInClub, "joiner", "guild-apply/" + picky);
    // Joining one club withdrew the application to the other.
    EXPECT_EQ(AcceptsAs("picky", "guild-applications"), Json::array());
    Player("loner");
    // The loner belongs to no club, so the refusal concerns the unknown id.
    Refused(ApiError::NoSuchClub, "loner", "guild-apply/999");
}

TEST_F(ClubRules, RanksDecideWhoMayAcceptPromoteDemoteAndKick)
{
    const std::uint32_t owner = Player("owner");
    const std::uint32_t first = Player("first");
    const std::uint32_t second = Player("second");
    // Join mode 2 makes both players wait for someone of sufficient rank, which is what the test
    // is after.
    const std::string club = Found("owner", "Ranked", 2);
    AcceptsAs("first", "guild-apply/" + club);
    AcceptsAs("second", "guild-apply/" + club);
    EXPECT_THAT(received[owner], testing::Contains(SV_GUILD_APPLIED));

    const Json applications = AcceptsAs("owner", "guild-applications");
    ASSERT_EQ(applications.size(), 2u);
    // The older application comes first in the list.
    EXPECT_EQ(json::Long(applications[0], "user_id"), first);
    AcceptsAs("owner", Format("guild-application-accept/{0}", first));
    // A plain member may neither accept applicants nor see who has applied.
    Refused(ApiError::RankTooLow, "first", Format("guild-application-accept/{0}", second));
    Refused(ApiError::RankTooLow, "first", "guild-applications");

    AcceptsAs("owner", Format("guild-promote/{0}", first));
    EXPECT_EQ(RankOf(first), ClubRank::Officer);
    // An officer cannot be promoted any further, not even by the owner.
    Refused(ApiError::LimitReached, "owner", Format("guild-promote/{0}", first));
    // The same request that was refused to this player as a member passes now that the rank is
    // Officer.
    AcceptsAs("first", Format("guild-application-accept/{0}", second));
    EXPECT_EQ(RankOf(second), ClubRank::Member);

    // Officers accept but do not promote, and nobody here may kick a player of higher rank.
    Refused(ApiError::RankTooLow, "first", Format("guild-promote/{0}", second));
    Refused(ApiError::RankTooLow, "second", Format("guild-kick/{0}", first));
    Refused(ApiError::RankTooLow, "first", Format("guild-kick/{0}", owner));
    Refused(ApiError::OwnerCannotLeave, "owner", "guild-quit");

    // Forgets the earlier pushes, so the codes found below stem from the kick.
    received.clear();
    AcceptsAs("first", Format("guild-kick/{0}", second));
    EXPECT_FALSE(RankOf(second));
    EXPECT_THAT(received[second], testing::Contains(SV_GUILD_LEFT));
    EXPECT_THAT(received[owner], testing::Contains(SV_GUILD_LEFT));
    const Json list = AcceptsAs("owner", "guild-list");
    // The owner and the first player remain; the one who was kicked moves to the list of former
    // members.
    EXPECT_EQ(json::Member(list, "members").at("data").size(), 2u);
    EXPECT_EQ(json::Long(json::Member(list, "former").at("data").at(0), "id"), second);

    AcceptsAs("owner", Format("guild-demote/{0}", first));
    EXPECT_EQ(RankOf(first), ClubRank::Member);
    // Already out of the club, so even the owner can no longer kick this player.
    Refused(ApiError::NotInYourClub, "owner", Format("guild-kick/{0}", second));
}

TEST_F(ClubRules, InvitationsAndSettingsReachThePlayersThroughPushes)
{
    Player("owner");
    const std::uint32_t guest = Player("guest");
    // Join mode 3 refuses applications, yet an invitation still leads in.
    const std::string club = Found("owner", "Inviting", 3);
    Refused(ApiError::NoSuchPlayer, "owner", "guild-invite", {{"username", "Nobody at all"}});
    AcceptsAs("owner", "guild-invite", {{"username", realm.accounts.Find(guest)->username}});
    EXPECT_THAT(received[guest], testing::Contains(SV_GUILD_INVITE));

    const Json invites = AcceptsAs("guest", "guild-invites");
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(json::String(invites[0], "guild_name"), "Inviting");
    // The invitation counts the owner alone, as the guest has not joined yet.
    EXPECT_EQ(json::Int(invites[0], "members"), 1);
    AcceptsAs("guest", "guild-invite-accept/" + club);
    EXPECT_EQ(RankOf(guest), ClubRank::Member);
    // Accepting used the invitation up, so nothing is left to decline.
    Refused(ApiError::NotAvailable, "guest", "guild-invite-decline/" + club);

    // A plain member may change neither the message of the day nor the settings.
    Refused(ApiError::RankTooLow, "guest", "guild-update", {{"motd", "Hello"}});
    Refused(ApiError::RankTooLow, "guest", "guild-update",
            {{"playtime", "1"}, {"join_mode", "1"}, {"language_id", "2"}});
    received.clear();
    AcceptsAs("owner", "guild-update", {{"motd", "Boss at nine"}});
    AcceptsAs("owner", "guild-update", {{"playtime", "1"}, {"join_mode", "2"}, {"language_id", "2"}});
    // Exactly one push for each of the two updates, and nothing else.
    EXPECT_THAT(received[guest], testing::ElementsAre(SV_GUILD_INFO, SV_GUILD_INFO));
    const Json list = AcceptsAs("guest", "guild-list");
    EXPECT_EQ(json::String(list, "motd"), "Boss at nine");
    EXPECT_EQ(json::Int(list, "join_mode"), 2);
    EXPECT_EQ(json::Int(list, "language_id"), 2);
    // Login takes an account the test can pass on, hence the copy. In its answer the rank of a
    // plain member is the number 1.
    Account guestAccount = *realm.accounts.Find(guest);
    const Json login = Json::parse(api.Login(guestAccount).body).at("data");
    EXPECT_EQ(json::Int(login.at("guild").at("data"), "rank"), 1);
}

TEST_F(ClubRules, TheSearchFiltersAndPagesAndTheChatKeepsItsLatestLines)
{
    // Twelve clubs from "Club 00" to "Club 11", of which just the last takes applications. They
    // fill one page of ten and two places of a second.
    for (int i = 0; i < 12; ++i) {
        Player(Format("founder{0}", i));
        Found(Format("founder{0}", i), Format("Club {0:00}", i), i < 11 ? 1 : 2);
    }
    const std::uint32_t seeker = Player("seeker");
    const auto search = [this](const platform::HttpFields& form) {
        const HttpAnswer answer = AskAs("seeker", "guild-search", form);
        return Json::parse(answer.body);
    };
    const Json first = search({{"page", "1"}});
    EXPECT_EQ(first.at("data").size(), 10u);
    EXPECT_EQ(first.at("meta").at("pagination").at("total_pages"), 2);
    EXPECT_EQ(search({{"page", "2"}}).at("data").size(), 2u);
    EXPECT_EQ(search({{"page", "1"}, {"join_mode", "2"}}).at("data").size(), 1u);
    // Case is ignored, and "club 0" fits the ten names from 00 to 09.
    EXPECT_EQ(search({{"page", "1"}, {"name", "club 0"}}).at("data").size(), 10u);
    // The percent sign is a wildcard in SQL's LIKE; here it must be searched for as a plain
    // character, which no name contains.
    EXPECT_EQ(search({{"page", "1"}, {"name", "%"}}).at("data").size(), 0u);
    Refused(ApiError::Invalid, "seeker", "guild-search", {{"page", "0"}});
    // Far pages must not wrap around: (429496730 - 1) x 10 = 4294967290 does not fit 32 signed
    // bits and would turn into -6 there. The last value is the largest such integer.
    for (const char* far : {"3", "429496730", "2147483647"})
        EXPECT_EQ(search({{"page", far}}).at("data").size(), 0u) << "page " << far << " lies past the last";

    EXPECT_EQ(ClubChat::Post(realm, seeker, "Hello"),
              (std::variant<std::uint64_t, ClubChat::Refused>(ClubChat::Refused::NoClub)));
    const std::uint32_t talker = realm.accounts.FindByDevice("founder0")->id;
    // Blanks alone count as empty, and a line break inside the text is refused in the same way.
    EXPECT_EQ(std::get<ClubChat::Refused>(ClubChat::Post(realm, talker, " \t")), ClubChat::Refused::Empty);
    EXPECT_EQ(std::get<ClubChat::Refused>(ClubChat::Post(realm, talker, "two\nlines")), ClubChat::Refused::Empty);
    // Five lines more than are kept, so the oldest must give way.
    for (int i = 0; i < ClubChat::kKept + 5; ++i)
        ClubChat::Post(realm, talker, Format("line {0}", i));
    const Json history = AcceptsAs("founder0", "guild-messages");
    ASSERT_EQ(history.size(), static_cast<std::size_t>(ClubChat::kHistory));
    // The history starts with the newest line. Counting from 0, the last of kKept + 5 lines has
    // the number kKept + 4.
    EXPECT_EQ(json::String(history[0], "message"), Format("line {0}", ClubChat::kKept + 4));
    EXPECT_EQ(json::Long(history[0], "user_id"), talker);
    // Counts the whole table, which works because no other club has talked in this test.
    EXPECT_EQ(realm.accounts.Database().ExecuteScalar("SELECT COUNT(*) FROM club_messages;"), ClubChat::kKept);
}

TEST_F(ClubRules, ResidentsKeepTheirClubsAliveAndNeverHoldAnApplicantBack)
{
    // Creating the residents also founds their clubs, four of them, before any step is taken.
    Residents residents(realm);
    ASSERT_EQ(realm.clubs.All().size(), 4u);
    const std::uint32_t seeker = Player("seeker");
    // A copy from before the steps; the comparison of points further down needs these old values.
    const Club mossy = realm.clubs.FindByName("Mossy Stones").value();
    AcceptsAs("seeker", Format("guild-apply/{0}", mossy.id));
    EXPECT_FALSE(realm.clubs.MembershipOf(seeker));
    // The club takes applications, and a single step of its residents is enough to let the player
    // in.
    residents.Step(Time::UtcNow());
    EXPECT_EQ(realm.clubs.MembershipOf(seeker)->clubId, mossy.id);
    EXPECT_EQ(json::Member(AcceptsAs("seeker", "guild-list"), "members").at("data").size(), 7u);

    // Over an hour of steps they come and go, talk and earn points for the club.
    for (int step = 0; step < 1800; ++step)
        residents.Step(Time::UtcNow());
    EXPECT_FALSE(realm.clubs.OnlineMembers(mossy.id).empty());
    EXPECT_FALSE(ClubChat::History(realm, mossy.id).empty());
    // The seeker earns nothing here, so the gain comes from the residents.
    EXPECT_GT(realm.clubs.Find(mossy.id)->vipPoints, mossy.vipPoints);
    EXPECT_THAT(received[seeker], testing::Contains(SV_GUILD_MSG));
    EXPECT_THAT(received[seeker], testing::Contains(SV_GUILD_ONLINE));
    // A second backend on the same folder finds them where they were.
    Residents again(realm);
    EXPECT_EQ(realm.clubs.All().size(), 4u);
}

TEST_F(ClubRules, ResidentsWhomATestPacesStepOnlyWhenAskedOnceTwoSecondsHavePassedOnTheClock)
{
    // With this pace the steps happen when the test calls for them, so it decides how much time
    // passes before each.
    ResidentLife life(realm, ResidentLife::Pace::OnRequest);
    const std::uint32_t seeker = Player("seeker");
    const int mossy = realm.clubs.FindByName("Mossy Stones").value().id;
    AcceptsAs("seeker", Format("guild-apply/{0}", mossy));
    // The clock adds up: 0 and then 1.5 seconds are below the two that a step needs, and the call
    // has no effect on the application.
    for (const double seconds : {0.0, 1.5}) {
        Time::Advance(seconds);
        life.StepWhenDue();
        EXPECT_FALSE(realm.clubs.MembershipOf(seeker)) << "the application is still waiting after " << seconds << " s";
    }
    // 1.5 + 0.5 makes exactly two seconds, which already counts as due.
    Time::Advance(0.5);
    life.StepWhenDue();
    EXPECT_EQ(realm.clubs.MembershipOf(seeker).value().clubId, mossy);
}

} // namespace
} // namespace backend
