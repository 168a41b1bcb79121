#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The coverage of a glyph, and the offset of its top left corner from the pen (y is up).
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

/// The one typeface of the game, with fallbacks for the characters that it lacks. Lengths are in ems.
namespace Font {

inline constexpr float kCapHeight = 0.73f;
inline constexpr float kLineHeight = 1.2f;
inline constexpr float kOutline = 0.105f;

/// A space between words: the plain one, and the no-break spaces that hold their neighbours on one line.
inline constexpr bool IsSpace(char32_t code)
{
    return code == U' ' || code == U'\u00A0' || code == U'\u202F';
}

/// Throws if the typeface is not installed.
float Advance(char32_t code);
/// The glyph, or the outline around it, at a size in pixels to the em.
GlyphBitmap Rasterize(char32_t code, int pixels, bool outline);
/// Has the glyphs of the commonest characters made ahead on a worker, at a size in pixels to the em, for Rasterize to
/// find made. A size that is drawn without being asked for is made ahead from its first glyph on.
void MakeAhead(int pixels, bool outline);

} // namespace Font
} // namespace engine
