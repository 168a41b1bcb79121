#pragma once

/// The bands of difficulty in which team battles pay out, numbered from 1.
namespace RewardTiers {

/// The arrows of the reward choice go no higher than this.
inline constexpr int kHighestBrowsed = 22;

int TierOf(int difficulty);
int LowestDifficulty(int tier);
/// The difficulty that stands for a tier: the middle of its band, or the start of the last, which has no end.
int Representative(int tier);
/// Whether a match of this difficulty has earned the tier above.
bool ReachesNext(int tier, int difficulty);

} // namespace RewardTiers
