#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A character, or an inline sprite in its place, with what the tags around it say.
struct RichChar {
    char32_t code = 0;
    std::optional<int> sprite;
    std::optional<Color> color;
    /// An index into the text's link ids.
    std::optional<int> link;
};

/// A text with its tags worked out.
struct RichText {
    std::vector<RichChar> chars;
    std::vector<std::string> links;

    /// Takes any bytes: bad UTF-8 becomes U+FFFD, and what is not a well-formed known tag stays as characters.
    static RichText Parse(std::string_view text, bool withTags = true);
    /// The text that parses to exactly these words.
    static std::string Escape(std::string_view words);
};

/// Bad sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

} // namespace engine
