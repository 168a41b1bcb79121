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
        UIMan::self->ClearMenuPopups();
        NetMan::LocalPlayer()->CallTargetMultiplayerRewards(record, victory, 0);
        game->Run(0.5);
        return game->Wait(victory ? "TeamBattleFanfare" : "MPLossFanfare");
    }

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
    EXPECT_EQ(Rows(Receive(record, true)), 4) << "the unknown boss and the unknown hero get no row";
    EXPECT_EQ(game->TextOf("Points/TotalBG/Text"), "9");
    EXPECT_TRUE(game->IsShown("Points/Labels/HostBonus"));
    EXPECT_TRUE(NetMan::self->ExpectingDisconnect());

    Receive(record, false);
    EXPECT_EQ(game->TextOf("PointsBG/Numbers/Points"), "7");
    EXPECT_EQ(ThePlayer().GetRoster()->FindHero(9)->SoulStones(), 8);
    EXPECT_EQ(TheAccount().mRemoteCurrencyNetAmounts[2], 5) << "a defeat pays no currency";

    EXPECT_EQ(Rows(Receive("{broken", true)), 0);
    EXPECT_EQ(game->TextOf("Points/TotalBG/Text"), "0");
    EXPECT_FALSE(game->IsShown("Points/Numbers/HostBonus"));
}

} // namespace
