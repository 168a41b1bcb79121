/*
 * Follows a text from its source to the pixels of its glyphs: tags and UTF-8 are parsed into
 * characters, the characters are laid out in lines, and glyphs are drawn and packed into an atlas.
 * Parsing and wrapping are compared as strings, with Wrapped adding line breaks to the notation
 * that Describe writes. The wrapping tests measure their room with Font::Advance instead of fixed
 * widths. The atlas tests keep to one order: find glyphs, look for an overflow, clear, find them
 * again and take the uploads.
 */
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace engine {
namespace {

/// The characters, with "{N}" for a sprite, "[RRGGBBAA]" where the colour changes and "_" after each linked one.
std::string Describe(const RichText& text)
{
    std::string description;
    std::optional<Color> color;
    for (const RichChar& c : text.chars) {
        // The exchange stores the new colour and hands back the one before it, so a bracket
        // appears only where neighbours differ. Going back to no colour writes an empty pair, as
        // in "a[FF0000FF]b[]c".
        if (std::exchange(color, c.color) != c.color)
            description += "[" + (color ? color->ToHex() : "") + "]";
        description += c.sprite ? "{" + std::to_string(*c.sprite) + "}" : EncodeUtf8({&c.code, 1});
        description += c.link ? "_" : "";
    }
    return description;
}

/// The text with "|" where a new line starts.
std::string Wrapped(const RichText& text, const TextLayout& layout)
{
    std::string wrapped;
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
        wrapped += i > 0 && layout.places[i].pen.y != layout.places[i - 1].pen.y ? "|" : "";
        // Each character is described alone, so a coloured one would repeat its bracket; the
        // wrapped cases use no colours.
        wrapped += Describe({{text.chars[i]}});
    }
    return wrapped;
}

TEST(RichTextTest, TagsApplyAndBadOnesStayAsCharacters)
{
    // Closing a colour brings back the one around it, and a surplus closing tag vanishes. A tag
    // with a bad value, such as a sprite number below zero or too large for an int, stays as
    // typed. In the last case the stray byte turns into U+FFFD, the carriage return is dropped and
    // the tab becomes a space.
    const std::pair<std::string, std::string> cases[] = {
        {"a<color=#FF0000>b</color>c", "a[FF0000FF]b[]c"},
        {"<color=#00ff0080>unclosed", "[00FF0080]unclosed"},
        {"<color=#FF0000>a<color=#0000FF>b</color>c</color></color>d", "[FF0000FF]a[0000FFFF]b[FF0000FF]c[]d"},
        {"<sprite=4> 12", "{4} 12"},
        {"a<link=\"0\">b</link>c", "ab_c"},
        {"1 < 2 <<sprite=3>>", "1 < 2 <{3}>"},
        {"<color=#12>a<color=#GG0000><b><>", "<color=#12>a<color=#GG0000><b><>"},
        {"<sprite=-1><sprite=99999999999><sprite=", "<sprite=-1><sprite=99999999999><sprite="},
        {"é\xff\r\n\t", "é\uFFFD\n "},
    };
    for (const auto& [text, description] : cases)
        EXPECT_EQ(Describe(RichText::Parse(text)), description);
}

TEST(RichTextTest, OtherPlayersWordsAreDrawnAsTheyStand)
{
    // The words hold an lt tag as well, which must also come out as typed after escaping.
    const std::string words = "<color=#FF0000><lt></color><sprite=3>";
    EXPECT_EQ(Describe(RichText::Parse(RichText::Escape(words))), words);
    EXPECT_EQ(Describe(RichText::Parse(words, false)), words);
}

TEST(TextLayoutTest, LinesBreakBetweenWordsWhereTheyCan)
{
    // A space or hyphen stays on the line that it ends, and spaces may run past the edge without
    // starting a new line. A word too long for any line is split where the room ends: twelve
    // letters give five, five and two. A newline belongs to the line it closes, so an empty line
    // holds just that.
    const std::pair<std::string, std::string> cases[] = {
        {"nn nn", "nn nn"},
        {"nnn nnn nnnnn", "nnn |nnn |nnnnn"},
        {"nnnnn     n", "nnnnn     |n"},
        {"nnn-nnn", "nnn-|nnn"},
        {"nnnnnnnnnnnn", "nnnnn|nnnnn|nn"},
        {"n\n\nn", "n\n|\n|n"},
        {"nn <sprite=3> nn", "nn |{3} nn"},
    };
    for (const auto& [source, wrapped] : cases) {
        const RichText text = RichText::Parse(source);
        // Room for five letters and a half at size 26; the box names no size of its own, so the
        // cases rely on that being its default.
        const TextBox box{{Font::Advance('n') * 26 * 5.5f, TextBox::kUnbounded}};
        EXPECT_EQ(Wrapped(text, TextLayout::Of(text, box)), wrapped);
    }
}

TEST(TextLayoutTest, NoBreakSpacesAndTheSpacesOfFrenchMarksHoldTheirNeighboursOnOneLine)
{
    // Room for "nnn nnn" and half a letter more.
    const float room = (Font::Advance('n') * 6.5f + Font::Advance(' ')) * 26;
    // Two words fit, as the last case shows, but a mark after them does not. The mark then takes
    // its word along to the next line, even across a plain space, and an opening mark holds on to
    // the word after it.
    const std::pair<std::string, std::string> cases[] = {
        {"nnn nnn :", "nnn |nnn :"},           {"nnn nnn ?", "nnn |nnn ?"},
        {"nnn nnn \u00BB", "nnn |nnn \u00BB"}, {"nnn \u00AB nnn", "nnn |\u00AB nnn"},
        {"nnn nnn\u00A0n", "nnn |nnn\u00A0n"}, {"nnn nnn\u202Fn", "nnn |nnn\u202Fn"},
        {"nnn nnn nnn", "nnn nnn |nnn"},
    };
    for (const auto& [source, wrapped] : cases) {
        const RichText text = RichText::Parse(source);
        EXPECT_EQ(Wrapped(text, TextLayout::Of(text, {{room, TextBox::kUnbounded}})), wrapped) << source;
    }
    EXPECT_EQ(Font::Advance(U'\u00A0'), Font::Advance(' ')) << "a no-break space is as wide as a plain one";
}

TEST(TextLayoutTest, TextShrinksToFitButNotBelowItsLeastSize)
{
    const RichText text = RichText::Parse("Championship");
    // The numbers are the room, the wanted font size and the least one.
    const auto in = [&](float width) { return TextLayout::Of(text, {{width, 200}, 40, 16}); };
    EXPECT_EQ(in(400).fontSize, 40);
    EXPECT_EQ(in(150).lineCount, 1) << "shrinking comes before splitting a word";
    // Between 142 and 150, so the text shrinks no further than the room of 150 calls for.
    EXPECT_NEAR(in(150).size.x, 146, 4);
    EXPECT_EQ(in(30).fontSize, 16);
}

TEST(FontTest, FallbackFontsDrawWhatTheTypefaceLacks)
{
    EXPECT_NE(Font::Rasterize(U'Ж', 48, false).alpha, Font::Rasterize(U'?', 48, false).alpha);
    // This is a private-use code point, which stands for one that no font has; it is drawn as a
    // question mark.
    EXPECT_EQ(Font::Rasterize(0x10fffd, 48, false).alpha, Font::Rasterize(U'?', 48, false).alpha);
}

TEST(GlyphAtlasTest, GrowsAsTallAsItsGlyphsNeedUpToTheLargestTexture)
{
    constexpr int kLargest = 133;
    GlyphAtlas atlas;
    EXPECT_EQ(atlas.Height(), GlyphAtlas::kLeastHeight);
    int height = GlyphAtlas::kLeastHeight;
    char32_t code = U'!';
    // Letters with and without their outline, until the largest texture is full too.
    for (;; ++code) {
        // Ends the test if the atlas never reports an overflow, as the loop has no other bound.
        ASSERT_LT(code, U'\u0250') << "the glyphs fit into " << height << " rows";
        atlas.Find(code, kLargest, code % 2 == 0);
        if (!atlas.Overflowed())
            continue;
        if (!atlas.CanGrow())
            break;
        // Clearing after an overflow both empties the atlas and doubles its height, so the glyph
        // that did not fit has to be found again.
        atlas.Clear();
        height *= 2;
        ASSERT_EQ(atlas.Height(), height);
        // A glyph's place is in fractions of the texture that holds it now.
        const GlyphAtlas::Glyph& glyph = atlas.Find(code, kLargest, false);
        const std::vector<GlyphAtlas::Upload> uploads = atlas.TakeUploads();
        // Uploads still waiting from before the clearing are gone; only the glyph just found is
        // left.
        ASSERT_EQ(uploads.size(), 1u);
        // The glyph's area lies one texel inside its upload on each side, hence one more at the
        // top and two less in height.
        EXPECT_FLOAT_EQ(glyph.uv.y * static_cast<float>(height), static_cast<float>(uploads[0].y + 1));
        EXPECT_FLOAT_EQ(glyph.uv.height * static_cast<float>(height), static_cast<float>(uploads[0].height - 2));
    }
    EXPECT_EQ(height, GlyphAtlas::kSide);
    // At its largest the atlas is emptied without growing, and has room for new glyphs again.
    atlas.Clear();
    EXPECT_EQ(atlas.Height(), GlyphAtlas::kSide);
    EXPECT_NE(atlas.Find(code, kLargest, false).uv, Rect{});
}

TEST(GlyphAtlasTest, ATextureMadeTallerHoldsTheGlyphsItHadAsTheyAreDrawn)
{
    constexpr int kLargest = 133;
    constexpr std::size_t kEarlier = 6;
    std::vector<std::pair<char32_t, bool>> glyphs;
    GlyphAtlas atlas;
    // The first few glyphs were sent to the texture in an earlier frame; the others fill it in this one.
    for (char32_t code = U'A'; !atlas.Overflowed(); ++code)
        for (const bool outline : {false, true}) {
            // Both outlines are added even if the first overflows, so the list also holds glyphs
            // that found no place.
            atlas.Find(code, kLargest, outline);
            glyphs.emplace_back(code, outline);
            // Taking the uploads counts as sending them: A, B and C, each with and without
            // outline.
            if (glyphs.size() == kEarlier)
                std::ignore = atlas.TakeUploads();
        }
    ASSERT_GT(glyphs.size(), kEarlier);
    atlas.Clear();
    for (const auto& [code, outline] : glyphs)
        atlas.Find(code, kLargest, outline);
    ASSERT_FALSE(atlas.Overflowed());

    const std::vector<GlyphAtlas::Upload> uploads = atlas.TakeUploads();
    // The six sent earlier must be uploaded again too, since the taller texture starts out without
    // them. Uploads come in the order in which the glyphs were found.
    ASSERT_EQ(uploads.size(), glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphBitmap drawn = Font::Rasterize(glyphs[i].first, kLargest, glyphs[i].second);
        const GlyphAtlas::Upload& upload = uploads[i];
        ASSERT_EQ(std::pair(upload.width, upload.height), std::pair(drawn.width + 4, drawn.height + 4))
            << "glyph " << i;
        std::vector<std::uint8_t> alpha;
        // Skips the border of two texels on each side and reads alpha from the top byte. A glyph
        // of 10 by 12 is uploaded as 14 by 16, and its own texels start at 2, 2.
        for (int y = 2; y < upload.height - 2; ++y)
            for (int x = 2; x < upload.width - 2; ++x)
                alpha.push_back(static_cast<std::uint8_t>(upload.argb[y * upload.width + x] >> 24u));
        EXPECT_EQ(alpha, drawn.alpha) << "glyph " << i;
    }
}

} // namespace
} // namespace engine
