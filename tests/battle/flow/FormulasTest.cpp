// The expected values were worked out apart from the game, rounding to float wherever the design says so.

#include "battle/flow/Formulas.h"

#include <gtest/gtest.h>

namespace {

using namespace Formulas;

// The three rule sets share one health factor and differ in a single flag, so a difference between
// their results comes from that flag.
constexpr HealthRules kAdventure{.monsterHealth = 1.13f};
constexpr HealthRules kMatch{.monsterHealth = 1.13f, .inMatch = true};
constexpr HealthRules kTutorial{.monsterHealth = 1.13f, .inTutorial = true};
constexpr float kMonsterGold = 0.95f;

// A float step in the wrong place is off by about 1e-8.
void ExpectClose(double actual, double expected)
{
    // The tolerance is relative, because the values run from about 1 to 1e48. An expected value of
    // 0 leaves no tolerance and must be met exactly; a negative one could not pass.
    EXPECT_NEAR(actual, expected, expected * 1e-12);
}

TEST(Formulas, HealthAndGoldAtTheEdgesOfEveryBand)
{
    const struct {
        // Many rounds sit on both sides of a change of formula, such as 19 and 20 or 899 and 900.
        // In these rows a boss has 20 times the grunt's health plus a flat part, mostly 4200:
        // round 19 gives 20 * 43 + 4200 = 5060. The flat part is 6200 at rounds 99 and 499, and
        // 54200 at round 299.
        int round;
        double grunt;
        double boss;
        double gruntGold;
    } cases[] = {
        {0, 4.999999523162842, 4299.999990463257, 1.51763241930085},
        {19, 42.99999952316284, 5059.999990463257, 4.997560274422609},
        {20, 46.3895313622684, 5127.790627245367, 5.296343315289868},
        {98, 384.7550446639719, 11895.100893279436, 33.057163165752705},
        {99, 390.40418238962224, 14008.083647792446, 33.50414296838038},
        {299, 3951.583466421922, 133231.66932843844, 294.04382252361927},
        {499, 40778.126722098394, 821762.5344419678, 2691.951463849623},
        {500, 41270.61366535559, 829612.2733071118, 2722.8164664995807},
        {898, 5233757.975349375, 104679359.5069875, 270940.84981348575},
        {899, 5298096.463923935, 105966129.2784787, 274104.00708269514},
        {900, 5357944.212182041, 107163084.24364083, 277044.65596811153},
        {4099, 2.029723503179749e+17, 4.059447006359502e+18, 3105023148220509.5},
        {4100, 2.0553961499145603e+17, 4.1107922998291246e+18, 3142321141038447.0},
        {5999, 1.4075478757277268e+29, 2.815095751455453e+30, 5.508580258181711e+26},
        {6000, 1.422310338504171e+29, 2.844620677008342e+30, 5.563451583406262e+26},
        {9999, 1.895195183904134e+47, 3.790390367808268e+48, 9.199637083599516e+43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.round);
        ExpectClose(EnemyHealth(c.round, false, kAdventure), c.grunt);
        ExpectClose(EnemyHealth(c.round, true, kAdventure), c.boss);
        // Gold is worked out from the expected health, not the computed one, so an error in
        // EnemyHealth does not show up here a second time.
        ExpectClose(EnemyGold(c.grunt, kMonsterGold), c.gruntGold);
    }
}

TEST(Formulas, MatchesAndTheTutorialEaseOnlyTheirOwnBosses)
{
    // This is 50000 less than the same boss in the adventure, 133231.67, which leaves the usual
    // flat 4200.
    ExpectClose(EnemyHealth(299, true, kMatch), 83231.66932843844);
    // Halving a double is exact, so plain equality will do. Round 34 is the last that is eased,
    // and there only the boss.
    EXPECT_EQ(EnemyHealth(34, true, kTutorial), EnemyHealth(34, true, kAdventure) / 2);
    EXPECT_EQ(EnemyHealth(34, false, kTutorial), EnemyHealth(34, false, kAdventure));
    EXPECT_EQ(EnemyHealth(35, true, kTutorial), EnemyHealth(35, true, kAdventure));
}

TEST(Formulas, AMatchJumpsFurtherTheFasterItsBossFalls)
{
    // The round stays at 10 and only the damage per second varies. Even with none the jump is 1,
    // so a match still moves on.
    const std::pair<double, int> cases[] = {{0, 1}, {100, 1}, {300, 5}, {1000, 7}, {7000, 8}, {100000, 31}};
    for (const auto& [dps, levels] : cases)
        EXPECT_EQ(MatchLevelJump(10, dps, kMatch), levels) << dps;
}

TEST(Formulas, OfflineProgression)
{
    const struct {
        const char* what;
        // Bosses stand at rounds 9, 19 and so on. Ending on round 9 unblocked means waiting at the
        // boss, while round 8 blocked means farming just before it. One second, 120 against 121,
        // separates the two. The two cases at 640 differ only in club rank, and rank 10 carries
        // the team past the boss at 9 to round 18.
        float seconds;
        int round;
        double dps;
        int clubRank;
        OfflineProgress expected;
    } cases[] = {
        {"no time", 0, 0, 100, 0, {0, 0, false}},
        {"a clock set back", -50, 0, 100, 0, {0, 0, false}},
        {"a begun round does not count", 5, 0, 100, 0, {4, 7.22975203253474, false}},
        {"a short absence waits at the boss", 120, 0, 100, 0, {9, 20.501711221767465, false}},
        {"a longer one farms before it", 121, 0, 100, 0, {8, 295.6423770242799, true}},
        {"just too weak for the boss", 28800, 0, 640, 0, {8, 84304.2511607914, true}},
        {"the club's bonus gets past it", 28800, 0, 640, 10, {18, 130758.16194077361, true}},
        {"eight hours of a strong team", 28800, 0, 1e6, 0, {678, 441367459.7511915, true}},
        {"the last rounds", 3600, 9000, 1e60, 0, {12575, 2.9782062894623248e+57, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda must mark the same rounds as bosses that the expected rows assume; moving it
        // would shift where progress is blocked.
        const OfflineProgress progress = PlayOffline({c.seconds, c.round, c.dps, 1, c.clubRank, kAdventure,
                                                      kMonsterGold, [](int round) { return round % 10 == 9; }});
        EXPECT_EQ(progress.round, c.expected.round);
        ExpectClose(progress.gold, c.expected.gold);
        EXPECT_EQ(progress.blocked, c.expected.blocked);
    }
}

} // namespace
