/*
 * Drives the account's club, ladder and auction state and checks what is listed, refunded and paid
 * out. The fixture logs in as user 1 of club g1 with 30 soulstones each of heroes 1 and 9, and the
 * sums in the tests start from there. Auction news reaches the account as single events, as a
 * fetched list or with a login, and the tests mix these to show that a refund or payout is counted
 * once. Several restart the game to see what the save has kept.
 */
#include "backend/Backend.h"
#include "metrics/MetricsManager.h"
#include "tests/profile/LiveProfile.h"

using testing::ElementsAre;

namespace {

class ClubState : public LiveProfile {
protected:
    static constexpr std::uint64_t kMe = 1;
    static constexpr std::uint64_t kOther = 2;

    void SetUp() override
    {
        // The base has to set up first, since Restart works on the game that it provides.
        LiveProfile::SetUp();
        Restart(LoginWith(R"({"soulstones": {"1": 30, "9": 30}, "guild": {"data": {"name": "Owls", "id": "g1",
            "vip_points": 10000, "former": {"data": [{"id": 9, "username": "Gone"}]},
            "members": {"data": [{"id": 2, "username": "Boss", "rank": 3}, {"id": 1, "username": "Me", "rank": 1},
                                 {"id": 3, "username": "abe", "rank": 1}, {"id": 4, "username": "Zed", "rank": 1}]}}}})"));
    }

    void FetchAuctions(const std::string& rows)
    {
        // The answer is put in place before the request goes out, and the second of running gives
        // it time to arrive and be taken in.
        game.Backend().AnswerRequestsWith("auctions", 200, R"({"data": )" + rows + "}");
        Account().GetAuctions();
        game.Run(1);
    }

    static UserData::AuctionPtr Listed(const std::string& id)
    {
        for (const auto& auction : Account().AuctionList()) {
            if (auction->mAuctionId == id)
                return auction;
        }
        // Throwing ends the test with the missing id, where a null pointer would crash at the
        // first use.
        throw std::runtime_error("not listed: " + id);
    }

    static std::vector<std::string> ListedIds()
    {
        std::vector<std::string> ids;
        for (const auto& auction : Account().AuctionList())
            ids.push_back(auction->mAuctionId);
        return ids;
    }
};

} // namespace

TEST_F(ClubState, MembersAreOrderedAndLeavingForgetsTheClub)
{
    // Member 9 stands only in the club's former list, so finding it shows that former members can
    // be looked up too.
    game.WaitUntil([] { return Account().GetGuildMember(9) != nullptr; }, 5);
    std::vector<std::uint64_t> order;
    for (const auto& [id, member] : Account().GuildMembersSorted())
        order.push_back(id);
    // The player leads in spite of rank 1, then comes the higher rank 3. Zed precedes abe within
    // rank 1, as it does in byte order but not in the alphabet.
    EXPECT_THAT(order, ElementsAre(1, 2, 4, 3));
    Account().RemoveGuildMember(4);
    // Member 4 has just been removed, so its points must land on its entry among the former
    // members. Id 77 belongs to nobody and must do no harm.
    Account().UpdateGuildMemberPoints({{4, -2}, {77, 1}});
    EXPECT_EQ(Account().FormerGuildMembers().at(4).mPoints, -2);
    EXPECT_EQ(Account().GuildVIPRank(), 2);
    EXPECT_EQ(Account().GuildVipPointsSinceLast(), 1000);
    EXPECT_EQ(Account().GuildVipPointsForNext(), 4500);

    // One entry, even with a null value, makes the applications non-empty, so that leaving the
    // club has something to clear.
    Account().SetGuildApplicationsData({{5, nullptr}});
    Account().LeftGuild();
    EXPECT_FALSE(Account().GuildID());
    // Boss was known by name until the club was forgotten; now the lookup falls back to a general
    // word.
    EXPECT_EQ(Account().GuildMemberUsername(2), "Clubmate");
    EXPECT_TRUE(Account().GuildApplicationsData().empty());
    EXPECT_TRUE(Account().NeedGuildApplications());
}

TEST_F(ClubState, TheLadderSharesRanksAndPaysItsRewardOnce)
{
    Account().SetLadderData(Json::parse(R"([{"id": "g1", "points": 300}, {"points": 500}, {}, {"points": 500}])"));
    std::vector<int> ranks;
    for (const auto& club : Account().LadderList())
        ranks.push_back(club.mRank);
    // Equal points share a rank and the next rank follows without a gap: 500 and 500 are 1, 300 is
    // 2, and the entry without points comes last as 3.
    EXPECT_THAT(ranks, ElementsAre(1, 1, 2, 3));
    EXPECT_EQ(Account().PlayerLadder()->mRank, 2);

    Account().SetLadderRewardData(Json::parse(R"({"rank": 2, "rewards": {"gems": 5, "soulstones": {"1": 4}}})"));
    EXPECT_EQ(Account().GetLadderRank(), 2);
    Account().ParseLadderRewardData();
    // The second call must find nothing left to pay: the stones go from 30 to 34, not to 38.
    Account().ParseLadderRewardData();
    EXPECT_EQ(Account().Gems(), 45);
    EXPECT_EQ(Stones(1), 34);
    game.Wait("LadderRewards(Clone)");
}

TEST_F(ClubState, AnOutbidOfferComesBackAndAWinPays)
{
    // The creation event overtakes the list that also holds it.
    Account().AddAuction("late", kOther, 15, 2, 0, 900);
    FetchAuctions(R"([{"id": "late", "expiry": 900}, {"id": "soon", "expiry": 100}, {"expiry": 1}])");
    // The auction that expires first leads, "late" appears once although it came twice, and the
    // row without an id is dropped.
    EXPECT_THAT(ListedIds(), ElementsAre("soon", "late"));

    const auto auction = Account().AuctionList().back();
    // The bid of 5 is paid with 3 stones of hero 1 and 2 of hero 9. It also moves the auction to
    // the front, ahead of one that expires sooner.
    Account().AuctionBidPlaced(auction, 5, {{1, 3}, {9, 2}});
    EXPECT_THAT(ListedIds(), ElementsAre("late", "soon"));
    // An update to 5 is the news of the player's own bid, so nothing is refunded and hero 1 stays
    // at 30 - 3 = 27.
    Account().UpdateAuction("late", 5);
    EXPECT_EQ(Stones(1), 27);
    // 6 beats the own 5 and brings the stones back; 7 follows when no bid is held any more and
    // must not refund again.
    Account().UpdateAuction("late", 6);
    Account().UpdateAuction("late", 7);
    EXPECT_EQ(Stones(1), 30);
    EXPECT_EQ(Stones(9), 30);

    Account().AuctionBidPlaced(auction, 20, {{1, 20}});
    // The winner gets the 2 stones of hero 15 on offer and 5 auction points, which takes the
    // points from 100 to 105.
    Account().AuctionEnded("late", kMe, 20);
    EXPECT_THAT(ListedIds(), ElementsAre("soon"));
    EXPECT_EQ(Stones(15), 2);
    EXPECT_EQ(Account().AuctionPoints(), 105);
    EXPECT_EQ(SessionMetrics().mAuctionsBoughtOut, 1);
}

TEST_F(ClubState, AnOwnAuctionFromTheSavePaysTheLatestBid)
{
    Account().AddAuction("mine", kMe, 1, 3, 0, 900);
    Account().SaveStatus();
    Restart(LoginWith());
    FetchAuctions(R"([{"id": "mine", "user_id": 1, "hero_id": 1, "quantity": 3}])");
    Account().UpdateAuction("mine", 12);
    // The closing event carries -1 instead of a bid, so the payout has to come from the 12 heard
    // last.
    Account().AuctionEnded("mine", kOther, -1);

    EXPECT_EQ(Stones(1), 0);
    EXPECT_EQ(Account().AuctionPoints(), 100);
    // The seller is paid when the ended auction is removed, not when it ends: 100 + 12 * 5 + 10 =
    // 170.
    Account().RemoveActiveAuction(Account().GetOwnedAuction()->mAuctionId);
    EXPECT_EQ(Account().AuctionPoints(), 170);
    EXPECT_EQ(Account().GetOwnedAuction(), nullptr);
}

TEST_F(ClubState, TheLoginSettlesWhatEndedMeanwhile)
{
    Account().AddAuction("mine", kMe, 1, 3, 0, 900);
    Account().AddAuction("won", kOther, 9, 2, 0, 900);
    Account().AuctionBidPlaced(Listed("won"), 4, {{9, 4}});
    Account().SaveStatus();
    // The final bid on the own auction is worked out from the login's points. Of 185, 100 were
    // there and 5 came with the win; the other 80 are 10 for the sale and 5 for each of 14 stones
    // bid. The 3 left over from 108 are too few for a sale, so the bid is 0. The sale's points
    // stay out of the spendable 105.
    for (const auto& [points, bid, spendable] : {std::array{185, 14, 105}, {108, 0, 105}, {105, 0, 105}}) {
        Json login = LoginWith(R"({"auctions": ["won"], "user_auction": "mine"})");
        login["auction_points"] = points;
        Restart(login);
        EXPECT_EQ(Account().GetOwnedAuction()->mBidQuantity, bid) << points;
        EXPECT_EQ(Account().AuctionPoints(), spendable) << points;
    }
}

// A game killed before its next check-in finds its auctions as it last heard of them.
TEST_F(ClubState, WhatTheAuctionsChangedIsKeptAtOnce)
{
    Account().AddAuction("mine", kMe, 1, 3, 0, 900);
    FetchAuctions(R"([{"id": "theirs", "user_id": 2, "hero_id": 9, "quantity": 1}])");
    // No SaveStatus follows here, so the restart finds only what adding the auction and bidding on
    // it have saved themselves.
    Account().AuctionBidPlaced(Listed("theirs"), 3, {{1, 3}});
    Restart(LoginWith(R"({"soulstones": {"1": 27, "9": 30}})"));
    ASSERT_NE(Account().GetOwnedAuction(), nullptr);
    EXPECT_EQ(Account().GetOwnedAuction()->mAuctionId, "mine");
    ASSERT_TRUE(Account().HasActiveAuction("theirs"));
    EXPECT_EQ(Account().GetActiveAuction("theirs")->mLastBid, 3);

    // The outbid stones come back once, also across a restart.
    FetchAuctions(R"([{"id": "theirs", "user_id": 2, "hero_id": 9, "quantity": 1, "bid_quantity": 3}])");
    Account().UpdateAuction("theirs", 4);
    EXPECT_EQ(Stones(1), 30);
    Restart(LoginWith(R"({"soulstones": {"1": 30, "9": 30}})"));
    FetchAuctions(R"([{"id": "theirs", "user_id": 2, "hero_id": 9, "quantity": 1, "bid_quantity": 4}])");
    Account().UpdateAuction("theirs", 5);
    EXPECT_EQ(Stones(1), 30);
}

// The server took the auction, and went down before its news went out: the login after the reconnection has the list
// asked again.
TEST_F(ClubState, AnOwnAuctionThatTheSaveLacksIsTakenFromTheList)
{
    FetchAuctions("[]");
    ASSERT_TRUE(Account().SetFullData(LoginWith(), true));
    // The empty list fetched earlier counted as loaded; the reconnecting login must drop that, or
    // the list would not be asked for again.
    EXPECT_FALSE(Account().HasAuctions());
    FetchAuctions(R"([{"id": "mine", "user_id": 1, "hero_id": 1, "quantity": 3, "bid_quantity": 4}])");
    // The row's user_id is the player's own, which is enough to make it the owned auction without
    // any AddAuction.
    ASSERT_NE(Account().GetOwnedAuction(), nullptr);
    EXPECT_EQ(Account().GetOwnedAuction()->mAuctionId, "mine");
    Account().AuctionEnded("mine", kOther, 4);
    EXPECT_EQ(Account().AuctionPoints(), 100);
    Account().RemoveActiveAuction("mine");
    // The bid of 4 pays 4 * 5 + 10 = 30 on removal.
    EXPECT_EQ(Account().AuctionPoints(), 130);
}

// Each win that the login tells brought its 5 points, also one of a bid that this game no longer holds.
TEST_F(ClubState, EveryWinThatTheLoginTellsCountsItsPoints)
{
    Account().AddAuction("mine", kMe, 1, 3, 0, 900);
    Account().AddAuction("won", kOther, 9, 2, 0, 900);
    Account().AuctionBidPlaced(Listed("won"), 4, {{1, 4}});
    Account().SaveStatus();
    Json login = LoginWith(R"({"auctions": ["won", "elsewhere"], "user_auction": "mine"})");
    // The sum is 180: the 100 from before, two wins at 5 each, and 12 * 5 + 10 for the sale. Were
    // "elsewhere" not counted, its 5 points would pass for a thirteenth stone bid on "mine".
    login["auction_points"] = 100 + 2 * 5 + 12 * 5 + 10;
    Restart(login);
    EXPECT_EQ(Account().GetOwnedAuction()->mBidQuantity, 12);
    EXPECT_EQ(Account().AuctionPoints(), 110);
    EXPECT_TRUE(Account().GetActiveAuction("won")->mIsWinner);
}

// The backend went down after the bid, before its news, and came back after another member's.
TEST_F(ClubState, AReconnectionCatchesUpOnTheBidsThatItDidNotHear)
{
    FetchAuctions(R"([{"id": "theirs", "user_id": 2, "hero_id": 9, "quantity": 1}])");
    Account().AuctionBidPlaced(Listed("theirs"), 3, {{1, 3}});
    EXPECT_EQ(Listed("theirs")->mBidQuantity, 3) << "the own bid leads before its news";
    ASSERT_TRUE(Account().SetFullData(LoginWith(), true));
    FetchAuctions(R"([{"id": "theirs", "user_id": 2, "hero_id": 9, "quantity": 1, "bid_quantity": 4}])");
    // The fetched list alone tells of the higher bid. It has to refund the 3 stones just as an
    // UpdateAuction would.
    EXPECT_EQ(Listed("theirs")->mBidQuantity, 4);
    EXPECT_EQ(Stones(1), 30) << "the outbid stones come back";
    EXPECT_TRUE(Account().HasActionableAuctions());
}
