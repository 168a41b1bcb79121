/*
 * Plays a new player's first minutes by scripted turns: no return greeting, a boss within two
 * minutes, and a round beyond it soon after.
 */
#include "battle/flow/Level.h"
#include "tools/script/PlausiblePlayer.h"

#include <gtest/gtest.h>

TEST(Newcomer, StartsWithoutAGreetingAndBeatsTheFirstBossSoon)
{
    tools::Driver game;
    game.WaitForBattle();
    game.Run(2);
    EXPECT_FALSE(game.IsShown("ReturnFanfare"));

    tools::PlausiblePlayer player(game);
    const double start = Time::Now();
    // Both limits count from `start`, so the second call's 240 seconds include those the first has
    // used.
    const auto playUntil = [&](double seconds, const std::function<bool()>& done) {
        while (!done() && Time::Now() - start < seconds)
            player.TakeTurn();
        return done();
    };
    ASSERT_TRUE(playUntil(120, [] { return Level::self->IsEnemyBoss(); }));
    const int bossRound = Level::self->Round();
    EXPECT_TRUE(playUntil(240, [&] { return Level::self->Round() > bossRound; }));
}
