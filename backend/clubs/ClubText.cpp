/*
 * Trims and checks text that players write, with one routine behind both the name and the message
 * rules, which differ only in their length limits.
 */
#include "backend/clubs/ClubText.h"

#include "engine/core/Strings.h"

#include <utf8cpp/utf8.h>

namespace backend::ClubText {
namespace {

constexpr char32_t kDelete = 0x7f;

std::optional<std::string> Checked(std::string_view text, std::size_t shortest, std::size_t longest)
{
    const std::string_view trimmed = engine::Trim(text);
    // This must come first, since utf8::next throws on a malformed sequence.
    if (!utf8::is_valid(trimmed.begin(), trimmed.end()))
        return std::nullopt;
    std::size_t characters = 0;
    // Lengths count code points, not bytes: "é" as U+00E9 takes two bytes but counts as one. Text
    // of spaces alone trims to nothing and fails the minimum.
    for (auto at = trimmed.begin(); at != trimmed.end(); ++characters) {
        const char32_t character = utf8::next(at, trimmed.end());
        // Line breaks and other controls would let one player's text push others' out of their rows.
        if (character < U' ' || (character >= kDelete && character < 0xa0) || character == 0x2028 ||
            character == 0x2029)
            return std::nullopt;
    }
    if (characters < shortest || characters > longest)
        return std::nullopt;
    return std::string(trimmed);
}

} // namespace

std::optional<std::string> ValidName(std::string_view name)
{
    return Checked(name, kShortestName, kLongestName);
}

std::optional<std::string> ValidMessage(std::string_view text)
{
    return Checked(text, 1, kLongestMessage);
}

} // namespace backend::ClubText
