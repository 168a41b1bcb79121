#include "engine/core/Decimal.h"

#include <charconv>
#include <cstdint>

namespace engine {
namespace {

/// 10 to the power of `exponent`, exactly, for the powers a 128-bit integer can hold.
__int128 PowerOfTen(int exponent)
{
    __int128 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

} // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text)
{
    const bool negative = text.starts_with('-');
    text.remove_prefix(negative);
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto isDigits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || !isDigits(whole) || !isDigits(fraction) || fraction.size() > kMostDecimals ||
        (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;

    const std::string digits = std::string(whole) + std::string(fraction);
    // Unsigned, since the smallest 64-bit number has more room below zero than above.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::uint64_t most = std::uint64_t{INT64_MAX} + (negative ? 1 : 0);
    if (error != std::errc{} || end != digits.data() + digits.size() || magnitude > most)
        return std::nullopt;
    const auto units = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    return Decimal(units, static_cast<int>(fraction.size()));
}

double Decimal::ToDouble() const
{
    // Through the text, so that 0.1 becomes the double nearest to a tenth and not a tenth of a rounded 1.
    const std::string text = ToString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::ToString() const
{
    const bool negative = mUnits < 0;
    // Through an unsigned magnitude, so that the smallest 64-bit number has a positive counterpart.
    std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(mUnits) : mUnits);
    if (std::ssize(digits) <= mScale)
        digits.insert(0, mScale + 1 - digits.size(), '0');
    if (mScale > 0)
        digits.insert(digits.size() - mScale, ".");
    return (negative ? "-" : "") + digits;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const
{
    const int scale = std::max(mScale, other.mScale);
    return __int128{mUnits} * PowerOfTen(scale - mScale) <=> __int128{other.mUnits} * PowerOfTen(scale - other.mScale);
}

} // namespace engine
