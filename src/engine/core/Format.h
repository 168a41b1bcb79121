#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Decimal.h"
#include "engine/core/Enum.h"

#include <concepts>
#include <span>
#include <string>
#include <variant>

namespace engine {

/// One argument of Format. Enumerations print their member's name, and an absent optional prints nothing.
class FormatArg {
public:
    FormatArg(std::string text) : mValue(std::move(text)) {}
    FormatArg(std::string_view text) : mValue(std::string(text)) {}
    FormatArg(const char* text) : mValue(std::string(text)) {}
    FormatArg(char letter) : mValue(std::string(1, letter)) {}
    FormatArg(float number) : mValue(number) {}
    FormatArg(double number) : mValue(number) {}
    FormatArg(DateTime time) : mValue(time) {}
    FormatArg(TimeSpan span) : mValue(span.ToString()) {}
    /// Without a style, with all the decimals it carries.
    FormatArg(Decimal number) : mValue(number) {}

    template <std::integral Int>
    FormatArg(Int number)
    {
        if constexpr (std::same_as<Int, bool>)
            mValue = std::string(number ? "True" : "False");
        else if constexpr (std::is_signed_v<Int>)
            mValue = std::int64_t{number};
        else
            mValue = std::uint64_t{number};
    }

    template <class E>
    requires std::is_enum_v<E> FormatArg(E value)
        : FormatArg(EnumName(value).empty() ? FormatArg(ToUnderlying(value)) : FormatArg(EnumName(value)))
    {
    }

    template <class T>
    FormatArg(const std::optional<T>& value) : FormatArg(value ? FormatArg(*value) : FormatArg(""))
    {
    }

    /// `style` is what follows the colon of a placeholder: a picture such as "0.00", "00" or "#,0.#"; one of the
    /// letters D, F, G, N and X with a number of digits; or, for a date, its pattern.
    std::string ToString(std::string_view style = {}) const;

private:
    std::variant<std::string, std::int64_t, std::uint64_t, float, double, DateTime, Decimal> mValue;
};

/// Fills "{0}", "{1:0.00}", "{0,5:D2}" and the like; "{{" and "}}" are braces. Halves round away from zero, doubles
/// have 15 significant digits and floats 7. Surplus arguments are ignored, and a placeholder without one stays as it
/// is.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(pattern, list);
}

} // namespace engine
