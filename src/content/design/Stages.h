#pragma once

#include "engine/core/Format.h"

#include <string>

/// Rounds counted from 0, a hundred to a stage.
inline constexpr int kRoundsPerStage = 100;

/// Where a round lies as the player reads it: "6-100" is the hundredth round of stage 6.
inline std::string StageName(int round)
{
    return engine::Format("{0}-{1}", round / kRoundsPerStage + 1, round % kRoundsPerStage + 1);
}
