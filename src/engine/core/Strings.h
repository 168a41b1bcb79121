#pragma once

#include <charconv>
#include <compare>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Case is that of ASCII letters only.
std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

inline bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}
std::string_view Trim(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Every piece, also the empty ones.
std::vector<std::string> Split(std::string_view text, char separator);
/// The pieces between runs of white space.
std::vector<std::string> SplitWords(std::string_view text);
/// What stands before and after the first separator; without one, the text and nothing.
std::pair<std::string_view, std::string_view> SplitOnce(std::string_view text, char separator);
std::string Join(std::span<const std::string> pieces, std::string_view separator);

/// Orders runs of digits by their value, so that "2" comes before "10".
bool NaturalLess(std::string_view a, std::string_view b);

/// A fixed order of texts, the same whatever the player's language: first by letters, with accents and case set aside
/// ("Éa" before "eb"), then by accents, then by case (small before capital), last by bytes, so that only equal texts
/// compare equal. Spaces come before other marks, marks before digits, digits before Latin letters, and those before
/// the other scripts.
std::strong_ordering CompareText(std::string_view a, std::string_view b);
inline bool TextLess(std::string_view a, std::string_view b)
{
    return std::is_lt(CompareText(a, b));
}

/// The number that the whole text spells, apart from white space around it.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    text = Trim(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    Number number{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace engine
