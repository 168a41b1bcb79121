#pragma once

#include <algorithm>
#include <array>

/// The boss level at which each reward tier of team battles begins. The client and the backend must agree on them.
inline constexpr std::array kBossTierLevels{1,   10,  50,  100, 150, 200, 250, 300, 350,  400,  450,  500,  550,
                                            600, 650, 700, 750, 800, 850, 900, 950, 1000, 1050, 2200, 2400, 2800};

/// Counted from 1.
inline int BossTierOf(int level)
{
    return std::max(1, static_cast<int>(std::ranges::upper_bound(kBossTierLevels, level) - kBossTierLevels.begin()));
}
