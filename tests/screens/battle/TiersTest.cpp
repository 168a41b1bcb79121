/*
 * Pins numbers to tiers at the edges of the reward and bag tables, and checks the difficulty that
 * represents a reward tier.
 */
#include "screens/battle/BagPopup.h"
#include "screens/battle/RewardTiers.h"

#include <gtest/gtest.h>

TEST(RewardTiers, EachDifficultyHasATierAndEachTierAChoiceInsideIt)
{
    for (const auto [difficulty, tier, choice] :
         {std::array{-1, 1, 5}, {9, 1, 5}, {10, 2, 29}, {1049, 22, 1024}, {2799, 25, 2599}, {9000, 26, 2800}}) {
        EXPECT_EQ(RewardTiers::TierOf(difficulty), tier);
        EXPECT_EQ(RewardTiers::Representative(tier), choice);
    }
    // At 99 the difficulty is still short of what follows tier 3, at 100 it is there. Tier 26 has
    // no next tier to reach.
    EXPECT_FALSE(RewardTiers::ReachesNext(3, 99));
    EXPECT_TRUE(RewardTiers::ReachesNext(3, 100));
    EXPECT_FALSE(RewardTiers::ReachesNext(26, 9000));
}

TEST(BagTiers, BeginAtTheirCutoffs)
{
    for (const auto [round, tier] : {std::array{600, 1}, {700, 1}, {800, 2}, {16500, 11}, {16600, 12}, {99000, 16}})
        EXPECT_EQ(BagContents::TierOf(round), tier) << round;
}
