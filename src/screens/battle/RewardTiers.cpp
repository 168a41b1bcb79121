/*
 * Maps battle difficulties to numbered reward tiers and back through the table of starting levels
 * that the club screen also exposes.
 */
#include "screens/battle/RewardTiers.h"

#include "screens/clubs/SocialPanel.h"

#include <algorithm>

namespace RewardTiers {
namespace {

constexpr auto& kThresholds = SocialPanel::mBossTierLvls;

bool IsLast(int tier)
{
    return tier >= std::ssize(kThresholds);
}

} // namespace

int TierOf(int difficulty)
{
    return BossTierOf(difficulty);
}

int LowestDifficulty(int tier)
{
    return kThresholds.at(static_cast<std::size_t>(tier - 1));
}

int Representative(int tier)
{
    // Tiers starting at 10 and 20 give (10 + 20 - 1) / 2 = 14 for the lower.
    return IsLast(tier) ? kThresholds.back() : (LowestDifficulty(tier) + LowestDifficulty(tier + 1) - 1) / 2;
}

bool ReachesNext(int tier, int difficulty)
{
    return !IsLast(tier) && difficulty >= LowestDifficulty(tier + 1);
}

} // namespace RewardTiers
