#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "platform/Folders.h"
#include "profile/RosterHero.h"
#include "tests/play/BattleTest.h"
#include "tests/play/Lives.h"
#include "tests/support/Dice.h"

#include <csignal>
#include <random>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// What the lives of the client tell each other and their killer, through memory that they share.
struct Record {
    std::atomic<double> savedGold = 0;
    std::atomic<int> checkedInLevel = 0;
    std::atomic<bool> isPlaying = false;
    /// The gold that the server holds after the last check-in.
    std::atomic<double> acceptedGold = 0;
};

/// Starts from what the last life left, and then saves every frame and checks in every few, until it is killed.
[[noreturn]] void Live(Record& record, DateTime now)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        tools::Driver game({.home = platform::Folders::Home(), .now = now});
        game.WaitForBattle();
        RosterHero& hero = *ThePlayer().GetRoster()->GetHero(1);
        EXPECT_GE(TheAccount().Gold(), record.savedGold);
        EXPECT_GE(hero.Level(), record.checkedInLevel);

        for (int frame = 0; !testing::Test::HasFailure(); ++frame) {
            // Far more than the battle pays meanwhile, so that it cannot make up for a lost save.
            TheAccount().SetGold(TheAccount().Gold() * 1.001 + 1e30);
            TheAccount().SaveStatus();
            record.savedGold = TheAccount().Gold();
            if (frame % 10 == 0) {
                hero.SetLevel(hero.Level() + 1);
                WebAPI::self->UpdateHeroLevel(hero);
                TheAccount().Save([&record, level = hero.Level()](const WebRequest* checkin) {
                    if (checkin && checkin->IsOK())
                        record.checkedInLevel = level;
                });
            }
            game.Step();
            record.isPlaying = record.checkedInLevel == hero.Level() || record.isPlaying;
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

// PELORIN_KILLS sets the number of kills. The backend runs in the client's process, and so dies with it.
TEST(AKilledClient, StartsAgainWithWhatItLastSavedOrCheckedIn)
{
    const int kills = KillCount(4);
    const SharedMemory<Record> shared;
    Record& record = *shared;
    const DateTime noon = Time::UtcNow().Date().AddHours(12);
    std::mt19937 random(DiceSeed());
    Clock::duration startTime = 2s;

    // One life more than there are kills to survive. Every third is cut short while it starts, the very first too.
    for (int life = 0; life <= kills; ++life) {
        record.isPlaying = false;
        const auto birth = Clock::now();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            Live(record, noon.AddSeconds(30 * life));

        const bool diesStarting = life % 3 == 0 && life < kills;
        if (!diesStarting) {
            while (!record.isPlaying && !HasEnded(child))
                std::this_thread::sleep_for(5ms);
            startTime = Clock::now() - birth;
        }
        std::this_thread::sleep_for((diesStarting ? startTime : 500ms) * std::uniform_real_distribution()(random));
        ASSERT_TRUE(KillAndReap(child)) << "life " << life;
    }
}

/// Earns gold as a fight pays it, lets the check-in that is due go out, and stands still once the server has it, as a
/// game does between two saves. When `coinsLand`, the coins reach the purse before the check-in; else they are in the
/// air.
[[noreturn]] void LiveUntilCheckedIn(Record& record, DateTime now, bool coinsLand)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        tools::Driver game({.home = platform::Folders::Home(), .now = now});
        game.WaitForBattle();
        EXPECT_GE(TheAccount().Gold(), record.acceptedGold);
        ThePlayer().AddGold(1e12 + 42, Vec3{100, 30, 0}, 5, false);
        if (coinsLand)
            game.Run(3);
        bool isCheckedIn = false;
        // Without news the check-in is not sent, and answers at once.
        WebAPI::self->SendCheckin([&](const WebRequest* checkin) { isCheckedIn = !checkin || checkin->IsOK(); });
        game.WaitUntil([&] { return isCheckedIn; }, 10, "the check-in");
        record.acceptedGold = game.Backend().GetAccount(1).gold;
        // A failure must end the life by itself: the killer counts only those.
        record.isPlaying = !testing::Test::HasFailure();
        while (record.isPlaying)
            std::this_thread::sleep_for(1s);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

TEST(AKilledClient, NeverStartsWithLessGoldThanTheServerAccepted)
{
    const SharedMemory<Record> shared;
    Record& record = *shared;
    const DateTime noon = Time::UtcNow().Date().AddHours(12);
    for (int life = 0; life < 3; ++life) {
        record.isPlaying = false;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            LiveUntilCheckedIn(record, noon.AddSeconds(30 * life), life % 2 == 1);
        while (!record.isPlaying && !HasEnded(child))
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(KillAndReap(child)) << "life " << life;
    }
}

} // namespace
