/*
 * Checks three pieces of battle arithmetic against fixed tables: how numbers are written, how hard
 * a boss hits and how action scripts change a variable. Each table is walked by one loop that
 * names the failing case.
 */
#include "battle/units/Enemy.h"
#include "battle/units/Numeric.h"
#include "battle/units/UnitScript.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

TEST(NumericTest, FormatsEveryTier)
{
    // The tier is chosen before rounding, so 9.96 gives "10.0" but 10 gives "10", and 999999 stays
    // in thousands. Letters end with zz at 1e90; after that the number after e rises by one per
    // factor of 1000 and stops at 70, so 2e303 becomes 2000.00e70.
    const std::pair<double, const char*> cases[] = {
        {-5000, "-5000.0"}, {0, "0.0"},           {0.04, "0.0"},         {7.25, "7.3"},        {9.96, "10.0"},
        {10, "10"},         {999.5, "1000"},      {1000, "1.00k"},       {999999, "1000.00k"}, {2.5e6, "2.50m"},
        {1.234e9, "1.23b"}, {45e12, "45.00t"},    {2e15, "2.00aa"},      {2e18, "2.00bb"},     {2e90, "2.00zz"},
        {2e93, "2.00e1"},   {9e302, "900.00e70"}, {2e303, "2000.00e70"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Numeric::Format(value), text);
    EXPECT_EQ(Numeric::FormatDamage(7.5), "8");
    EXPECT_EQ(Numeric::FormatDamage(0.7), "1");
    EXPECT_EQ(Numeric::FormatDamage(0), "0");
    EXPECT_EQ(Numeric::FormatDamage(1500), "1.50k");
}

TEST(BossDamageTest, FollowsTheRoundBands)
{
    // 2 b^e with a = 1.25, which a float holds exactly.
    const struct {
        // In these rows e is the round divided by ten, rounded down and at least 1: round 39 gives
        // 2 * 1.25^3 = 3.90625. Outside a match, rounds 149 and 299 add a flat 25 and 50.
        int round;
        bool inMatch;
        double damage;
    } cases[] = {
        {0, false, 2.5},
        {39, false, 3.90625},
        {149, false, 2 * std::pow(1.25, 14) + 25},
        {299, false, 2 * std::pow(1.25, 29) + 50},
        {299, true, 2 * std::pow(1.25, 29)},
        {899, false, 2 * std::pow(1.25, 89)},
        {2499, false, 2 * std::pow(1.23, 249)},
        {4099, false, 2 * std::pow(1.21, 409)},
        {5049, false, 2 * std::pow(1.22, 504)},
        {9999, false, 2 * std::pow(1.23, 999)},
    };
    // Dividing by the expected value makes the tolerance relative, as the damage grows from 2.5 to
    // about 1e90.
    for (const auto& c : cases)
        EXPECT_NEAR(Enemy::CalcDamage(c.round, 1.25f, c.inMatch) / c.damage, 1, 1e-12) << c.round;
}

TEST(ActionScriptTest, AssignsFromLeftToRightOrLogsAndChangesNothing)
{
    const struct {
        // Operators have no precedence: 2 + 3 * 4 is 5 * 4 = 20. The variable's type decides the
        // arithmetic, so 5 / 2 is 2 for an int and 2.5 for a float, and $Half counts as zero when
        // it divides an int. A trailing operator is ignored and an int overflow stops at the
        // largest int.
        const char* script;
        Blackboard::Variable before, after;
        const char* error = "";
    } cases[] = {
        {"= 2 + 3 * 4", 5, 20},
        {"-= 1", 5, 4},
        {" /=2", 5, 2},
        {"/= 2", 5.0f, 2.5f},
        {"*= -$Half +", 8.0f, -4.0f},
        {"+= rand(3, 3) - rand(0)", 1, 4},
        {"*= 2000000000", 5, std::numeric_limits<int>::max()},
        {"  ", 5, 5},
        {"7", 5, 5, "missing ="},
        {"= 7 % 2", 5, 5, "unknown op %"},
        {"= $Nothing * 2", 5, 5, "no bb var"},
        {"= rand(1; 2)", 5, 5, "missing value"},
        {"= 1.2.3", 5, 5, "missing value"},
        {"/= $Half", 5, 5, "divides by zero"},
    };
    for (const auto& c : cases) {
        const LogCapture log;
        Blackboard blackboard;
        blackboard.SetValue("Half", 0.5f);
        Blackboard::Variable variable = c.before;
        NCActionScript{c.script}.Run(blackboard, &variable);
        EXPECT_EQ(variable, c.after) << c.script;
        EXPECT_EQ(log.Count(c.error), *c.error ? 1 : 0) << c.script;
    }
}
