/*
 * Checks how PlanSpending shares gold out as levels, and in which order it lists them.
 */
#include "screens/heroes/SpendPlan.h"

#include <gtest/gtest.h>

TEST(SpendPlan, TheLowestCatchUpAndThenAllRiseInTurn)
{
    struct Case {
        std::vector<int> levels;
        double gold;
        double price;
        std::vector<PlannedLevels> plan;
    };
    // Five gold lift both 1s to at least 3; the third gains 0 but stays listed. A remainder of 0.5
    // still starts a level, and a price of 0 plans one level, not an endless run.
    const Case cases[] = {
        {{1, 1, 3}, 5, 1, {{1, 2}, {0, 3}, {2, 0}}},
        {{2, 2}, 6, 1, {{1, 2}, {0, 4}}},
        {{7}, 2.5, 1, {{0, 3}}},
        {{1, 2}, 0, 1, {}},
        {{}, 100, 1, {}},
        {{4}, 100, 0, {{0, 1}}},
    };
    for (const Case& c : cases) {
        const auto price = [&c](std::size_t, int) { return c.price; };
        EXPECT_EQ(PlanSpending(c.levels, c.gold, price), c.plan) << testing::PrintToString(c.levels);
    }
}
