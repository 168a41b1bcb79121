#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

/// What std::round gives, to the bit, without a call into the maths library: halves go away from zero, and what
/// rounds to zero keeps its sign. The rasterizer rounds every corner that it draws, several times over.
inline float RoundHalfAway(float value)
{
    // From 2^23 on, every float is whole; so are the infinities, and NaN stays what it is.
    constexpr float kFirstWhole = 8388608.0f;
    if (!(std::fabs(value) < kFirstWhole))
        return value;
    // The fraction that truncation leaves is exact, so it tells a half from what falls short of one.
    const auto truncated = static_cast<float>(static_cast<std::int32_t>(value));
    const float rounded = std::fabs(value - truncated) >= 0.5f ? truncated + std::copysign(1.0f, value) : truncated;
    return std::copysign(rounded, value);
}

} // namespace engine
