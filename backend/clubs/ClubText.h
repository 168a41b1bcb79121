#pragma once

#include <optional>
#include <string>
#include <string_view>

/// What players may write for others to read: club names, messages of the day and chat lines.
namespace backend::ClubText {

inline constexpr std::size_t kShortestName = 3;
inline constexpr std::size_t kLongestName = 20;
inline constexpr std::size_t kLongestMessage = 200;

/// The trimmed name, when it is valid UTF-8 of 3 to 20 characters with no control characters.
std::optional<std::string> ValidName(std::string_view name);
/// The trimmed text, when it is valid UTF-8 of 1 to 200 characters with no control characters.
std::optional<std::string> ValidMessage(std::string_view text);

} // namespace backend::ClubText
