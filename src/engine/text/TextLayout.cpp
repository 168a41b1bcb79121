#include "engine/text/TextLayout.h"

#include "engine/text/Font.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Keeps a text from wrapping in a box that was sized to it, whatever rounding did on the way.
constexpr float kTolerance = 0.01f;
constexpr float kShrinkStep = 0.95f;

/// A run of characters, and its width in ems without the blanks at its end.
struct Line {
    std::size_t begin;
    std::size_t end;
    float width;
};

struct Lines {
    std::vector<Line> lines;
    /// In ems.
    Vec2 size{};
    bool splitsWord = false;
};

float AdvanceOf(const RichChar& c)
{
    if (c.sprite)
        return TextLayout::kSpriteSize;
    return c.code == '\n' ? 0 : Font::Advance(c.code);
}

/// French sets a space inside its quotation marks and before these marks, and the two never part.
bool HoldsToItsNeighbour(char32_t before, char32_t after)
{
    constexpr std::u32string_view kHeldAfter = U":;!?\u00BB";
    return before == U'\u00AB' || kHeldAfter.find(after) != std::u32string_view::npos;
}

/// Whether a line may end after character `i`: after a plain space, or a hyphen within a word. A price stays beside
/// its icon, and a minus sign beside its number.
bool BreaksAfter(const RichText& text, std::size_t begin, std::size_t i)
{
    if (i == begin || text.chars[i - 1].sprite)
        return false;
    const char32_t code = text.chars[i].code;
    const char32_t previous = text.chars[i - 1].code;
    if (code == '-')
        return previous != ' ';
    const char32_t next = i + 1 < text.chars.size() ? text.chars[i + 1].code : U'\n';
    return code == ' ' && !HoldsToItsNeighbour(previous, next);
}

/// The longest line from `begin` that fits; it ends after a blank or a hyphen if it can.
Line NextLine(const RichText& text, const std::vector<float>& advances, std::size_t begin, float room, bool& splitsWord)
{
    std::optional<Line> atBreak;
    float pen = 0;
    float inked = 0;
    for (std::size_t i = begin; i < advances.size(); ++i) {
        const char32_t code = text.chars[i].code;
        if (code == '\n')
            return {begin, i + 1, inked};
        pen += advances[i];
        if (!Font::IsSpace(code)) {
            if (pen > room && inked > 0) {
                splitsWord |= !atBreak;
                return atBreak.value_or(Line{begin, i, inked});
            }
            inked = pen;
        }
        if (BreaksAfter(text, begin, i))
            atBreak = Line{begin, i + 1, inked};
    }
    return {begin, advances.size(), inked};
}

Lines Break(const RichText& text, const std::vector<float>& advances, const TextBox& box, float fontSize)
{
    const float room = box.wrap ? (box.size.x + kTolerance) / fontSize : TextBox::kUnbounded;
    Lines result;
    for (std::size_t begin = 0; begin < advances.size(); begin = result.lines.back().end) {
        result.lines.push_back(NextLine(text, advances, begin, room, result.splitsWord));
        result.size.x = std::max(result.size.x, result.lines.back().width);
    }
    if (!result.lines.empty())
        result.size.y = Font::kLineHeight * (1 + box.lineSpacing * static_cast<float>(result.lines.size() - 1));
    return result;
}

bool Fits(const Lines& lines, const TextBox& box, float fontSize)
{
    // A single line needs no room for the gap between lines.
    const float height = lines.lines.size() == 1 ? 1 : lines.size.y;
    return !lines.splitsWord && lines.size.x * fontSize <= box.size.x + kTolerance &&
           height * fontSize <= box.size.y + kTolerance;
}

float Offset(float room, float used, float share)
{
    return ((std::isfinite(room) ? room : 0) - used) * share;
}

} // namespace

TextLayout TextLayout::Of(const RichText& text, const TextBox& box)
{
    std::vector<float> advances(text.chars.size());
    std::ranges::transform(text.chars, advances.begin(), AdvanceOf);

    const float smallest = std::max(box.minFontSize, 1.0f);
    float fontSize = std::max(box.fontSize, 1.0f);
    Lines lines = Break(text, advances, box, fontSize);
    while (fontSize > smallest && !Fits(lines, box, fontSize)) {
        fontSize = std::max(fontSize * kShrinkStep, smallest);
        lines = Break(text, advances, box, fontSize);
    }

    TextLayout layout{{}, fontSize, lines.size * fontSize, static_cast<int>(lines.lines.size())};
    layout.places.reserve(advances.size());
    // Capitals are centred in their line, so that labels look centred on their buttons.
    float y = -Offset(box.size.y, layout.size.y, box.align.y) - (Font::kLineHeight + Font::kCapHeight) / 2 * fontSize;
    for (const Line& line : lines.lines) {
        float x = Offset(box.size.x, line.width * fontSize, box.align.x);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            layout.places.push_back({{x, y}, advances[i] * fontSize});
            x += advances[i] * fontSize;
        }
        y -= Font::kLineHeight * box.lineSpacing * fontSize;
    }
    return layout;
}

} // namespace engine
