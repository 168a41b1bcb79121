/*
 * Runs the whole client against a backend in a temporary home folder, from the first scene to the
 * closing of the window. Launch prepares a returning player without running a frame, so a test can
 * still change preferences or the backend before the start. The checks then compare the client's
 * round and gold with what the server's account and the local save hold. The server's round is one
 * above the client's Round().
 */
#include "app/Application.h"
#include "app/GameSave.h"
#include "content/Locale.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/render/Window.h"
#include "engine/scene/Scenes.h"
#include "tests/play/BattleTest.h"

namespace {

/// The client's life from its logo to the closing of its window.
class ApplicationTest : public BattleTest, public Tracked {
protected:
    static constexpr int kSavedRound = 42;
    static constexpr double kSavedGold = 5000;

    // The game is inherited, so without this it would outlive mHome and scenes, which are
    // destroyed before the base class.
    ~ApplicationTest() override { game.reset(); }

    /// Starts the client of a returning player, without running a frame.
    void Launch()
    {
        tools::Driver::Options options;
        // Noon of the current UTC day keeps the run twelve hours away from a change of date.
        options.now = Time::UtcNow().Date().AddHours(12);
        options.home = mHome.Path();
        options.arrange = [](backend::Backend& backend) {
            backend.OnNewAccount([](backend::Account& account) {
                backend::PastTheTutorial(account);
                account.round = kSavedRound;
                account.gold = kSavedGold;
            });
        };
        game.emplace(options);
    }

    TempFolder mHome;
    std::vector<std::string> scenes;
};

TEST_F(ApplicationTest, TheStartWaitsForTheServersAndThenRunsThroughItsScenesInTheChosenLanguage)
{
    // Has to come before Launch, as the expected list begins with the very first scene.
    Scenes::sOnLoaded.Add(this, [this](const std::string& name, Scenes::Mode) { scenes.push_back(name); });
    Launch();
    platform::Preferences::SetString("Locale", "fr-FR");
    game->StopBackend();
    game->Run(20);
    EXPECT_TRUE(game->IsShown("Game/Canvas/Mark"));

    game->StartBackend();
    game->Wait("LoadPanel", 10);
    EXPECT_FALSE(game->IsShown("Game/Canvas/Mark"));
    EXPECT_EQ(Locale::self->ActiveLocale(), "fr-FR");
    game->WaitForBattle();
    EXPECT_THAT(scenes, testing::ElementsAre("Start", "ZephLogo", "Boot", "Battle", "World1"));
}

TEST_F(ApplicationTest, MinimisingAtAnyMomentOfTheStartLosesNothing)
{
    Launch();
    // Minimises and restores before every single frame until the opponent stands. The limit of 90
    // ends a start that hangs.
    while (!Level::self || !Opponent() || !Opponent()->IsLoaded()) {
        ASSERT_LT(Time::Real(), 90);
        game->Window().onMinimized.Raise(true);
        game->Window().onMinimized.Raise(false);
        game->Step();
        if (Level::self && GameSave::Exists()) {
            // Gold may already have grown in the fight, so it is only bounded from below, while
            // the round has to match exactly.
            ASSERT_GE(GameSave::Load().mGold, kSavedGold);
            ASSERT_GE(game->Backend().GetAccount(1).gold, kSavedGold);
            ASSERT_EQ(game->Backend().GetAccount(1).round, kSavedRound);
        }
    }
    EXPECT_TRUE(GameSave::Exists());
    EXPECT_EQ(Round() + 1, kSavedRound);
}

TEST_F(ApplicationTest, LosingFocusIsNoPauseButMinimisingIsAndSaves)
{
    Start();
    ClearPopups();
    game->Window().onFocusChanged.Raise(false);
    // The capture takes the round once, when the lambda is made, so the wait ends on the first
    // round gained without focus.
    game->WaitUntil([unfocused = Round()] { return Round() > unfocused; }, 30, "the heroes to fight on");

    const int round = Round();
    game->Window().onMinimized.Raise(true);
    game->Run(20);
    EXPECT_EQ(Round(), round);
    // The client's round stood still while minimised, and the server already has it: client round
    // r is r + 1 in the account.
    EXPECT_EQ(game->Backend().GetAccount(1).round, round + 1);

    game->Window().onMinimized.Raise(false);
    game->WaitUntil([round] { return Round() > round; }, 30, "the battle to go on");
}

TEST_F(ApplicationTest, ClosingTheWindowSavesOnTheServerAndOnTheDevice)
{
    Launch();
    game->WaitForBattle();
    ClearPopups();
    Slay();
    const int round = Round();
    ASSERT_EQ(round, kSavedRound);
    TheAccount().SetSixthHeroId(7);

    game->Window().onCloseRequested.Raise();
    EXPECT_TRUE(Application::IsQuitRequested());
    // Ends the client before its folder is opened by a second backend, so what is read below comes
    // from storage and not from the running game.
    game.reset();

    const backend::Backend server({mHome.Path() / "backend", Resources::ContentFolder() / "server"});
    EXPECT_EQ(server.GetAccount(1).round, round + 1);
    // Drops the values held in memory, so the hero id 7 has to come from the device's file.
    platform::Preferences::Reload();
    EXPECT_EQ(json::Int(json::Parse(platform::Preferences::GetString("Status1")).value(), "mSixthHeroId"), 7);
}

} // namespace
