#include "tests/play/LessonSteps.h"
#include "tests/play/Lives.h"

#include <csignal>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// Counts the heroes unlocked; its first degree is the first unlock.
constexpr int kHeroesAchievement = 2;

/// Kills the client in the middle of a lesson and plays on from where the server has it.
class LessonKill : public LessonTest {
protected:
    /// Plays one life of the client in a process of its own, and kills it once it has played its part.
    void Live(int life, const std::function<void()>& play)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            LiveInChild(life, play);
        const auto deadline = std::chrono::steady_clock::now() + 240s;
        int status = 0;
        while (*mReached <= life && waitpid(child, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (*mReached > life || waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        ASSERT_EQ(*mReached, life + 1) << "life " << life << " did not play its part";
        ASSERT_TRUE(testing::KilledBySignal(SIGKILL)(status)) << "life " << life << " ended by itself";
    }

    /// A game that starts again keeps no lesson running, nor the battle frozen, nor gems it was only lent.
    void ExpectAFreshStart(const std::vector<int>& pending)
    {
        EXPECT_FALSE(Game::self->Frozen());
        EXPECT_FALSE(IsRunning());
        EXPECT_FALSE(TutorialPanel::self);
        EXPECT_EQ(TheAccount().Gems(), SavedAccount().gems);
        EXPECT_EQ(Pending(), pending);
        EXPECT_EQ(PendingOnTheServer(), pending);
        OpenFromTheMenu("Heroes", "BarracksPanel");
        game->Tap("BarracksPanel/CloseBut/But");
        game->WaitUntilGone("BarracksPanel", 3);
    }

private:
    [[noreturn]] void LiveInChild(int life, const std::function<void()>& play)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        try {
            Setup setup = mAccount;
            setup.home = mHome.Path();
            setup.now = Time::UtcNow().Date().AddHours(12).AddMinutes(10 * life);
            ScreenTest::Begin(setup);
            TheAccount().mCompletedBCPT = true;
            play();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        std::fflush(stdout);
        if (HasFailure())
            std::_Exit(EXIT_FAILURE);
        *mReached = life + 1;
        for (;;)
            std::this_thread::sleep_for(1s);
    }

    TempFolder mHome;
    /// The lives that have played their part.
    SharedMemory<std::atomic<int>> mReached;

protected:
    /// The account of every life, until the server changes it.
    Setup mAccount = AccountAt(200, {1, 2, 3, 4, 5, 6, 7});
};

TEST_F(LessonKill, TheLessonStartsAgainWhereTheServerHasItAndEndsOnce)
{
    // Killed with the gold chest's details open, the battle frozen and its gems lent.
    Live(0, [this] {
        StartTheLesson();
        OpenFromTheMenu("Store", "ShopPanel");
        ReadDialog(6, "");
        BuyChestByTouch(kFreeChest, "");
        ReadDialog(4, "");
        game->Tap(Format("ChestsTab/{0}", kGoldChest));
        game->Wait("ChestDetails/BG/Buts", 3);
        EXPECT_TRUE(TeachingMomentsManager::self->FakeGoldChest());
    });

    // Killed with the new hero unlocked and its details open, the heroes screen locked.
    Live(1, [this] {
        ExpectAFreshStart({2, 3, 4, 5, 6, 7});
        StartTheLesson();
        EXPECT_TRUE(game->IsShown("ShopPanel"));
        PlayTheGoldChest();
        PlayTheUnlock();
        game->Tap(Cell() + "/BG/But");
        game->WaitUntil([] { return static_cast<bool>(TeachingMomentsManager::self->EquipItemTransform()); }, 3,
                        "the item to build");
    });

    Live(2, [this] {
        ExpectAFreshStart({5, 6, 7});
        // The unlock reached an achievement whose toast waited for the lesson's end when the game was killed: the
        // server has it, and the achievements screen offers its claim.
        EXPECT_TRUE(TheAccount().HasAchievement(kHeroesAchievement));
        EXPECT_GE(SavedAccount().achievements.at(kHeroesAchievement).quantity, 1);
        OpenFromTheMenu("Achievements", "AchievementPanel");
        EXPECT_TRUE(game->IsShown(Format("AchievementPanel/Scroll/Viewport/Content/{0}/But", kHeroesAchievement)));
        game->Tap("AchievementPanel/CloseBut/But");
        game->WaitUntilGone("AchievementPanel", 3);
        StartTheLesson();
        EXPECT_TRUE(BarracksPanel::self);
        PlayTheGear();
        PlayTheLevelAndTheTeam();
        ExpectTheBattleHandedBack();
    });
}

TEST_F(LessonKill, APrestigeLessonKilledAfterThePrestigeLeavesNothingLockedAndItsMomentPending)
{
    mAccount = AccountAt(600, {8, 9});
    // Killed on the way to the heroes screen, with the battle's controls locked behind the zone map's blocker.
    Live(0, [this] { PlayToThePrestige(); });

    // The moment waits for the next time the player reaches its round, when it is completed without a lesson.
    Live(1, [this] {
        EXPECT_EQ(TheAccount().PrestigeCount(), 1);
        ExpectAFreshStart({8, 9});
        Slay();
        EXPECT_FALSE(IsRunning());
    });
}

TEST_F(LessonKill, AClubLessonKilledWithItsTicketLentLeavesTheRealTicketsAndNothingLocked)
{
    mAccount = AccountAt(10, {});
    // Killed in the made-up club, with a ticket lent and the battle's controls locked.
    Live(0, [this] {
        JoinTheFacadeClub("");
        EXPECT_EQ(TheAccount().Tickets(), SavedAccount().tickets + 1);
    });

    Live(1, [this] {
        ExpectAFreshStart({});
        EXPECT_EQ(TheAccount().Tickets(), SavedAccount().tickets);
        EXPECT_TRUE(TeachingMomentsManager::self->ShowRealGuilds());
    });
}

} // namespace
