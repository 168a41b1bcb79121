#include "battle/units/Numeric.h"

#include "app/Prelude.h"

namespace {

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
    // Nothing left reads as a whole nought, not as "0.0".
    if (value == 0)
        return "0";
    if (value < 10)
        return engine::Format("{0:0.0}", value);
    if (value < 1000)
        return engine::Format("{0}", ToInt(value + 0.5));

    int tier = 0;
    do {
        value /= 1000;
        ++tier;
    } while (value >= 1000 && tier < kLastTier);
    return engine::Format("{0:0.00}", value) + Suffix(tier);
}

std::string Numeric::FormatDamage(double value)
{
    // Below one, a whole number would read "0" while the enemy's health still shows its tenths.
    if (value < 1 || value >= 1000)
        return Format(value);
    return engine::Format("{0:0}", value);
}
