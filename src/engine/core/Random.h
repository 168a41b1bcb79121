#pragma once

#include "engine/core/Math.h"

namespace engine {

/// The game's random numbers, which one seed repeats. Main thread only, and not for secrets.
class Random {
public:
    static void Seed(std::uint32_t seed);

    /// From `min` up to but not including `max`; an empty range gives `min`.
    static int Range(int min, int max);
    static float Range(float min, float max);
    /// From 0 up to but not including 1.
    static float Value();
};

} // namespace engine
