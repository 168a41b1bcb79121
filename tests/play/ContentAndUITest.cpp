#include "content/FileMan.h"
#include "content/design/GameValues.h"
#include "tests/play/BattleTest.h"

namespace {

using testing::ElementsAre;
using ContentAndUITest = BattleTest;

TEST_F(ContentAndUITest, TheFirstPackFillsTheBarEvenlyAndTheOthersFollowInTheBattle)
{
    std::vector<double> fractions;
    const Log::Subscription log([&](Log::Severity, std::string_view line) {
        if (Contains(line, "Bundle Percent: "))
            fractions.push_back(ParseNumber<double>(line.substr(line.rfind(' '))).value());
    });
    Start();
    ASSERT_GT(fractions.size(), 1u);
    EXPECT_LT(fractions.back(), 1);
    const double step = fractions[1] - fractions[0];
    EXPECT_NEAR(fractions.back() + step, 1, 1e-5);

    game->WaitUntil([] { return FileMan::self->IsBossAvailable(38) && !FileMan::self->IsLoading(); }, 20,
                    "the last pack");
}

TEST_F(ContentAndUITest, AScreenThatCannotBeLoadedLeavesTheBattlePlayable)
{
    Start();
    ClearPopups();
    const LogCapture log;
    game->Tap("MenuBut");
    UIMan::self->SetOverlayState(UIMan::kState::Length);
    EXPECT_EQ(log.Count("No panel found at"), 1);

    const int round = Round();
    game->Taps(30, kOnEnemy);
    EXPECT_GT(Round(), round);
    EXPECT_TRUE(game->IsShown("MenuBut"));
}

TEST_F(ContentAndUITest, TheCalendarsHaveRowsForTodayAndTicketsGoByVipLevel)
{
    Start({.edit = [](backend::Account& account) { account.vipPoints = 150; }});
    EXPECT_EQ(GameValues::self->GetBossSchedule().size(), 7u);
    EXPECT_EQ(GameValues::self->GetDailyRewardSchedule().size(), 31u);
    EXPECT_TRUE(GameValues::self->GetTodayGuildChest());
    EXPECT_EQ(GameValues::self->GetRunningEvent().size(), 1u);
    EXPECT_THAT(GameValues::self->GetTicketPrices(), ElementsAre(0, 50, 50, 75));
}

TEST_F(ContentAndUITest, APopupFreezesTheBattleUntilItIsClosed)
{
    Start();
    ClearPopups();
    UIPopup::Load("Error", UIPopup::kPopupType::Error)->SetFreezeGame(true);
    const int round = Round();
    game->Run(10);
    EXPECT_EQ(Round(), round);

    game->Tap("Error/OK");
    game->Run(10);
    EXPECT_GT(Round(), round);
}

} // namespace
