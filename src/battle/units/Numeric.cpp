/*
 * Shortens large amounts by dividing by 1000 and counting the divisions as a tier, which Suffix
 * then names.
 */
#include "battle/units/Numeric.h"

#include "app/Prelude.h"

namespace {

// Ends the loop in Format for an infinite value, which division never brings below 1000.
constexpr int kLastTier = 100;

// "k", "m", "b", "t", then "aa" to "zz", then "e1" to "e70".
std::string Suffix(int tier)
{
    if (tier <= 4)
        return {"kmbt"[tier - 1]};
    if (tier <= 30)
        return std::string(2, static_cast<char>('a' + tier - 5));
    return 'e' + std::to_string(tier - 30);
}

} // namespace

std::string Numeric::Format(double value)
{
    if (value < 10)
        return engine::Format("{0:0.0}", value);
    if (value < 1000)
        return engine::Format("{0}", ToInt(value + 0.5));

    int tier = 0;
    // 1,500,000 takes two passes: 1.5 at tier 2, shown as 1.50m.
    do {
        value /= 1000;
        ++tier;
    } while (value >= 1000 && tier < kLastTier);
    return engine::Format("{0:0.00}", value) + Suffix(tier);
}

std::string Numeric::FormatDamage(double value)
{
    return value < 1000 ? engine::Format("{0:0}", value) : Format(value);
}
