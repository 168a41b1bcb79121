#pragma once

#include "engine/core/Format.h"
#include "engine/core/Strings.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>

/// The seed of a test's dice: PELORIN_SEED when it is set, so that a failed run can be replayed, or else a fresh one.
/// Either way it is printed.
inline std::uint32_t DiceSeed()
{
    const char* setting = std::getenv("PELORIN_SEED");
    const std::optional<std::uint32_t> chosen =
        setting ? engine::ParseNumber<std::uint32_t>(setting) : std::optional<std::uint32_t>();
    const std::uint32_t seed = chosen.value_or(std::random_device{}());
    std::cout << engine::Format("The dice's seed: {0} (PELORIN_SEED={0} replays it)", seed) << std::endl;
    return seed;
}
