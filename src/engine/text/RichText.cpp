/*
 * Turns text with inline tags into a list of characters, each with the color and link that are
 * open where it stands. Parse walks the decoded code points and offers what stands between angle
 * brackets to Parser::Apply, which changes the open state, adds a character or refuses. A refused
 * tag stays in the text as written. Colors nest as a stack, while only one link is open at a time.
 */
#include "engine/text/RichText.h"

#include <utf8cpp/utf8.h>

#include <charconv>
#include <cstdint>

namespace engine {
namespace {

// In code points, counting the closing bracket, so a tag's content has at most 63.
constexpr std::size_t kLongestTag = 64;

template <class T>
std::optional<T> ParseWhole(std::string_view digits, int base)
{
    T value{};
    const char* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, base);
    // Everything must be digits and fit the type: for a std::uint8_t in base 10, "255" passes,
    // while "256", "12a" and an empty text fail.
    return result.ec == std::errc() && result.ptr == end ? std::optional(value) : std::nullopt;
}

std::optional<Color> ParseHexColor(std::string_view text)
{
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    const auto value = ParseWhole<std::uint32_t>(text.substr(1), 16);
    if (!value)
        return std::nullopt;
    // Six digits get full alpha: #FF8000 becomes 0xFF8000FF, which is red 1, green about 0.5, blue
    // 0 and alpha 1.
    const std::uint32_t rgba = text.size() == 7 ? *value << 8u | 0xffu : *value;
    const auto channel = [&](unsigned shift) { return static_cast<float>(rgba >> shift & 0xffu) / 255; };
    return Color{channel(24), channel(16), channel(8), channel(0)};
}

/// Collects characters under the tags that are open.
class Parser {
public:
    RichText result;

    void Add(char32_t code, std::optional<int> sprite = std::nullopt)
    {
        result.chars.push_back({code, sprite, mColors.empty() ? std::nullopt : std::optional(mColors.back()), mLink});
    }

    /// Takes what stands between the angle brackets; false if that is no tag.
    bool Apply(std::string_view tag)
    {
        // Splits at the first equals sign, so a link's value may contain more of them.
        if (const auto equals = tag.find('='); equals != std::string_view::npos)
            return Open(tag.substr(0, equals), Unquote(tag.substr(equals + 1)));
        if (tag == "/color") {
            // A closing tag with nothing open is still swallowed as a tag.
            if (!mColors.empty())
                mColors.pop_back();
        } else if (tag == "/link") {
            mLink.reset();
        } else if (tag == "lt") {
            Add('<');
        } else {
            return false;
        }
        return true;
    }

private:
    static std::string_view Unquote(std::string_view value)
    {
        // The size check keeps a lone quotation mark from serving as both ends.
        const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
        return quoted ? value.substr(1, value.size() - 2) : value;
    }

    bool Open(std::string_view name, std::string_view value)
    {
        if (name == "color") {
            const auto color = ParseHexColor(value);
            if (color)
                mColors.push_back(*color);
            return color.has_value();
        }
        if (name == "sprite") {
            const auto index = ParseWhole<std::uint8_t>(value, 10);
            // A sprite takes one place among the characters, with code 0.
            if (index)
                Add(0, *index);
            return index.has_value();
        }
        if (name != "link")
            return false;
        // The index is taken before the value is appended, so the first link is 0. An open link is
        // replaced, not nested.
        mLink = static_cast<int>(result.links.size());
        result.links.emplace_back(value);
        return true;
    }

    std::vector<Color> mColors;
    std::optional<int> mLink;
};

} // namespace

RichText RichText::Parse(std::string_view text, bool withTags)
{
    const std::u32string decoded = DecodeUtf8(text);
    const std::u32string_view codes = decoded;
    Parser parser;
    parser.result.chars.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (withTags && codes[i] == '<') {
            const std::u32string_view rest = codes.substr(i + 1, kLongestTag);
            // Stopping at another opening bracket leaves a stray one as text: in "a < b <lt>" the
            // second still starts a tag.
            const std::size_t end = rest.find_first_of(U"<>");
            if (end != std::u32string_view::npos && rest[end] == '>' && parser.Apply(EncodeUtf8(rest.substr(0, end)))) {
                // Lands on the closing bracket, and the loop's own step passes it: for "<lt>" at
                // 0, end is 2 and i goes to 3, then 4.
                i += end + 1;
                continue;
            }
        }
        // Tabs become spaces and newlines stay; other codes below the space, such as carriage
        // returns, are dropped.
        if (codes[i] == '\t')
            parser.Add(' ');
        else if (codes[i] >= ' ' || codes[i] == '\n')
            parser.Add(codes[i]);
    }
    return std::move(parser.result);
}

std::string RichText::Escape(std::string_view words)
{
    std::string escaped;
    for (const char c : words) {
        // A closing bracket means nothing without an opening one, so only the latter is replaced:
        // "<b>" becomes "<lt>b>", which Parse reads back as "<b>".
        if (c == '<')
            escaped += "<lt>";
        else
            escaped += c;
    }
    return escaped;
}

std::u32string DecodeUtf8(std::string_view text)
{
    // Malformed bytes are replaced first, because utf8to32 throws on them.
    return utf8::utf8to32(utf8::replace_invalid(text));
}

std::string EncodeUtf8(std::u32string_view text)
{
    return utf8::utf32to8(text);
}

} // namespace engine
