/*
 * Fills the placeholders of a pattern with arguments turned into text. FormatList walks the
 * pattern and hands what stands between braces to FillPlaceholder, which picks the argument, has
 * FormatArg::ToString apply the style, and pads the result. Numbers go through NumberText, which
 * reads the style as a letter code or a picture, and then mostly through Digits, where rounding is
 * done on decimal digits. Style and pattern errors do not throw here by design of the fallbacks: a
 * placeholder that cannot be filled is copied as it stands.
 */
#include "engine/core/Format.h"

#include "engine/core/Strings.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kMostDigits = 99;

/// A number as decimal digits, so that it is rounded as it reads and not as it is stored.
class Digits {
public:
    template <class Number>
    explicit Digits(Number number, int precision) : mNegative(number < Number{})
    {
        if constexpr (std::is_integral_v<Number>) {
            // The sign is cut from the text rather than by negating the number, which would
            // overflow for the smallest 64-bit integer.
            mDigits = std::to_string(number).substr(mNegative);
            mPoint = static_cast<int>(mDigits.size());
        } else {
            // With precision 7, 1234.5 reads "1.234500e+03": the digits are "1234500", and the
            // exponent, which starts at index precision + 2, gives mPoint = 3 + 1 = 4.
            const std::string text = fmt::format("{:.{}e}", std::abs(number), precision - 1);
            mDigits = text.substr(0, 1) + text.substr(2, precision - 1);
            mPoint = std::stoi(text.substr(precision + 2)) + 1;
        }
        // Rounds nothing, but drops trailing zeros: 1500 becomes "15" with mPoint still 4, and
        // zero becomes no digits at all.
        Keep(static_cast<int>(mDigits.size()));
    }

    // Rounds this object's own digits, so a later call sees the rounded number. 1234.5 with (1, 2,
    // 2, true) has the digits "12345" and mPoint 4, and gives "1,234.50".
    std::string Fixed(int wholeDigits, int minDecimals, int maxDecimals, bool grouped = false)
    {
        Keep(mPoint + maxDecimals);
        // Looked at after rounding, so that -0.001 with two decimals gives "0.00" and not "-0.00".
        std::string text = mNegative && !mDigits.empty() ? "-" : "";
        for (int place = std::max(mPoint, wholeDigits); place > 0; --place) {
            text += Digit(mPoint - place);
            if (grouped && place > 1 && place % 3 == 1)
                text += ',';
        }
        const int decimals = std::max(minDecimals, static_cast<int>(mDigits.size()) - mPoint);
        for (int place = 0; place < decimals; ++place)
            (text += place == 0 ? "." : "") += Digit(mPoint + place);
        return text;
    }

    std::string General(int precision)
    {
        // Rounding comes before the exponent is taken, because it can raise it: 9.96 to two digits
        // becomes 10.
        Keep(precision);
        const int exponent = mPoint - 1;
        if (exponent > -5 && exponent < precision)
            return Fixed(1, 0, kMostDigits);
        // Puts the mark after the first digit, as scientific notation has it: 1e20 at precision 15
        // prints "1E+20", and 0.00001 prints "1E-05".
        mPoint = 1;
        return fmt::format("{}E{:+03}", Fixed(1, 0, kMostDigits), exponent);
    }

private:
    // Places outside the stored digits read as zero, which supplies the leading and trailing zeros
    // that are not kept.
    char Digit(int index) const { return index >= 0 && index < std::ssize(mDigits) ? mDigits[index] : '0'; }

    /// Rounds to `count` significant digits and drops trailing zeros.
    void Keep(int count)
    {
        const bool up = Digit(count) >= '5';
        mDigits.resize(std::clamp(count, 0, static_cast<int>(mDigits.size())));
        // When rounding up, trailing nines would carry, so they go and the digit before them is
        // raised: "1996" kept to 3 turns "199" into "1" and then "2", which with mPoint 4 is 2000.
        mDigits.erase(mDigits.find_last_not_of(up ? '9' : '0') + 1);
        if (up && mDigits.empty()) {
            // All kept digits were nines, or none were kept: 9.96 to two digits becomes "1" with
            // mPoint 2, which is 10.
            mDigits = "1";
            ++mPoint;
        } else if (up) {
            ++mDigits.back();
        } else if (mDigits.empty()) {
            // Nothing is left of the number. A stale mPoint of -2, from 0.001, would make Fixed
            // print two decimals nobody asked for.
            mPoint = 0;
        }
    }

    std::string mDigits;
    int mPoint = 0; ///< How many digits stand before the decimal mark.
    bool mNegative;
};

std::string FillPicture(Digits number, std::string_view style)
{
    const auto first = style.find_first_of("0#.");
    if (first == std::string_view::npos)
        return std::string(style);
    // Text around the picture is copied unchanged. In "#,0.#" the zeros set the least digits, the
    // length after the mark the most decimals, and a comma turns on grouping: 1234.56 gives
    // "1,234.6".
    const auto end = style.find_last_of("0#.") + 1;
    const std::string_view picture = style.substr(first, end - first);
    const std::string_view whole = picture.substr(0, picture.find('.'));
    // Capped at the picture's end, as substr throws beyond it when there is no mark.
    const std::string_view fraction = picture.substr(std::min(whole.size() + 1, picture.size()));
    const auto zeros = [](std::string_view part) { return static_cast<int>(std::ranges::count(part, '0')); };
    const std::string digits =
        number.Fixed(zeros(whole), zeros(fraction), static_cast<int>(fraction.size()), Contains(whole, ","));
    return fmt::format("{}{}{}", style.substr(0, first), digits, style.substr(end));
}

template <class Number>
std::string NumberText(Number number, std::string_view style)
{
    // 20 digits hold any 64-bit integer, so General neither rounds one nor gives it an exponent by
    // default.
    constexpr int kPrecision = std::is_integral_v<Number> ? 20 : std::is_same_v<Number, float> ? 7 : 15;
    if constexpr (std::is_floating_point_v<Number>) {
        // Must come before Digits, which can only take apart a number with digits and an exponent.
        if (!std::isfinite(number))
            return std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity";
    }
    Digits decimal(number, kPrecision);
    if (style.empty())
        return decimal.General(kPrecision);

    const auto given = ParseNumber<int>(style.substr(1));
    const auto digits = [&](int usual) { return std::clamp(given.value_or(usual), 0, kMostDigits); };
    // A letter is a code only when alone or followed by a number; otherwise 0 leads to the
    // picture.
    switch (given || style.size() == 1 ? std::toupper(static_cast<unsigned char>(style[0])) : 0) {
    case 'D': return decimal.Fixed(std::max(digits(1), 1), 0, 0);
    case 'F': return decimal.Fixed(1, digits(2), digits(2));
    case 'N': return decimal.Fixed(1, digits(2), digits(2), true);
    case 'G': return decimal.General(digits(0) > 0 ? digits(0) : kPrecision);
    case 'X':
        if constexpr (std::is_integral_v<Number>)
            return fmt::format(fmt::runtime(style[0] == 'x' ? "{:0{}x}" : "{:0{}X}"), number, std::max(digits(1), 1));
        [[fallthrough]];
    default: return FillPicture(decimal, style);
    }
}

/// The text for what stands between the braces: index[,width][:style].
std::optional<std::string> FillPlaceholder(std::string_view inside, std::span<const FormatArg> args)
{
    // The colon is split off first, so that the comma in "{0:#,0}" belongs to the style and not to
    // a width.
    const auto [head, style] = SplitOnce(inside, ':');
    const auto [indexText, widthText] = SplitOnce(head, ',');
    const auto index = ParseNumber<std::size_t>(indexText);
    if (!index || *index >= args.size())
        return std::nullopt;

    const std::string text = args[*index].ToString(style);
    // A positive width aligns right and a negative one left: 7 in "{0,5:D2}" gives three spaces
    // and "07". Width counts bytes, not letters.
    const int width = std::clamp(ParseNumber<int>(widthText).value_or(0), -kMostDigits, kMostDigits);
    const std::string padding(std::max<std::ptrdiff_t>(0, std::abs(width) - std::ssize(text)), ' ');
    return width < 0 ? text + padding : padding + text;
}

} // namespace

std::string FormatArg::ToString(std::string_view style) const
{
    // Texts ignore the style. A Decimal with a style passes through a double, so it keeps 15
    // significant digits at most.
    return std::visit(
        [style]<class T>(const T& value) {
            if constexpr (std::is_same_v<T, std::string>)
                return value;
            else if constexpr (std::is_same_v<T, DateTime>)
                return style.empty() ? value.ToString() : value.ToString(style);
            else if constexpr (std::is_same_v<T, Decimal>)
                return style.empty() ? value.ToString() : NumberText(value.ToDouble(), style);
            else
                return NumberText(value, style);
        },
        mValue);
}

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args)
{
    std::string text;
    while (!pattern.empty()) {
        const bool escaped = pattern.starts_with("{{") || pattern.starts_with("}}");
        const auto close = !escaped && pattern[0] == '{' ? pattern.find('}') : std::string_view::npos;
        const auto filled =
            close == std::string_view::npos ? std::nullopt : FillPlaceholder(pattern.substr(1, close - 1), args);
        if (filled)
            text += *filled;
        else
            text += pattern[0];
        // An unfilled "{" advances by one character, so the rest of its placeholder is copied as
        // plain text. Filled-in text is not scanned again.
        pattern.remove_prefix(filled ? close + 1 : escaped ? 2 : 1);
    }
    return text;
}

} // namespace engine
