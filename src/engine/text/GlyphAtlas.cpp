/*
 * Places glyph bitmaps on shelves of one texture and queues their pixels for upload. Find answers
 * from its cache, or has Add fetch the bitmap, reserve room on a shelf and queue it, until
 * TakeUploads hands the queue over. A glyph without room sets the overflow flag, which stays until
 * Clear empties the layout and renews the stamp.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <utility>

namespace engine {
namespace {

// A few sizes serve all texts, also while they grow and shrink; each gives the outline a whole number of pixels.
constexpr std::array kRasterSizes{29, 38, 48, 67, 95, 133};
/// The sizes that the texts of a screen as large as the game's are drawn at, all but its titles at the first three.
constexpr std::array kCommonSizes{38, 48, 29, 67};
constexpr int kShelfStep = 8;
constexpr std::uint32_t kClearWhite = 0x00ffffff;

std::atomic<std::uint64_t> gStamps = 0;

} // namespace

GlyphAtlas::Unique::Unique() : value(++gStamps) {}

// Draws a new number instead of copying. Clear relies on this to renew the stamp; its temporary
// uses up a number too, so stamps may skip values.
GlyphAtlas::Unique& GlyphAtlas::Unique::operator=(const Unique&)
{
    value = ++gStamps;
    return *this;
}

GlyphAtlas::GlyphAtlas()
{
    for (const int size : kCommonSizes)
        for (const bool outline : {true, false})
            Font::MakeAhead(size, outline);
}

int GlyphAtlas::RasterSize(float pixels)
{
    // Needs the sizes in ascending order: 40 pixels give 48, and anything above 133 gives 133.
    const auto* size = std::ranges::find_if(kRasterSizes, [&](int s) { return static_cast<float>(s) >= pixels; });
    return size != kRasterSizes.end() ? *size : kRasterSizes.back();
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(char32_t code, int rasterSize, bool outline)
{
    // Bit 0 holds the outline and bits 1 to 8 the size, so a raster size must stay below 256 to
    // keep clear of the code.
    const std::uint32_t key = code << 9u | static_cast<std::uint32_t>(rasterSize) << 1u | (outline ? 1u : 0u);
    if (const auto known = mGlyphs.find(key); known != mGlyphs.end())
        return known->second;
    return mGlyphs.emplace(key, Add(key, code, rasterSize, outline)).first->second;
}

void GlyphAtlas::Clear()
{
    // Depends on the overflow flag, so it must come before the reset below.
    if (CanGrow())
        mHeight *= 2;
    else
        mKept.clear();
    mGlyphs.clear();
    mShelves.clear();
    mUploads.clear();
    mOverflowed = false;
    mStamp = {};
}

std::vector<GlyphAtlas::Upload> GlyphAtlas::TakeUploads()
{
    mKept.merge(mMade);
    mMade.clear();
    return std::exchange(mUploads, {});
}

const GlyphBitmap& GlyphAtlas::Bitmap(std::uint32_t key, char32_t code, int rasterSize, bool outline)
{
    if (const auto kept = mKept.find(key); kept != mKept.end())
        return kept->second;
    const auto [made, isNew] = mMade.try_emplace(key);
    if (isNew)
        made->second = Font::Rasterize(code, rasterSize, outline);
    return made->second;
}

GlyphAtlas::Glyph GlyphAtlas::Add(std::uint32_t key, char32_t code, int rasterSize, bool outline)
{
    const GlyphBitmap& bitmap = Bitmap(key, code, rasterSize, outline);
    // A blank such as a space takes no room and does not count as an overflow.
    if (bitmap.alpha.empty())
        return {};

    // Of the two clear pixels around a glyph one is drawn, for a smooth edge, and one keeps the neighbours out.
    const int width = bitmap.width + 4;
    const int height = bitmap.height + 4;
    Shelf* shelf = ShelfFor(width, height);
    if (!shelf) {
        mOverflowed = true;
        return {};
    }
    // Clear pixels are white as well, so that smooth sampling at the edges mixes alpha alone.
    Upload upload{shelf->used, shelf->y, width, height, std::vector(std::size_t(width) * height, kClearWhite)};
    shelf->used += width;
    for (int y = 0; y < bitmap.height; ++y) {
        const auto row = std::span(bitmap.alpha).subspan(std::size_t(y) * bitmap.width, bitmap.width);
        std::ranges::transform(row, upload.argb.begin() + (y + 2) * width + 2,
                               [](std::uint8_t alpha) { return kClearWhite | std::uint32_t{alpha} << 24u; });
    }

    // A bitmap of 20 by 30 reserves 24 by 34 and is drawn as 22 by 32, starting one pixel inside
    // the reserved part.
    const auto scaled = [&](int x, int y, Vec2 unit) {
        const Vec4 r = Vec4(x, y, width - 2, height - 2) / Vec4(unit, unit);
        return Rect{r.x, r.y, r.z, r.w};
    };
    // The area's y is its lower edge, as y is up there. The uv divides by the current height, so
    // places found before the texture grows do not hold afterwards.
    const Glyph glyph{scaled(bitmap.left - 1, bitmap.top - bitmap.height - 1, Vec2(static_cast<float>(rasterSize))),
                      scaled(upload.x + 1, upload.y + 1, Vec2(kSide, mHeight))};
    mUploads.push_back(std::move(upload));
    return glyph;
}

GlyphAtlas::Shelf* GlyphAtlas::ShelfFor(int width, int height)
{
    // Rounds up to a multiple of 8, so 34 becomes 40 and glyphs of nearly equal height share a
    // shelf.
    const int rounded = (height + kShelfStep - 1) / kShelfStep * kShelfStep;
    for (Shelf& shelf : mShelves)
        if (shelf.height == rounded && shelf.used + width <= kSide)
            return &shelf;
    const int y = mShelves.empty() ? 0 : mShelves.back().y + mShelves.back().height;
    if (y + rounded > mHeight || width > kSide)
        return nullptr;
    // The pointer holds only until the next shelf is added, which may move them all.
    return &mShelves.emplace_back(Shelf{y, rounded});
}

} // namespace engine
