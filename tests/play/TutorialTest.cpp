#include "app/Game.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "content/design/GameValues.h"
#include "guided/tutorial/TutorialState.h"
#include "platform/Folders.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/RosterTeam.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/TimeTexts.h"
#include "tests/play/Lives.h"
#include "tests/play/TutorialPlayer.h"
#include "tests/support/Dice.h"
#include "tests/support/Support.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <random>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// The triggers of the modules that a new player of age reports, in the server's order, and the end's.
constexpr std::array kReportedTriggers{617, 618, 619, 603, 604, 605, 606, 607, 608, 609, 622, 624, 623, 0};

/// The triggers in the tutorial's reports among these requests, once for each report.
std::vector<int> ReportedTriggers(const std::vector<backend::RecordedRequest>& requests)
{
    std::vector<int> triggers;
    for (const auto& request : requests) {
        if (!request.target.ends_with("update-tutorial-status"))
            continue;
        for (const auto& [name, value] : request.form) {
            if (name == "completed[]")
                triggers.push_back(std::stoi(value));
        }
    }
    return triggers;
}

TEST(TheTutorial, PlaysThroughByTouchesReportingEachModuleOnceAndLeavesTheWholeTeam)
{
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game);
    const LogCapture log;
    std::vector<int> triggers;
    const auto takeReports = [&] {
        std::ranges::copy(ReportedTriggers(game.Backend().TakeRequests()), back_inserter(triggers));
    };
    const double start = Time::Now();
    while (!player.IsDone() && Time::Now() - start < 1500) {
        player.TakeTurn();
        takeReports();
    }
    ASSERT_TRUE(player.IsDone()) << "still in the tutorial after " << Time::Now() - start << " s";
    game.Run(2);
    takeReports();

    EXPECT_THAT(triggers, testing::UnorderedElementsAreArray(kReportedTriggers));
    const backend::Account account = game.Backend().GetAccount(1);
    EXPECT_TRUE(account.tutorial.empty());
    EXPECT_EQ(account.username, "Pim");

    // The team of the first battle is the tutorial's, at its own power, and the sixth hero has joined the roster.
    const auto& heroIds = TutorialManager::self->HeroIDs();
    ASSERT_EQ(heroIds.size(), 6u);
    Roster& roster = *ThePlayer().GetRoster();
    EXPECT_TRUE(roster.GetHero(heroIds[5])->IsUnlocked());
    EXPECT_TRUE(account.heroes.contains(heroIds[5]));
    EXPECT_EQ(roster.UnlockedHeroes().size(), 6u);
    for (int slot = 0; slot < 5; ++slot) {
        const RosterHero* hero = roster.GetSelectedTeam()->GetHero(slot);
        ASSERT_NE(hero, nullptr) << "slot " << slot;
        EXPECT_EQ(hero->Id(), heroIds[slot]);
        EXPECT_EQ(hero->ScaleFactor(), 1) << "slot " << slot;
    }
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_EQ(Level::self->ZoneIndex(), 1);
    EXPECT_EQ(Level::self->Round(), 0);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
    // The modules empty the team slot by slot, and no server may take that amiss.
    EXPECT_EQ(log.Count("dropping a connection"), 0);
    // The friends' call leads to a match played here: tapping it asks the matchmaker for no lobby.
    EXPECT_EQ(log.Count("join lobby ID 0"), 0);
    EXPECT_THAT(player.ErrorsSeen(), testing::IsEmpty());
}

TEST(TheTutorial, LeavesANewPlayerTheCalendarsFirstCardToCollectByTouch)
{
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    int freshGems = 0;
    game.Backend().EditAccount("a device that never logs in",
                               [&](const backend::Account& account) { freshGems = account.gems; });

    // The first login makes the first card due; its gems wait for Collect, on the server as on the screen.
    const std::vector<SQL::LoginIncentiveRewards> schedule = GameValues::self->GetDailyRewardSchedule();
    ASSERT_FALSE(schedule.empty());
    constexpr int kGems = 7;
    ASSERT_EQ(schedule.front().RewardTypeId, kGems);
    EXPECT_EQ(TheAccount().Gems(), freshGems);
    EXPECT_EQ(TheAccount().DailyLoginStreak(), 1);
    EXPECT_EQ(game.Backend().GetAccount(1).gems, TheAccount().Gems());

    // No popup covers a step of the tutorial; the calendar comes once it is over.
    const double start = Time::Now();
    bool coveredAStep = false;
    while (!player.IsDone() && Time::Now() - start < 1500) {
        player.TakeTurn();
        const bool guided = TutorialManager::self->IsActive() || game.IsShown("TutorialPanel");
        coveredAStep = coveredAStep || (guided && game.IsShown("DailyRewards"));
    }
    ASSERT_TRUE(player.IsDone());
    EXPECT_FALSE(coveredAStep);
    const std::string cards = "DailyRewards/BG/BG2/Cards/Scroll/Viewport/Content/";
    game.Wait("DailyRewards", 10);
    EXPECT_TRUE(game.IsShown(cards + "1/ChestSparkle"));
    EXPECT_FALSE(game.IsShown(cards + "1/Check"));
    EXPECT_FALSE(game.IsShown(cards + "2/ChestSparkle"));
    // A player reads the calendar a while, and a round goes by under it before Collect.
    const int roundAtTheCalendar = Level::self->Round();
    for (int second = 0; second < 30 && Level::self->Round() == roundAtTheCalendar; ++second)
        game.Run(1);
    ASSERT_GT(Level::self->Round(), roundAtTheCalendar);
    game.Run(1);
    const int gems = TheAccount().Gems();
    game.Tap("DailyRewards/BG/YesBut");
    game.Wait(cards + "1/Check", 1);
    game.WaitUntilGone("DailyRewards", 3);
    // Collect hands the gems over, with their reward shown, and the counter takes them then.
    game.WaitUntil([] { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }, 3, "the card's gems");
    EXPECT_EQ(TheAccount().Gems(), gems + schedule.front().Quantity);
    EXPECT_EQ(game.Backend().GetAccount(1).gems, TheAccount().Gems());
    EXPECT_EQ(game.TextOf("Gems/BG/Text"), std::to_string(TheAccount().Gems()));
    // The card alone asks for a tap while a player looks at it: the way ahead waits, though rounds go by under it.
    const std::string wayAhead = "BossProgress(Clone)";
    const double cardShown = Time::Now();
    const int roundAtTheCard = Level::self->Round();
    bool wayAheadOverTheCard = false;
    while (Time::Now() - cardShown < 15 && UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards)) {
        game.Run(0.25);
        wayAheadOverTheCard = wayAheadOverTheCard || game.IsShown(wayAhead);
    }
    EXPECT_FALSE(wayAheadOverTheCard);
    EXPECT_GT(Level::self->Round(), roundAtTheCard);
    for (int tap = 0; tap < 5 && UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); ++tap) {
        game.Tap(TutorialPlayer::kAnywhere);
        game.Run(1.5);
    }
    EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards));
    // Then the way ahead comes, by itself, and goes with its Continue.
    game.Wait(wayAhead + "/BG/Bottom/But", 30);
    game.Tap(wayAhead + "/BG/Bottom/But");
    game.WaitUntilGone(wayAhead, 3);

    // The quest screen's calendar has the first day ticked and counts down to the second.
    game.Tap("MenuBut");
    game.Tap("QuestArea/Title");
    game.Wait("QuestPanel");
    game.Tap("QuestTime/Daily/But");
    game.Wait("DailyRewards");
    EXPECT_TRUE(game.IsShown(cards + "1/Check"));
    EXPECT_FALSE(game.IsShown(cards + "2/Check"));
    const auto waitAt = [](DateTime now) {
        const DateTime day = now.AddHours(-10);
        return Screens::Labelled(Screens::Tr(LocaleIds::kStrings::NextReward),
                                 LongTimeText(day.Date().AddDays(1) - day));
    };
    const DateTime now = Time::UtcNow();
    EXPECT_THAT(game.TextOf("DailyRewards/BG/BG2/Header/Time"),
                testing::AnyOf(waitAt(now), waitAt(now.AddSeconds(-1)), waitAt(now.AddSeconds(-2))));
    EXPECT_EQ(TheAccount().Gems(), game.Backend().GetAccount(1).gems);
}

/// The module that the tutorial plays now; 0 before the first.
int CurrentModule();

TEST(TheTutorial, GoesOnWhenTheFirstHeroIsLeveledBeforeTheHandPointsAtItsButton)
{
    constexpr int kLevelUpModule = 4;
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game);
    const double start = Time::Now();
    while (CurrentModule() != kLevelUpModule && Time::Now() - start < 600)
        player.TakeTurn();
    ASSERT_EQ(CurrentModule(), kLevelUpModule);
    // A press on the button held on from the module before buys levels while the dialog still speaks.
    Roster& roster = *ThePlayer().GetRoster();
    const RosterHero& first = *roster.GetSelectedTeam()->GetHero(0);
    TheAccount().SetGold(1000);
    ThePlayer().BuyLevels(first.Id(), 2);
    TheAccount().SetGold(0);
    ASSERT_EQ(first.Level(), 3);

    while (CurrentModule() == kLevelUpModule && Time::Now() - start < 900)
        player.TakeTurn();
    EXPECT_NE(CurrentModule(), kLevelUpModule) << game.Tree();
    EXPECT_EQ(first.Level(), 2) << "back at the first level, and one level up by the hand";
}

TEST(TheTutorial, GoesOnWhenANewHerosFanfareIsClosedAtOnce)
{
    // The second hero joins in module 4 and the third in module 6, each with a fanfare after a dialog.
    constexpr int kAfterTheFanfares = 7;
    tools::Driver game({.newPlayer = true});
    TutorialPlayer player(game);
    const double start = Time::Now();
    int closed = 0;
    while (CurrentModule() != kAfterTheFanfares && Time::Now() - start < 1200) {
        if (CurrentModule() < 4 || !game.IsShown("Dialog/imgBackground/Caret")) {
            player.TakeTurn();
            continue;
        }
        // The continue button by hand, so that the fanfare that it may bring is closed in the very next frame.
        const Vec2 ok = game.PointOf(*game.Find("Dialog/BtnOK"));
        game.Press(ok);
        game.Step();
        game.Release(ok);
        game.Step();
        if (game.IsShown("HeroUnlock")) {
            UIMan::self->ClearMenuPopups();
            ++closed;
        }
    }
    EXPECT_EQ(CurrentModule(), kAfterTheFanfares) << game.Tree();
    EXPECT_EQ(closed, 2) << "the fanfares of the second and the third hero";
}

/// What the lives of a new player tell their killer, through memory that they share.
struct Lives {
    std::array<std::atomic<int>, kReportedTriggers.size()> reports{};
    std::atomic<int> claims = 0;
    /// Lives whose first module was not the first that the server listed.
    std::atomic<int> wrongStarts = 0;
    /// Lives whose game, at their first module, showed other gems or soulstones than the server held.
    std::atomic<int> wrongAccounts = 0;
    std::atomic<bool> isPlaying = false;
    std::atomic<bool> isDone = false;
};

int CurrentModule()
{
    const auto& machine = TutorialManager::self->StateMachineTutorial();
    const auto root = machine ? machine->CurrentState() : nullptr;
    const auto modules = root ? root->GetStateMachine() : nullptr;
    const auto* module = modules ? dynamic_cast<const TutorialState*>(modules->CurrentState().get()) : nullptr;
    return module ? module->ModuleID() : 0;
}

/// Counts a request as the server answers it, so that no kill can come between what the server took and the count.
void Count(const backend::RecordedRequest& request, Lives& lives)
{
    for (const int trigger : ReportedTriggers({request})) {
        const auto known = std::ranges::find(kReportedTriggers, trigger);
        EXPECT_NE(known, kReportedTriggers.end()) << "trigger " << trigger;
        if (known != kReportedTriggers.end())
            ++lives.reports[static_cast<std::size_t>(known - kReportedTriggers.begin())];
    }
    if (request.target.find("redeem-achievement") != std::string::npos)
        ++lives.claims;
}

/// Whether the game shows the gems and soulstones that the server holds.
bool ShowsTheServersAccount(backend::Account held)
{
    std::erase_if(held.soulstones, [](const auto& entry) { return entry.second == 0; });
    std::map<int, int> stones;
    for (const RosterHero* hero : ThePlayer().GetRoster()->HeroList()) {
        if (hero->SoulStones() != 0)
            stones[hero->Id()] = hero->SoulStones();
    }
    return TheAccount().Gems() == held.gems && stones == held.soulstones;
}

/// Longer than the whole tutorial takes a life that starts it afresh.
constexpr double kLongestLife = 480;

/// Whether the life's game began as the server has it: at the first module that it lists, with its gems and stones.
void CheckTheStart(tools::Driver& game, Lives& lives)
{
    const backend::Account held = game.Backend().GetAccount(1);
    const int module = CurrentModule();
    lives.wrongStarts += module != 0 && (held.tutorial.empty() || held.tutorial.front() != module) ? 1 : 0;
    lives.wrongStarts += module == 0 && !held.tutorial.empty() ? 1 : 0;
    lives.wrongAccounts += ShowsTheServersAccount(held) ? 0 : 1;
    lives.isPlaying = true;
}

/// Plays until the tutorial is over or the life is killed; whether it is over.
bool PlayOn(tools::Driver& game, Lives& lives)
{
    TutorialPlayer player(game);
    bool hasStarted = false;
    const double start = Time::Now();
    while (!player.IsDone() && !testing::Test::HasFailure()) {
        if (Time::Now() - start > kLongestLife) {
            ADD_FAILURE() << "the tutorial stands still at module " << CurrentModule() << "\n" << game.Tree();
            break;
        }
        player.TakeTurn();
        if (!hasStarted && CurrentModule() != 0) {
            hasStarted = true;
            CheckTheStart(game, lives);
        }
    }
    return player.IsDone();
}

/// Plays the tutorial on from where the server has it. A life that comes after the server took the tutorial's end has
/// nothing left to play, and only checks that the game shows the account as the server holds it.
[[noreturn]] void LiveAsANewPlayer(Lives& lives, DateTime now)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        const auto watch = [&lives](backend::Backend& backend) {
            backend.WatchRequests([&lives](const backend::RecordedRequest& request) { Count(request, lives); });
        };
        tools::Driver game({.home = platform::Folders::Home(), .now = now, .arrange = watch, .newPlayer = true});
        game.WaitForState(Game::kState::Game, 90);
        if (TutorialManager::self->IsActive()) {
            lives.isDone = PlayOn(game, lives);
        } else {
            CheckTheStart(game, lives);
            lives.isDone = true;
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::fflush(stdout);
    std::_Exit(testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

// PELORIN_KILLS sets the number of kills; the last life plays to the end. The backend dies with each life.
TEST(AKilledNewPlayer, ResumesAtTheModuleTheServerListsAndNeitherReportsNorClaimsAnythingTwice)
{
    const int kills = KillCount(4);
    const SharedMemory<Lives> shared;
    Lives& lives = *shared;
    const DateTime noon = Time::UtcNow().Date().AddHours(12);
    std::mt19937 random(DiceSeed());

    for (int life = 0; life <= kills; ++life) {
        lives.isPlaying = false;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            LiveAsANewPlayer(lives, noon.AddSeconds(30 * life));
        int status = 0;
        if (life == kills) {
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) << "the last life failed";
            break;
        }
        while (!lives.isPlaying && !HasEnded(child))
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::uniform_real_distribution(0.0, 20.0)(random)));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (testing::KilledBySignal(SIGKILL)(status))
            continue;
        // Near its end the tutorial can be over before the kill comes: that life was the last.
        ASSERT_TRUE(lives.isDone) << "life " << life << " ended by itself before the tutorial did";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) << "life " << life << " failed";
        break;
    }

    EXPECT_TRUE(lives.isDone);
    EXPECT_EQ(lives.wrongStarts, 0);
    EXPECT_EQ(lives.wrongAccounts, 0) << "gems and soulstones as the server holds them, in each life";
    for (std::size_t index = 0; index < kReportedTriggers.size(); ++index)
        EXPECT_LE(lives.reports[index], 1) << "trigger " << kReportedTriggers[index];
    EXPECT_EQ(lives.reports.back(), 1) << "the end";
    EXPECT_LE(lives.claims, 1);
}

// The worst moment for a kill: the server has stored the tutorial's end, and the game has not yet heard so.
TEST(AKilledNewPlayer, KilledAsTheServerTakesTheEndPlaysOnWithoutTheTutorial)
{
    const SharedMemory<Lives> shared;
    Lives& lives = *shared;
    const DateTime noon = Time::UtcNow().Date().AddHours(12);
    constexpr int kKilledAtTheEnd = 3;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const auto watch = [&lives](backend::Backend& backend) {
            backend.WatchRequests([&lives](const backend::RecordedRequest& request) {
                Count(request, lives);
                if (lives.reports.back() != 0)
                    std::_Exit(kKilledAtTheEnd);
            });
        };
        tools::Driver game({.home = platform::Folders::Home(), .now = noon, .arrange = watch, .newPlayer = true});
        TutorialPlayer(game).PlayToTheEnd(kLongestLife);
        std::_Exit(EXIT_FAILURE);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kKilledAtTheEnd) << "the end was never reported";

    tools::Driver game({.home = platform::Folders::Home(), .now = noon.AddSeconds(60), .newPlayer = true});
    game.WaitForBattle();
    EXPECT_FALSE(TutorialManager::self->IsActive());
    EXPECT_FALSE(game.IsShown("TutorialPanel"));
    const backend::Account held = game.Backend().GetAccount(1);
    EXPECT_TRUE(ShowsTheServersAccount(held));
    EXPECT_EQ(ThePlayer().GetRoster()->UnlockedHeroes().size(), 6u) << "the team and the hero that the end brings";
    EXPECT_EQ(Level::self->Round(), held.round - 1) << "the round that the server holds";
}

} // namespace
