/*
 * Feeds reward records to the local player as the match server would, and checks what is credited,
 * shown and counted. Receive delivers one record and returns the popup that it brings up, a
 * fanfare for a victory or a loss; the other tests call the player's targets directly to play
 * through the owner's pick, a guest's wait for it and a lost connection. Whether the player is the
 * match's owner depends on the PlayerData that a test sets beforehand.
 */
#include "metrics/MetricsManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "tests/play/BattleTest.h"

namespace {

class MatchRewards : public BattleTest {
protected:
    void SetUp() override
    {
        Start();
        ClearPopups();
    }

    /// The result popup.
    Ref<Node> Receive(const std::string& record, bool victory)
    {
        // The popup of an earlier record has to go first, or Wait would find that one and not the
        // new one.
        UIMan::self->ClearMenuPopups();
        NetMan::LocalPlayer()->CallTargetMultiplayerRewards(record, victory, 0);
        game->Run(0.5);
        return game->Wait(victory ? "TeamBattleFanfare" : "MPLossFanfare");
    }

    // Children that are present but inactive do not count as rows.
    static int Rows(const Ref<Node>& popup)
    {
        return static_cast<int>(
            std::ranges::count_if(popup->Find("Scroll/Viewport/Content")->Children(), &Node::IsActiveSelf));
    }
};

TEST_F(MatchRewards, ARecordIsCreditedAndListedAsFarAsItMakesSense)
{
    const std::string record = R"({"points": 7, "host_bonus": 2, "fragments": {"1": 3}, "relics": {"19": 1, "4040": 1},
                                   "soulstones": {"9": 4, "4040": 2}, "oc": {"2": 5}})";
    // One row each for fragment 1, relic 19, soulstone 9 and currency 2 makes 4; both entries for
    // 4040 fall away. The total is 7 points plus the host bonus of 2.
    EXPECT_EQ(Rows(Receive(record, true)), 4) << "the unknown boss and the unknown hero get no row";
    EXPECT_EQ(game->TextOf("Points/TotalBG/Text"), "9");
    EXPECT_TRUE(game->IsShown("Points/Labels/HostBonus"));
    EXPECT_TRUE(NetMan::self->ExpectingDisconnect());

    Receive(record, false);
    EXPECT_EQ(game->TextOf("PointsBG/Numbers/Points"), "7");
    // Both records paid their 4 soulstones, 4 + 4 = 8, but only the victory paid the 5 of
    // currency.
    EXPECT_EQ(ThePlayer().GetRoster()->FindHero(9)->SoulStones(), 8);
    EXPECT_EQ(TheAccount().mRemoteCurrencyNetAmounts[2], 5) << "a defeat pays no currency";

    const LogCapture log;
    // A record that cannot be read still brings up the popup, with no rows and a total of 0.
    EXPECT_EQ(Rows(Receive("{broken", true)), 0);
    EXPECT_EQ(game->TextOf("Points/TotalBG/Text"), "0");
    EXPECT_FALSE(game->IsShown("Points/Numbers/HostBonus"));
    // Well-formed JSON, but a list and not an object, so it is treated like the broken record.
    Receive("[7]", true);
    EXPECT_EQ(log.Count("userData: "), 0) << "only a record that parsed is logged";
    Receive(R"({"points": 3})", true);
    // The space after the colon is gone: the log shows the parsed record written out again, not
    // the text that came in.
    EXPECT_EQ(log.Count(R"(userData: {"points":3})"), 1);
}

TEST_F(MatchRewards, EveryoneCountsThePointsButOnlyTheHostTheMatch)
{
    const auto counts = [] {
        const auto& metrics = SessionMetrics();
        return std::tuple(metrics.mMultiplayerGamesWon, metrics.mMultiplayerGamesLost,
                          metrics.mMultiplayerPointsEarned);
    };
    Receive(R"({"points": 7})", true);
    EXPECT_EQ(counts(), std::tuple(0, 0, 7));

    NetMan::LocalPlayer()->SetData(std::make_shared<PlayerData>(PlayerData{.mIsOwner = true}));
    Receive(R"({"points": 7, "host_bonus": 2})", true);
    // The points add up over both victories, 7 + 7 + 2 = 16, while the match counts as won only
    // the second time, when the player is the owner.
    EXPECT_EQ(counts(), std::tuple(1, 0, 16));
    Receive(R"({"points": 1})", false);
    EXPECT_EQ(counts(), std::tuple(1, 1, 17));
}

TEST_F(MatchRewards, AGuestWhoLosesTheServerWhileTheHostPicksGetsHome)
{
    const std::string label = "HeroBGs/0/ButBG/But/LvlUpText";
    // Enough gold for a level gives the button its text, which then tells whether levels are on
    // sale.
    ThePlayer().AddGold(1e9, Vec3(0), 1, false);
    game->WaitUntil([&] { return !game->TextOf(label).empty(); }, 20, "the gold");
    ClearPopups();
    NetMan::LocalPlayer()->CallTargetPickingMPReward();
    game->Wait("RewardWaiting");

    NetMan::self->Disconnect();
    Level::self->PrepareForMultiplayer();
    NetMan::self->Connect("nowhere", "", 0, {});
    game->Run(1);
    EXPECT_EQ(game->TextOf(label), "") << "no levels are sold in a match";
    ASSERT_FALSE(game->IsShown("RewardWaiting"));

    game->Tap("Connecting/DisconnectBut");
    game->WaitForBattle();
    EXPECT_FALSE(IsInMatch());
    EXPECT_NE(game->TextOf(label), "");
}

// A slow owner may still be picking when the server, whose wait for the pick has run out, sends the result and hangs
// up: the result waits behind the pick and shows once the owner has picked.
TEST_F(MatchRewards, AnOwnersResultThatComesWhileItStillPicksShowsOnceItHasPicked)
{
    NetMan::LocalPlayer()->SetData(std::make_shared<PlayerData>(PlayerData{.mIsOwner = true}));
    NetMan::LocalPlayer()->CallTargetPickMPReward();
    game->Wait("RewardSelection/BG/SelectBut");
    game->Run(1);
    NetMan::LocalPlayer()->CallTargetMultiplayerRewards(R"({"points": 20, "host_bonus": 2})", true, 0);
    game->Run(0.5);
    // The server hangs up while the result is still waiting behind the pick, and this must not
    // discard it.
    NetMan::self->Disconnect();
    game->Run(0.5);
    game->Tap("RewardSelection/BG/SelectBut");
    game->Wait("TeamBattleFanfare", 3);
    EXPECT_EQ(game->TextOf("Points/TotalBG/Text"), "22");
}

// The result's Collect lies where the pick's Confirm was, and the result comes a moment after the pick: an owner who
// taps again, as a player does whose tap seems not to have taken, must still see what the team won.
TEST_F(MatchRewards, TapsThatFollowTheOwnersPickDoNotCloseTheResultUnseen)
{
    NetMan::LocalPlayer()->SetData(std::make_shared<PlayerData>(PlayerData{.mIsOwner = true}));
    NetMan::LocalPlayer()->CallTargetPickMPReward();
    // Taken while the button exists, because the later taps go to this point when the button is
    // long gone.
    const Vec2 confirm = game->PointOf(*game->Wait("RewardSelection/BG/SelectBut"));
    game->Tap(confirm);
    game->WaitUntilGone("RewardSelection");
    NetMan::LocalPlayer()->CallTargetMultiplayerRewards(R"({"points": 20, "host_bonus": 2})", true, 0);
    game->Wait("TeamBattleFanfare/OKBut");
    game->Taps(5, confirm);
    ASSERT_TRUE(game->IsShown("TeamBattleFanfare/OKBut")) << "the taps meant for the pick closed the result";
    // Without this the test would also pass if the taps had merely missed the button.
    EXPECT_LT(glm::distance(game->PointOf(*game->Find("TeamBattleFanfare/OKBut")), confirm), 60.0f)
        << "the taps fall on the result's button";

    // A second later the same tap does close the result, so the button ignores taps only for a
    // while.
    game->Run(1);
    game->Tap(confirm);
    game->WaitUntilGone("TeamBattleFanfare");
}

} // namespace
