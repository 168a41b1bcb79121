/*
 * Sorts a reversed list of standings with ComesBefore and expects the listed order back.
 */
#include "screens/meta/AchievementOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(AchievementOrder, ClaimableFirstThenNearestThenCompleteByName)
{
    // Each comes before the next; shuffled, they come back in this order.
    const std::vector<AchievementStanding> ordered = {
        {"Apple", 40, 40},
        {"Émeraude", 5, 5},
        {"Zephyr", 10, 10},
        {"Beyond", 50, 40},
        {"Half", 5, 10},
        {"Halfway", 10, 20},
        {"Little", 1, 100},
        {"Nothing", 0, 1},
        {"Done", 7, std::nullopt},
        {"éclair", 0, std::nullopt},
        {"Finished", 9, std::nullopt},
    };
    // The reversed start matters because the sort is stable: two standings that ComesBefore left
    // equal would stay swapped and fail. Émeraude must land before Zephyr, where plain byte order
    // would put it after.
    std::vector<AchievementStanding> sorted(ordered.rbegin(), ordered.rend());
    std::ranges::stable_sort(sorted, ComesBefore);
    std::vector<std::string> names;
    for (const auto& standing : sorted)
        names.push_back(standing.name);
    std::vector<std::string> expected;
    for (const auto& standing : ordered)
        expected.push_back(standing.name);
    EXPECT_EQ(names, expected);
}
