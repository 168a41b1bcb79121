#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

/// The values whose names are known. Specialise it for an enumeration that reaches further.
template <class E>
struct EnumRange {
    static constexpr int kMin = std::is_signed_v<std::underlying_type_t<E>> ? -1 : 0;
    static constexpr int kMax = 64;
};

namespace detail {

// The compiler spells a member as "[V = Type::Member]" and any other value as a number or a cast.
template <auto V>
constexpr std::string_view MemberName()
{
    std::string_view name = __PRETTY_FUNCTION__;
    name = name.substr(name.rfind("V = ") + 4);
    name = name.substr(0, name.find_first_of(";]"));
    name = name.substr(name.find_last_of(":)") + 1);
    return name[0] == '-' || (name[0] >= '0' && name[0] <= '9') ? std::string_view() : name;
}

template <class E, int... I>
constexpr auto MemberNames(std::integer_sequence<int, I...>)
{
    return std::array{MemberName<static_cast<E>(EnumRange<E>::kMin + I)>()...};
}

template <class E>
inline constexpr auto
    kMemberNames = MemberNames<E>(std::make_integer_sequence<int, EnumRange<E>::kMax - EnumRange<E>::kMin + 1>());

} // namespace detail

/// The member's name; empty for a value that has none.
template <class E>
constexpr std::string_view EnumName(E value)
{
    const auto number = static_cast<long long>(value);
    if (number < EnumRange<E>::kMin || number > EnumRange<E>::kMax)
        return {};
    return detail::kMemberNames<E>[number - EnumRange<E>::kMin];
}

/// The member of exactly this name.
template <class E>
constexpr std::optional<E> ParseEnum(std::string_view name)
{
    for (int number = EnumRange<E>::kMin; number <= EnumRange<E>::kMax && !name.empty(); ++number) {
        if (EnumName(static_cast<E>(number)) == name)
            return static_cast<E>(number);
    }
    return std::nullopt;
}

template <class E>
constexpr std::underlying_type_t<E> ToUnderlying(E value)
{
    return static_cast<std::underlying_type_t<E>>(value);
}

template <class E>
constexpr bool HasFlag(E set, E flag)
{
    return (ToUnderlying(set) & ToUnderlying(flag)) != 0;
}

} // namespace engine
