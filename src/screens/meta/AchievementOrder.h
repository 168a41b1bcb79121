#pragma once

#include <optional>
#include <string>

/// Where an achievement stands, as its row on the achievement screen is ordered by.
struct AchievementStanding {
    std::string name;
    int progress = 0;
    /// The quantity of the next degree to claim; none once all are claimed.
    std::optional<int> target;
};

/// Claimable achievements first, those exactly at their target before those past it, then the ones closest to their
/// next degree, and those with every degree claimed last; ties go by name in the fixed collation.
bool ComesBefore(const AchievementStanding& a, const AchievementStanding& b);
