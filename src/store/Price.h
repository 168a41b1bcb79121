#pragma once

#include <cmath>

namespace Quorvane::Sales {

/// The price after taking off a fraction, rounded up. Each step is in single precision, as on the server, so that both
/// arrive at the same whole number.
inline int DiscountedPrice(int cost, float discount)
{
    const float full = static_cast<float>(cost);
    const float reduction = full * discount;
    return static_cast<int>(std::ceil(full - reduction));
}

/// A reduction in percent as a fraction.
inline float ReductionFraction(int percent)
{
    return static_cast<float>(percent) / 100.0f;
}

} // namespace Quorvane::Sales
