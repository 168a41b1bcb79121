#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A decimal number that keeps the number of decimals it was written with, as prices do: "1.50" stays "1.50", where a
/// double would forget the zero and could not hold 0.1 exactly.
class Decimal {
public:
    /// More decimals than a 64-bit count of units can carry beside a whole part.
    static constexpr int kMostDecimals = 18;

    /// `units` counted in steps of 10 to the power of minus `scale`: (150, 2) is 1.50.
    constexpr Decimal(std::int64_t units = 0, int scale = 0) : mUnits(units), mScale(ClampScale(scale)) {}
    // A double has already lost the decimals that were written, so it must be rounded on purpose.
    template <std::floating_point Number>
    Decimal(Number) = delete;

    /// Reads "[-]digits[.digits]" with at most 18 decimals, whose digits must fit in a 64-bit integer.
    static std::optional<Decimal> Parse(std::string_view text);

    constexpr std::int64_t Units() const { return mUnits; }
    constexpr int Scale() const { return mScale; }
    double ToDouble() const;
    float ToFloat() const { return static_cast<float>(ToDouble()); }

    /// Plain decimal notation with every decimal it carries and "." as the mark: "-0.050".
    std::string ToString() const;

    /// Compares values, as 1.5 == 1.50.
    bool operator==(const Decimal& other) const { return std::is_eq(*this <=> other); }
    std::strong_ordering operator<=>(const Decimal& other) const;

private:
    static constexpr int ClampScale(int scale) { return scale < 0 ? 0 : scale > kMostDecimals ? kMostDecimals : scale; }

    std::int64_t mUnits;
    int mScale;
};

} // namespace engine
