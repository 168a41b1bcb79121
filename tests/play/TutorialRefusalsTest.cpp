/*
 * Drives a new player's tutorial into refusals, of typed entries and of progress reports, and
 * checks which error popups come up and that play goes on. Each test pairs a driver with a
 * scripted player, and PlayUntil alternates that player's turns with a look at an end condition.
 * The player closes the error popups itself and keeps their texts, so the tests compare those
 * afterwards with the account on the backend and the game's own state.
 */
#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "tests/play/TutorialPlayer.h"
#include "tests/support/Support.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

constexpr double kLongestWait = 600;

/// The modules that the server still lists for the new player.
std::vector<int> Listed(tools::Driver& game)
{
    return game.Backend().GetAccount(1).tutorial;
}

bool IsListed(tools::Driver& game, int moduleId)
{
    return std::ranges::count(Listed(game), moduleId) != 0;
}

// Gives up after kLongestWait. The ASSERT at its end leaves only this function, so the calling
// test still runs its own checks after a failure.
void PlayUntil(tools::Driver& game, TutorialPlayer& player, const std::function<bool()>& isThere,
               const std::function<void()>& eachTurn = {})
{
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    const double start = Time::Now();
    while (!isThere() && Time::Now() - start < kLongestWait) {
        // Runs before the turn, so that a refusal set up here is in place for a report that the
        // turn's touch sends.
        if (eachTurn)
            eachTurn();
        player.TakeTurn();
    }
    ASSERT_TRUE(isThere()) << "the tutorial went no further than module " << Listed(game).front();
}

std::string Text(LocaleIds::kStrings id)
{
    return Locale::self->GetString(id);
}

TEST(TutorialRefusals, AnAgeTheBoxRefusesAndNamesThatAreRefusedEachShowTheirPopupUntilOneIsTaken)
{
    tools::Driver game({.newPlayer = true});
    // An age past the box's limit; then a name that the server refuses, one that the filter refuses, and a good one.
    TutorialPlayer player(game, {.ages = {"151", "25"}, .names = {"", "Shithead", "Pim"}});
    // The next module is played to its end: the player has gone on.
    PlayUntil(game, player, [&] { return !IsListed(game, 19); });

    // Fatal, because the checks below index three texts, in the order the popups were closed: the
    // age's, then those of the two names.
    ASSERT_EQ(player.ErrorsSeen().size(), 3u) << testing::PrintToString(player.ErrorsSeen());
    EXPECT_EQ(player.ErrorsSeen()[0], Text(LocaleIds::kStrings::Tutorial_BadAge));
    EXPECT_THAT(player.ErrorsSeen()[1], testing::StartsWith(Text(LocaleIds::kStrings::API_ERROR_87)))
        << "an empty name is told as such";
    EXPECT_EQ(player.ErrorsSeen()[2], Text(LocaleIds::kStrings::API_ERROR_86));
    const backend::Account account = game.Backend().GetAccount(1);
    EXPECT_EQ(account.username, "Pim");
    EXPECT_FALSE(account.birthdate.empty());
    EXPECT_FALSE(GameValues::self->m_IsCoppaRestricted);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

TEST(TutorialRefusals, AYoungPlayersRefusedReportShowsItsPopupAndTheTutorialGoesOnRestricted)
{
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game, {.ages = {"10"}});
    // The condition on module 17 can hold for many turns; this flag arms the refusal on the first
    // of them only.
    bool refuses = false;
    const auto refuseTheAgesReport = [&] {
        // Past the door's own report, the next one is the age's.
        if (!refuses && !IsListed(game, 17)) {
            game.Backend().AnswerRequestsWith("update-tutorial-status", 503);
            refuses = true;
        }
    };
    PlayUntil(
        game, player, [&] { return !IsListed(game, 18); }, refuseTheAgesReport);

    EXPECT_EQ(player.ErrorsSeen().size(), 1u);
    EXPECT_TRUE(GameValues::self->m_IsCoppaRestricted);
    EXPECT_TRUE(IsListed(game, 16)) << "the refused report reached the server";
    EXPECT_FALSE(game.IsShown("AgeCheck"));
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

TEST(TutorialRefusals, ARefusedEndIsToldOnceAndSentAgainUntilTakenThenTheSixthHeroJoins)
{
    tools::Driver game({.arrange =
                            [](backend::Backend& backend) {
                                // Leaves two modules to play. With four refusals to come, the
                                // end's second retry is the first report to get through.
                                backend.OnNewAccount([](backend::Account& account) { account.tutorial = {24, 23}; });
                                // The reports of both modules, the end's and its first retry.
                                backend.AnswerRequestsWith("update-tutorial-status", 503, "", 4);
                            },
                        .newPlayer = true});
    TutorialPlayer player(game);
    // IsDone holds only once it has seen the tutorial active, which the wait in PlayUntil ensures
    // before the first call.
    PlayUntil(game, player, [&] { return player.IsDone(); });

    // Four reports are refused, yet one popup is expected: the retry's refusal and those of the
    // two modules add none.
    EXPECT_EQ(player.ErrorsSeen().size(), 1u);
    const backend::Account account = game.Backend().GetAccount(1);
    EXPECT_TRUE(account.tutorial.empty());
    EXPECT_TRUE(account.heroes.contains(16));
    const RosterHero* sixth = ThePlayer().GetRoster()->GetHero(16);
    ASSERT_NE(sixth, nullptr);
    EXPECT_TRUE(sixth->IsUnlocked());
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

} // namespace
