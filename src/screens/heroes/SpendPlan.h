#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

/// How many levels to buy for the hero at one position of a list.
struct PlannedLevels {
    std::size_t hero = 0;
    int count = 0;

    bool operator==(const PlannedLevels&) const = default;
};

/// The price of the level after `level` for the hero at a position of the list.
using LevelPrice = std::function<double(std::size_t hero, int level)>;

/// Shares gold out among heroes whose `levels` ascend: the lowest catch up first, then all rise in turn.
/// The result is in buying order and may ask for slightly more than the gold pays.
std::vector<PlannedLevels> PlanSpending(std::span<const int> levels, double gold, const LevelPrice& price);
