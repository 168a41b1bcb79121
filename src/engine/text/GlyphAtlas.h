#pragma once

#include "engine/core/Math.h"
#include "engine/text/Font.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

/// Packs the glyphs that are in use into one texture, which the window fills from the uploads that gather here. The
/// texture is as tall as the glyphs need, since most screens fill a small part of the largest one.
class GlyphAtlas {
public:
    static constexpr int kSide = 2048;
    static constexpr int kLeastHeight = 256;

    struct Glyph {
        /// In ems from the pen; empty for a blank.
        Rect area{};
        /// The part of the texture, from 0 to 1, with y downwards.
        Rect uv{};
    };

    /// White pixels with the glyph's coverage as their alpha.
    struct Upload {
        int x;
        int y;
        int width;
        int height;
        std::vector<std::uint32_t> argb;
    };

    /// Has the glyphs of the sizes that most texts of a screen are drawn at made ahead.
    GlyphAtlas();

    /// The size at which to keep glyphs that are to be sampled at this many pixels to the em.
    static int RasterSize(float pixels);

    /// A glyph that finds no room is blank until the atlas has been cleared. Where the texture can grow, the next clear
    /// makes it twice as tall.
    const Glyph& Find(char32_t code, int rasterSize, bool outline);
    bool Overflowed() const { return mOverflowed; }
    /// Whether a clear would make the texture taller.
    bool CanGrow() const { return mOverflowed && mHeight < kSide; }
    void Clear();
    /// The texture's height; it is kSide wide.
    int Height() const { return mHeight; }
    /// Tells this atlas since its last clear apart from every other, and from itself before: while it stays, every
    /// glyph found keeps its place.
    std::uint64_t Stamp() const { return mStamp.value; }
    std::vector<Upload> TakeUploads();

private:
    /// A value that no atlas has had before, taken anew by a copy, which places glyphs of its own from then on.
    struct Unique {
        Unique();
        Unique(const Unique&) : Unique() {}
        Unique& operator=(const Unique&);
        std::uint64_t value;
    };

    /// A strip that is filled from the left with glyphs of about one height.
    struct Shelf {
        int y;
        int height;
        int used = 0;
    };

    Glyph Add(std::uint32_t key, char32_t code, int rasterSize, bool outline);
    const GlyphBitmap& Bitmap(std::uint32_t key, char32_t code, int rasterSize, bool outline);
    Shelf* ShelfFor(int width, int height);

    std::unordered_map<std::uint32_t, Glyph> mGlyphs;
    /// The coverage of the glyphs made since the uploads were last taken, and of those in the texture before them. A
    /// clear that makes the texture taller keeps both, any other clear the first, so that painting again after an
    /// overflow places glyphs without making them anew. They take a quarter of the texture's bytes at most.
    std::unordered_map<std::uint32_t, GlyphBitmap> mMade;
    std::unordered_map<std::uint32_t, GlyphBitmap> mKept;
    std::vector<Shelf> mShelves;
    std::vector<Upload> mUploads;
    bool mOverflowed = false;
    int mHeight = kLeastHeight;
    Unique mStamp;
};

} // namespace engine
