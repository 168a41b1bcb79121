/*
 * Plays the running game to check that its content loads and that its screens hand the battle
 * back. The evidence differs by test: log lines for loading progress and missing panels,
 * GameValues for calendars and prices, the tap and round counters for whether the battle goes on.
 * Start comes before anything is read from the singletons, and popups are cleared where the battle
 * itself must take taps or move on.
 */
#include "app/audio/AudioManager.h"
#include "content/FileMan.h"
#include "content/design/GameValues.h"
#include "screens/battle/GamePanel.h"
#include "tests/play/BattleTest.h"

namespace {

using testing::ElementsAre;
using ContentAndUITest = BattleTest;

TEST_F(ContentAndUITest, TheFirstPackFillsTheBarEvenlyAndTheOthersFollowInTheBattle)
{
    std::vector<double> fractions;
    // Subscribed before Start, so that the first pack's lines are caught; fractions is declared
    // earlier still and so outlives the subscription that writes to it.
    const Log::Subscription log([&](Log::Severity, std::string_view line) {
        if (Contains(line, "Bundle Percent: "))
            fractions.push_back(ParseNumber<double>(line.substr(line.rfind(' '))).value());
    });
    Start();
    ASSERT_GT(fractions.size(), 1u);
    EXPECT_LT(fractions.back(), 1);
    // The last logged fraction stops one step short of full: with steps of 0.25 the log would end
    // at 0.75, and 0.75 + 0.25 makes 1.
    const double step = fractions[1] - fractions[0];
    EXPECT_NEAR(fractions.back() + step, 1, 1e-5);

    game->WaitUntil([] { return FileMan::self->IsBossAvailable(38) && !FileMan::self->IsLoading(); }, 20,
                    "the last pack");
}

TEST_F(ContentAndUITest, EveryScreenOfTheMenuOpensAndLeavesTheBattlePlayable)
{
    Start({.round = 55});
    ClearPopups();
    WaitForOpponent();
    const LogCapture log;
    const std::pair<std::string, const char*> buttons[] = {{"MenuArea/Profile", "AccountPanel"},
                                                           {"MenuArea/Achievements", "AchievementPanel"},
                                                           {"MenuArea/Settings", "SettingsPanel"},
                                                           {"QuestArea/Title", "QuestPanel"}};
    for (const auto& [button, screen] : buttons) {
        SCOPED_TRACE(button);
        game->Tap("MenuBut");
        game->Tap(button);
        game->Wait(screen, 2);
        game->Run(0.4);
        game->Tap(Format("{0}/CloseBut/But", screen));
        game->WaitUntilGone(screen, 2);
        EXPECT_EQ(UIMan::self->OverlayState(), UIMan::kState::None);
        EXPECT_NE(AudioManager::self->m_MainMixer->Snapshot(), "Muted");

        // Read afresh on each pass, since one tap must add exactly one; a panel that still took
        // the touch would leave the count unchanged.
        const int taps = GamePanel::self->TapCount();
        game->Taps(1, kOnEnemy);
        EXPECT_EQ(GamePanel::self->TapCount(), taps + 1);
    }
    EXPECT_EQ(log.Count("No panel found"), 0);

    game->Tap("MenuBut");
    game->Tap("MenuArea/Heroes");
    game->Wait("BarracksPanel", 1);
    EXPECT_THAT(game->TakeFaults(), testing::IsEmpty());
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
    // The same length of run now moves the round on, which shows that the standstill above came
    // from the popup.
    game->Run(10);
    EXPECT_GT(Round(), round);
}

} // namespace
