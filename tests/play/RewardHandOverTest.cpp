// A grant of many kinds hands one reward popup over to the next, card and chest alike, while the player taps through
// them: on no frame does the screen show two of them, nor two "Tap to continue", in English or French.

#include "guided/tutorial/TutorialManager.h"
#include "profile/QuestCollection.h"
#include "profile/QuestManager.h"
#include "profile/TicketsManager.h"
#include "tests/play/HandOverHints.h"
#include "tests/play/ScreenTest.h"
#include "tests/play/TutorialPlayer.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

namespace {

/// Gold, tickets and powerups come on cards of their own outside a chest, the rest in chest reveals.
constexpr std::string_view kManyKinds =
    R"({"soulstones": {"15": 6, "1": [7, 8]}, "gold": 3e9, "tickets": 2, "gems": 5, "powerups": {"7": "3"}})";

class RewardHandOver : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Begin({.round = 60, .locale = GetParam()}); }

    /// A gold card comes up and is shown for a second.
    void ShowACard()
    {
        ASSERT_TRUE(
            TheAccount().SetRewardData(Json::parse(R"({"gold": 3e9})"), UserData::kRewardSource::Moment, "", true));
        game->Run(1);
    }

    /// Quest 2, which asks for three bosses, is done.
    static void FinishAQuest()
    {
        QuestManager::self->LoadCurrentQuests(Json::parse(R"({"2": 2})"));
        QuestManager::self->CurrentQuests().IncrementQuest(2, 1);
    }

    /// The card stays for so long with no toast over it, and is then tapped away.
    void TapTheCardAwayAfter(double seconds)
    {
        game->Run(seconds);
        EXPECT_FALSE(game->IsShown("Achievement")) << "a toast over the card";
        game->Tap(Vec2(360, 900));
        game->WaitUntil([] { return UIMan::self->Rewards().empty(); }, 2, "the card tapped away");
    }

    /// The toast that is up leads to its screen, which is then closed.
    void ClaimFromTheToast(const char* screen, UIMan::kState overlay)
    {
        ASSERT_TRUE(game->IsShown("Achievement/Button")) << "the toast that leads to " << screen;
        game->Tap("Achievement/Button");
        game->Wait(screen, 3);
        EXPECT_EQ(UIMan::self->OverlayState(), overlay);
        UIMan::self->SetOverlayState(UIMan::kState::None, -1, -1);
    }
};

TEST_P(RewardHandOver, EachPopupShowsOneHintAndHandsOverCleanly)
{
    ASSERT_TRUE(TheAccount().SetRewardData(Json::parse(kManyKinds), UserData::kRewardSource::Moment, "chest_7", true));
    const std::size_t popups = UIMan::self->Rewards().size();
    EXPECT_EQ(popups, 7u);
    for (std::size_t popup = 0; popup < popups && !HasFailure(); ++popup) {
        // Each popup is shown whole, then tapped away, frame by frame.
        for (int frame = 0; frame < 200 && !HasFailure(); ++frame) {
            game->Step();
            EXPECT_LE(ShownHints().size(), 1u) << testing::PrintToString(ShownHints());
            if (frame == 150) {
                EXPECT_EQ(ShownHints().size(), 1u) << "popup " << popup;
                game->Tap(Vec2(360, 900));
            }
        }
        EXPECT_EQ(UIMan::self->Rewards().size(), popups - popup - 1);
    }
    EXPECT_THAT(ShownHints(), testing::IsEmpty());
}

TEST_P(RewardHandOver, ATicketBoughtWhileARewardShowsWaitsForIt)
{
    game->Backend().EditAccount(1, [](backend::Account& account) {
        account.gems = 1000;
        account.tickets = 0;
    });
    TheAccount().AddGems(1000, UserData::kRewardSource::Admin);
    TheAccount().SetTickets(0);
    ASSERT_TRUE(TheAccount().SetRewardData(Json::parse(R"({"gold": 3e9})"), UserData::kRewardSource::Moment, "", true));
    game->Run(1);
    ASSERT_EQ(ShownHints().size(), 1u);
    Quorvane::Currencies::Tickets::TicketsManager::self->PurchaseTicket();
    game->WaitUntil([] { return TheAccount().Tickets() == 1; }, 5, "a ticket");
    for (int tap = 0; tap < 2 && !HasFailure(); ++tap) {
        for (int frame = 0; frame < 150 && !HasFailure(); ++frame) {
            game->Step();
            EXPECT_LE(ShownHints().size(), 1u) << testing::PrintToString(ShownHints());
        }
        EXPECT_EQ(ShownHints().size(), 1u) << "popup " << tap;
        game->Tap(Vec2(360, 900));
    }
    game->Run(1);
    EXPECT_THAT(ShownHints(), testing::IsEmpty());
}

/// An achievement reached and a quest done while a card is up: each toast asks for a tap that leads to its claim, so
/// it waits until the card is tapped away, then comes down for its whole time and leads where it says.
TEST_P(RewardHandOver, ToastsThatAskForATapWaitForTheCardsBeforeThem)
{
    ShowACard();
    TheAccount().IncrementAchievement(5, 1000);
    FinishAQuest();
    const HintsWatch watch;
    TapTheCardAwayAfter(6);

    // The first toast's 4 seconds run from the card's going; the second comes down as the first is tapped away.
    game->Run(3.5);
    ClaimFromTheToast("AchievementPanel", UIMan::kState::Achievement);
    game->Run(0.5);
    ClaimFromTheToast("QuestPanel", UIMan::kState::Quest);
    EXPECT_THAT(watch.Doubled(), testing::IsEmpty());
    EXPECT_GT(watch.FramesWithOneHint(), 0);
}

/// The quest's toast waits for the card by itself, with no achievement's toast ahead of it in the queue.
TEST_P(RewardHandOver, AQuestsToastAloneWaitsForTheCardBeforeIt)
{
    ShowACard();
    FinishAQuest();
    const HintsWatch watch;
    TapTheCardAwayAfter(3);
    game->Run(3.5);
    ClaimFromTheToast("QuestPanel", UIMan::kState::Quest);
    EXPECT_THAT(watch.Doubled(), testing::IsEmpty());
}

/// A new account plays the tutorial, with its first achievement, its chest and each new hero's fanfare, and then the
/// calendar's first card: the hand-overs come one over the other, and on no frame do two of them ask for a tap.
TEST(ANewAccount, SeesOneHintAtATimeThroughItsFirstAchievementsFanfaresAndChests)
{
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game);
    const HintsWatch watch([] { return TutorialManager::self->IsActive() ? "in the tutorial" : "after it"; });
    const double start = Time::Now();
    while (!player.IsDone() && Time::Now() - start < 1200) {
        if (!game.IsShown("AchievementPanel") || !game.IsShown("Content/10/But")) {
            player.TakeTurn();
            continue;
        }
        // The claim's chest comes up, and the hand at once points at the close button, which stands above it.
        game.Tap("Content/10/But");
        game.WaitUntil([] { return !UIMan::self->Rewards().empty(); }, 5, "the achievement's reward");
        game.Run(1);
        game.Tap(game.PointOf(*game.Find("AchievementPanel/CloseBut/But")));
    }
    ASSERT_TRUE(player.IsDone());
    game.Wait("DailyRewards", 10);
    game.Tap("DailyRewards/BG/YesBut");
    for (int frame = 0; frame < 30 * 20 && !UIMan::self->Rewards().empty(); ++frame) {
        game.Step();
        if (frame % 60 == 59)
            game.Tap(TutorialPlayer::kAnywhere);
    }
    EXPECT_THAT(watch.Doubled(), testing::IsEmpty());
    EXPECT_GT(watch.FramesWithOneHint(), 0);
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, RewardHandOver, testing::Values("en-US", "fr-FR"),
                         [](const auto& info) { return std::string(info.param, 2); });

} // namespace
