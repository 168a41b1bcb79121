// The ladder with its seasons, and the auctions: what a club's members share.

#include "backend/Clubs.h"
#include "backend/Shared.h"
#include "backend/api/Ladder.h"
#include "backend/lobby/Match.h"
#include "online/wire/Protocols.h"
#include "tests/backend/BackendRules.h"
#include "tests/support/ClubMembers.h"

namespace backend {
namespace {

using namespace Protocols::MessageServer;
using testing::ElementsAre;

// The requests below spell this index by hand, in "soulstones[15]" and "create-auction/15/1", so a
// change here must reach those strings too.
constexpr int kHero = 15;

/// Several players of one club, each with a device of their own.
class ClubContests : public BackendRules {
protected:
    // The code has already been read off the message, so a test that reads on starts at the first
    // field behind it.
    struct Pushed {
        std::uint32_t account;
        std::uint8_t code;
        Message message;
    };

    ClubContests()
    {
        realm.push = [this](std::uint32_t account, Message message) {
            const std::uint8_t code = message.ReadByte();
            sent.push_back({account, code, message});
        };
        // Whoever is not named in offline counts as online, so a test has to name only the absent
        // ones.
        realm.isOnline = [this](std::uint32_t account) { return !offline.contains(account); };
    }

    // Puts the player into the club and saves 40 stones of kHero, the base for the sums below: 40
    // less what is bid or offered, plus what is won or returned.
    std::uint32_t Member(const std::string& device, const std::string& club = "Larks")
    {
        Account account = api.FindOrCreateAccount(device);
        JoinClub(realm.clubs, account, club);
        account.soulstones[kHero] = 40;
        account.vipPoints = 1000; // Level 5: five stones at most in an auction of one's own.
        realm.accounts.Save(account);
        realm.clubs.SetConnected(account.id, true);
        return account.id;
    }

    // Reads the account anew, so a copy taken before a request does not show what that request
    // changed. A misspelt device yields a fresh account instead of a failure.
    Account Of(const std::string& device) { return api.FindOrCreateAccount(device); }

    // Compares the whole account as JSON and the number of waiting messages before and after, so a
    // refusal that took stones or queued news fails here. The doubled braces in the format stand
    // for single ones: error 7 would read {"e":[7]}.
    void RefusesAs(const std::string& device, ApiError error, const std::string& path,
                   const platform::HttpFields& form = {})
    {
        const Json before = ToJson(Of(device));
        const std::size_t deferred = realm.deferred.size();
        const HttpAnswer answer = AskAs(device, path, form);
        EXPECT_EQ(answer.body, Format(R"({{"e":[{0}]}})", static_cast<int>(error))) << path;
        EXPECT_EQ(ToJson(Of(device)), before) << path;
        EXPECT_EQ(realm.deferred.size(), deferred) << "a refusal tells nobody anything";
    }

    // Goes straight to Login, without a request. Logging in uses up news that are told once, so a
    // second call can answer differently from the first.
    Json LoginAs(const std::string& device)
    {
        Account account = Of(device);
        return Json::parse(api.Login(account).body).at("data");
    }

    /// The codes of what has been sent to the account, oldest first, and forgets them.
    std::vector<std::uint8_t> TakeCodes(std::uint32_t account)
    {
        std::vector<std::uint8_t> codes;
        // The exchange empties the list for all accounts, not just the one asked about: after
        // TakeCodes(ann), what was sent to Bo before is gone too.
        for (const Pushed& push : std::exchange(sent, {})) {
            if (push.account == account)
                codes.push_back(push.code);
        }
        return codes;
    }

    /// What waited for the answer goes out, as the backend's clock sends it.
    void SendDeferred()
    {
        // The queue is emptied before the first push, and the pushes land in sent like those that
        // did not wait.
        for (auto& [account, message] : std::exchange(realm.deferred, {}))
            realm.push(account, message);
    }

    int ClubId(const std::string& name) { return realm.clubs.FindByName(name).value().id; }

    /// Club VIP level 5 opens the auctions.
    void OpenAuctions(const std::string& club = "Larks") { realm.clubs.AddPoints(ClubId(club), {}, 31500); }

    // One list for all accounts in the order of sending, so a test can also search it for a
    // message regardless of who received it.
    std::vector<Pushed> sent;
    std::set<std::uint32_t> offline;
};

// The first Monday 10:00 UTC strictly after now. Asked at that very second, it gives the one a
// week later.
std::int64_t NextMonday10(engine::DateTime now)
{
    std::int64_t at = now.Date().AddHours(10).UnixSeconds();
    // Day 0 gives (0 + 4) % 7 = 4, a Thursday, and day 4, 1970-01-05, gives 8 % 7 = 1, a Monday.
    // The division drops the ten hours.
    while (at <= now.UnixSeconds() || (at / 86400 + 4) % 7 != 1) // 1970-01-01 was a Thursday.
        at += 86400;
    return at;
}

// Larks reach 30 + 20 = 50 points and tie with Owls, Wrens stay at 10. The clock then steps over
// the end of the season, and rewards, ranks and the new tier are checked from there.
TEST_F(ClubContests, ClubsClimbTheLadderAndEveryMemberIsOwedTheSeasonRewardOnce)
{
    const std::uint32_t ann = Member("ann");
    const std::uint32_t bo = Member("bo");
    const std::uint32_t cy = Member("cy", "Owls");
    const std::uint32_t di = Member("di", "Wrens");
    api.Tick(); // The first tick marks the season that runs.
    // Drops what joining and the first tick sent, so the codes below come from the points alone.
    sent.clear();

    AddLadderPoints(realm, ClubId("Larks"), {{ann, 30}});
    EXPECT_THAT(TakeCodes(ann), ElementsAre(SV_GUILD_POINTS, SV_BRACKETS)) << "entering the ladder";
    AddLadderPoints(realm, ClubId("Larks"), {{bo, 20}});
    EXPECT_THAT(TakeCodes(ann), ElementsAre(SV_GUILD_POINTS));
    AddLadderPoints(realm, ClubId("Owls"), {{cy, 50}});
    AddLadderPoints(realm, ClubId("Wrens"), {{di, 10}});
    // Club 0 stands for no club: Ann's 99 points must not turn up in the rows below, where Larks
    // still have 50.
    AddLadderPoints(realm, 0, {{ann, 99}});

    const Json rows = AcceptsAs("ann", "ladder-guild-list");
    // Stops the test here if the size is wrong, since the rows are indexed next.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["points"], 50);
    EXPECT_EQ(rows[1]["points"], 50);
    // The id travels as a string. The two rows above are checked by points alone, as they are
    // tied.
    EXPECT_EQ(rows[2], Json({{"id", std::to_string(ClubId("Wrens"))}, {"name", "Wrens"}, {"points", 10}}));
    const Json login = LoginAs("ann");
    EXPECT_EQ(login["ladder"]["data"], rows);
    EXPECT_FALSE(login.contains("ladder_rewards"));

    const std::int64_t end = NextMonday10(Time::UtcNow());
    // One second before the end nothing may happen yet; the tick at the exact second closes the
    // season.
    Time::SetUtcNow(engine::DateTime::FromUnixSeconds(static_cast<double>(end - 1)));
    api.Tick();
    EXPECT_EQ(TakeCodes(ann), std::vector<std::uint8_t>()) << "the season runs to its very end";
    Time::SetUtcNow(engine::DateTime::FromUnixSeconds(static_cast<double>(end)));
    api.Tick();
    // The order counts: the old season ends and its rewards are announced before the new one
    // starts with its brackets.
    EXPECT_THAT(TakeCodes(ann), ElementsAre(SV_SEASON_END, SV_SEASON_REWARDS, SV_SEASON_START, SV_BRACKETS));
    api.Tick();
    EXPECT_EQ(TakeCodes(ann), std::vector<std::uint8_t>()) << "a season ends once";

    // Tier 1 owes 5 soulstones of hero 16 and 25 gems; the two clubs tied at the top share rank 1, the next is 2nd.
    const Json owed = LoginAs("bo")["ladder_rewards"]["data"];
    EXPECT_EQ(owed["rank"], 1);
    EXPECT_EQ(owed["rewards"], Json({{"soulstones", {{"16", 5}}}, {"gems", 25}}));
    // Wrens stand third in the list but hold rank 2, because a tie takes up one rank, and so they
    // are owed 20 gems.
    EXPECT_EQ(LoginAs("di")["ladder_rewards"]["data"]["rewards"]["gems"], 20);

    // Read right before the claim, so the difference is the reward and nothing else.
    const int gems = Of("ann").gems;
    EXPECT_EQ(AcceptsAs("ann", "ladder-redeem-reward")["gems"], 25);
    EXPECT_EQ(Of("ann").gems, gems + 25);
    EXPECT_EQ(Of("ann").soulstones[16], 5);
    RefusesAs("ann", ApiError::NotAvailable, "ladder-redeem-reward");
    EXPECT_TRUE(LoginAs("bo").contains("ladder_rewards")) << "each member claims for themselves";

    // Ranks 1 and 2 move up to tier 2, and start again from nothing.
    const Json next = LoginAs("ann");
    EXPECT_FALSE(next.contains("ladder_rewards"));
    // All three clubs moved up together, so they still see one another, now without points.
    EXPECT_EQ(next["ladder"]["data"].size(), 3u);
    EXPECT_EQ(next["ladder"]["data"][2]["points"], 0);
    // The last two arguments are points and tier. Back in tier 1, Wrens drop out of the list that
    // Ann sees in tier 2.
    SetLadderStanding(realm, ClubId("Wrens"), 0, 1);
    EXPECT_EQ(AcceptsAs("ann", "ladder-guild-list").size(), 2u) << "the tier's clubs";
}

// Larks have never earned a point. They are shown tier 1, where Owls stand with 40, and the login
// carries an array as well.
TEST_F(ClubContests, AClubOffTheLadderSeesItsTierButHasNoRow)
{
    Member("ann");
    Member("bo", "Owls");
    SetLadderStanding(realm, ClubId("Owls"), 40, 1);
    const Json rows = AcceptsAs("ann", "ladder-guild-list");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Owls");
    EXPECT_TRUE(LoginAs("ann")["ladder"]["data"].is_array());
}

// Follows one auction of a single stone from creation over bids and a rest to its buyout, with the
// stones of all three members counted at each turn.
TEST_F(ClubContests, AnAuctionGoesToTheHighestBidderAndItsOwnerEarnsPoints)
{
    const std::uint32_t ann = Member("ann");
    const std::uint32_t bo = Member("bo");
    const std::uint32_t cy = Member("cy");
    Member("stranger", "Owls");
    EditMember(realm, ann, [](Account& account) { account.vipPoints = 50; }); // One stone at level 1.
    // The hero is part of the field's name and the number of stones is its value.
    const auto bid = [](const std::string& id, int stones) {
        return platform::HttpFields{{"soulstones[15]", std::to_string(stones)}, {"auction_id", id}};
    };

    sent.clear();
    RefusesAs("ann", ApiError::VipRequired, "create-auction/15/1");
    OpenAuctions();
    // Drops what raising the club's points may have sent, so the codes that follow belong to the
    // auction.
    sent.clear();
    // Two stones exceed Ann's limit of one. The next request keeps to the limit but names hero 16,
    // of whom she has no stones.
    RefusesAs("ann", ApiError::Invalid, "create-auction/15/2");
    RefusesAs("ann", ApiError::NotEnoughSoulstones, "create-auction/16/1");
    EXPECT_EQ(AcceptsAs("ann", "create-auction/15/1"), Json::object());
    // The offered stone leaves the owner at creation, not at the end: 40 - 1 = 39.
    EXPECT_EQ(Of("ann").soulstones[kHero], 39);
    EXPECT_EQ(TakeCodes(ann), std::vector<std::uint8_t>()) << "the news waits for the answer";
    SendDeferred();
    EXPECT_THAT(TakeCodes(ann), ElementsAre(SV_AUCTION_CREATE));
    RefusesAs("ann", ApiError::NotYet, "create-auction/15/1");

    const Json list = AcceptsAs("bo", "auctions");
    ASSERT_EQ(list.size(), 1u);
    const std::string id = list[0]["id"];
    EXPECT_EQ(list[0]["user_id"], ann);
    EXPECT_EQ(list[0]["quantity"], 1);
    EXPECT_EQ(list[0]["bid_quantity"], 0);
    EXPECT_EQ(AcceptsAs("stranger", "auctions"), Json::array());

    // An owner may not bid on the own auction, and a member of another club is told it is not
    // available. Eleven stones lie above the buyout of 10 x 1, and zero is no bid.
    RefusesAs("ann", ApiError::Invalid, "bid-auction", bid(id, 2));
    RefusesAs("stranger", ApiError::NotAvailable, "bid-auction", bid(id, 2));
    RefusesAs("bo", ApiError::Invalid, "bid-auction", bid(id, 11));
    RefusesAs("bo", ApiError::NotEnoughSoulstones, "bid-auction", {{"soulstones[9]", "2"}, {"auction_id", id}});
    RefusesAs("bo", ApiError::Invalid, "bid-auction", bid(id, 0));
    AcceptsAs("bo", "bid-auction", bid(id, 3));
    // A bid is paid at once and held while it leads: 40 - 3 = 37.
    EXPECT_EQ(Of("bo").soulstones[kHero], 37);
    // Matching the leading bid of 3 is not enough; it takes more to outbid.
    RefusesAs("cy", ApiError::Invalid, "bid-auction", bid(id, 3));
    AcceptsAs("cy", "bid-auction", bid(id, 4));
    EXPECT_EQ(Of("bo").soulstones[kHero], 40) << "the outbid stones come back";
    SendDeferred();
    // One update for Bo's own bid and one for Cy's, both of which waited for SendDeferred.
    EXPECT_THAT(TakeCodes(bo), ElementsAre(SV_AUCTION_UPDATE, SV_AUCTION_UPDATE));

    // Left alone for 20 minutes, a member whom nobody plays outbids by the quantity.
    Time::Advance(19 * 60);
    // At 19 minutes after Cy's bid nothing moves. The minute that follows completes the 20, and
    // the bid rises from 4 to 4 + 1 = 5, which returns Cy's stones.
    api.Tick();
    EXPECT_EQ(TakeCodes(cy), std::vector<std::uint8_t>());
    Time::Advance(60);
    api.Tick();
    EXPECT_THAT(TakeCodes(cy), ElementsAre(SV_AUCTION_UPDATE));
    EXPECT_EQ(AcceptsAs("cy", "auctions")[0]["bid_quantity"], 5);
    EXPECT_EQ(Of("cy").soulstones[kHero], 40);

    // Ten times the quantity buys it out: the update goes out before the end.
    AcceptsAs("bo", "bid-auction", bid(id, 10));
    SendDeferred();
    EXPECT_THAT(TakeCodes(bo), ElementsAre(SV_AUCTION_UPDATE, SV_AUCTION_CLOSE));
    EXPECT_EQ(AcceptsAs("bo", "auctions"), Json::array());
    // 40 - 10 paid + 1 won = 31.
    EXPECT_EQ(Of("bo").soulstones[kHero], 31);
    // The winner gets 5 points for the win; the owner gets 5 for each stone of the winning bid and
    // 10 on top, here 60.
    EXPECT_EQ(Of("bo").auctionPoints, 5);
    EXPECT_EQ(Of("ann").auctionPoints, 10 * 5 + 10);
    RefusesAs("cy", ApiError::NotAvailable, "bid-auction", bid(id, 10));

    // The next login tells the win once, also to Bo, who heard it live; the owner hears of the own auction at each.
    EXPECT_EQ(LoginAs("bo")["auctions"], Json::array({id}));
    EXPECT_FALSE(LoginAs("bo").contains("auctions"));
    for (int login = 0; login < 2; ++login)
        EXPECT_EQ(LoginAs("ann")["user_auction"], id);
}

// Four auctions of two stones each run side by side, three with bids from Ed and one without.
TEST_F(ClubContests, AnAuctionWithoutBidsGivesItsStonesBackAndBidsAreLimited)
{
    const std::vector<std::string> owners{"ann", "bo", "cy", "di"};
    for (const std::string& owner : owners)
        Member(owner);
    OpenAuctions();
    for (const std::string& owner : owners)
        AcceptsAs(owner, "create-auction/15/2");
    const std::uint32_t ed = Member("ed");
    // Being away must not cost Ed his wins: stones and points are credited all the same, and the
    // login brings the news.
    offline.insert(ed);
    const Json list = AcceptsAs("ed", "auctions");
    ASSERT_EQ(list.size(), 4u);
    // The checks below rely on the list being in order of creation: entry 0 is Ann's, entry 3 is
    // Di's.
    for (int i = 0; i < 3; ++i)
        AcceptsAs("ed", "bid-auction", {{"soulstones[15]", "1"}, {"auction_id", list[i]["id"]}});
    // Three auctions with a bid of one's own are the limit. Raising one of those three is no
    // fourth, so the next request passes.
    RefusesAs("ed", ApiError::LimitReached, "bid-auction", {{"soulstones[15]", "1"}, {"auction_id", list[3]["id"]}});
    AcceptsAs("ed", "bid-auction", {{"soulstones[15]", "2"}, {"auction_id", list[0]["id"]}});
    // Ann's auction holds 1 + 2 stones and the other two hold 1 each, which makes 5.
    EXPECT_EQ(Of("ed").soulstones[kHero], 40 - 5) << "a raise of one's own bid keeps the first stones held";

    // All four end together: Ed, who is away, wins three and hears of them at his next login.
    Time::Advance(6 * 3600);
    // A single tick after the whole six hours ends the auctions at once, so no automatic raise
    // comes between.
    api.Tick();
    EXPECT_EQ(AcceptsAs("ed", "auctions"), Json::array());
    // The five stones bid are spent, and three wins bring two each: 35 + 6 = 41.
    EXPECT_EQ(Of("ed").soulstones[kHero], 35 + 3 * 2);
    EXPECT_EQ(Of("ed").auctionPoints, 3 * 5);
    EXPECT_EQ(Of("ann").auctionPoints, 2 * 5 + 10);
    EXPECT_EQ(Of("bo").auctionPoints, 1 * 5 + 10);
    EXPECT_EQ(Of("di").soulstones[kHero], 40) << "nobody bid, so the stones come back";
    EXPECT_EQ(Of("di").auctionPoints, 0);
    EXPECT_EQ(LoginAs("ed")["auctions"], Json::array({list[0]["id"], list[1]["id"], list[2]["id"]}));
    EXPECT_FALSE(LoginAs("ed").contains("auctions")) << "each win is told once";
    // Six hours after her last creation Ann still has to wait; another half hour is enough.
    RefusesAs("ann", ApiError::NotYet, "create-auction/15/1");
    Time::Advance(0.5 * 3600);
    AcceptsAs("ann", "create-auction/15/1");
}

TEST_F(ClubContests, AnAuctionThatEndsWhileNewsOfABidWaitEndsBehindThem)
{
    Member("ann");
    const std::uint32_t bo = Member("bo");
    OpenAuctions();
    AcceptsAs("ann", "create-auction/15/1");
    // Gets the news of the creation out of the way, so that only those of the bid are waiting when
    // the auction ends.
    SendDeferred();
    const std::string id = AcceptsAs("bo", "auctions")[0]["id"];
    sent.clear();

    AcceptsAs("bo", "bid-auction", {{"soulstones[15]", "2"}, {"auction_id", id}});
    Time::Advance(6 * 3600);
    // The auction ends in this tick, but its end must queue behind the waiting update; otherwise
    // members would hear of the close first.
    api.Tick();
    EXPECT_EQ(TakeCodes(bo), std::vector<std::uint8_t>()) << "the end does not overtake the news of the bid";
    SendDeferred();
    EXPECT_THAT(TakeCodes(bo), ElementsAre(SV_AUCTION_UPDATE, SV_AUCTION_CLOSE));
    EXPECT_EQ(Of("bo").soulstones[kHero], 40 - 2 + 1);
}

TEST_F(ClubContests, AMemberWhomTheBackendPlaysBidsNowAndThenUpToFiveTimesTheQuantityAndMayWin)
{
    Member("ann");
    const std::uint32_t bo = Member("bo");
    // A resident has an id like a player's, so it can be a member, lead an auction and be named as
    // its winner.
    const std::uint32_t resident = realm.clubs.AddResident({.username = "Wren"});
    realm.clubs.JoinResident(ClubId("Larks"), resident, ClubRank::Member);
    OpenAuctions();
    AcceptsAs("ann", "create-auction/15/2");
    const std::string id = AcceptsAs("bo", "auctions")[0]["id"];
    AcceptsAs("bo", "bid-auction", {{"soulstones[15]", "3"}, {"auction_id", id}});
    SendDeferred();
    sent.clear();

    // Every 20 minutes of rest the resident raises by the quantity, and stops at five times it.
    std::vector<int> bids;
    for (int pause = 0; pause < 6; ++pause) {
        Time::Advance(20 * 60);
        api.Tick();
        bids.push_back(AcceptsAs("bo", "auctions")[0]["bid_quantity"]);
    }
    // From Bo's 3 it goes up by two to 5, 7 and 9. Then 11 would pass the cap of 5 x 2, so it
    // stops at 10.
    EXPECT_THAT(bids, ElementsAre(5, 7, 9, 10, 10, 10));
    // Four raises, four updates: the two pauses at the cap send nothing.
    EXPECT_EQ(TakeCodes(bo), std::vector<std::uint8_t>(4, SV_AUCTION_UPDATE));
    EXPECT_EQ(Of("bo").soulstones[kHero], 40) << "the outbid stones came back";

    // The resident wins: the owner earns the points, and no player gets the stones.
    Time::Advance(6 * 3600);
    api.Tick();
    const auto close = std::ranges::find(sent, SV_AUCTION_CLOSE, &Pushed::code);
    ASSERT_NE(close, sent.end());
    // Reading moves on through the message, so the fields must be taken in the order they were
    // written: id, winner, winning bid.
    Message message = close->message;
    EXPECT_EQ(message.ReadString(), id);
    EXPECT_EQ(message.ReadVarUlong(), resident);
    EXPECT_EQ(message.ReadByte(), 10);
    EXPECT_EQ(Of("ann").auctionPoints, 10 * 5 + 10);
    // The two offered stones stay gone, because the auction was won, even though no player
    // received them.
    EXPECT_EQ(Of("ann").soulstones[kHero], 38);
    EXPECT_EQ(Of("bo").soulstones[kHero], 40);
    EXPECT_EQ(Of("bo").auctionPoints, 0);
}

TEST_F(ClubContests, NoBidGoesAboveWhatTheEndOfAnAuctionCarries)
{
    const std::uint32_t ann = Member("ann");
    const std::uint32_t bo = Member("bo");
    // Enough stones for 256, so the refusal below is due to the size of the bid and not to Bo's
    // purse.
    EditMember(realm, bo, [](Account& account) { account.soulstones[kHero] = 300; });
    // Larger than any creation allows, as an older record might hold: its buyout would not fit the end's one byte.
    {
        const std::int64_t now = Time::UtcNow().UnixSeconds();
        Shared record(realm, "auctions");
        (*record)["running"] = Json::array({{{"id", "A1"},
                                             {"club", ClubId("Larks")},
                                             {"owner", ann},
                                             {"hero", kHero},
                                             {"quantity", 30},
                                             {"bid", 0},
                                             {"bidder", Protocols::Common::INVALID_ACCOUNT},
                                             {"held", Json::array()},
                                             {"expiry", now + 3600},
                                             {"lastChange", now}}});
        record.Save();
    }
    const auto bid = [](int stones) {
        return platform::HttpFields{{"soulstones[15]", std::to_string(stones)}, {"auction_id", "A1"}};
    };
    // Ten times 30 would be 300, but the end carries the bid in one byte, whose highest value is
    // 255. That becomes the buyout here.
    RefusesAs("bo", ApiError::Invalid, "bid-auction", bid(256));
    sent.clear();
    AcceptsAs("bo", "bid-auction", bid(255));
    SendDeferred();
    const auto close = std::ranges::find(sent, SV_AUCTION_CLOSE, &Pushed::code);
    ASSERT_NE(close, sent.end()) << "255 buys it out";
    Message message = close->message;
    message.ReadString();
    message.ReadVarUlong();
    EXPECT_EQ(message.ReadByte(), 255);
    // 300 - 255 + 30 = 75 stones for Bo, and 255 x 5 + 10 = 1285 points for Ann.
    EXPECT_EQ(Of("bo").soulstones[kHero], 300 - 255 + 30);
    EXPECT_EQ(Of("ann").auctionPoints, 255 * 5 + 10);
}

TEST_F(ClubContests, TheAuctionChestCostsFiftyPoints)
{
    Member("ann");
    // One point short of the price is refused. With 120 the chest opens and leaves 120 - 50 = 70.
    EditMember(realm, Of("ann").id, [](Account& account) { account.auctionPoints = 49; });
    RefusesAs("ann", ApiError::NotEnoughCurrency, "auction-chest");
    EditMember(realm, Of("ann").id, [](Account& account) { account.auctionPoints = 120; });
    const Json reward = AcceptsAs("ann", "auction-chest");
    EXPECT_FALSE(reward.empty());
    EXPECT_FALSE(reward.contains("points"));
    EXPECT_EQ(Of("ann").auctionPoints, 70);
}

} // namespace
} // namespace backend
