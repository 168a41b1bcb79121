/*
 * Opens a list of font files, and measures and draws each character with the first face that holds
 * it. Find settles that choice once per character and caches it with the advance; Advance and
 * Rasterize both go through it. Size and outline are state of the face, which both kinds of work
 * share, so each use sets them before it measures or draws.
 */
#include "engine/text/FontFaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>

namespace engine {
namespace {

constexpr std::array kFiles{
    "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
};

/// Measuring this large keeps whole-pixel advances exact enough for every size.
constexpr int kMeasuringSize = 500;

/// Opening and closing faces change the font library's own state, which the threads share.
std::mutex gOpening;

std::uint8_t AlphaAt(const SDL_Surface& surface, int x, int y)
{
    // The pitch counts bytes and may include padding, so the offset is divided by four to step in
    // 32-bit pixels.
    const auto* row = static_cast<const std::uint32_t*>(surface.pixels) + std::ptrdiff_t{y} * surface.pitch / 4;
    return static_cast<std::uint8_t>(row[x] >> 24u);
}

/// Cuts the inked part out of a rendered line whose pen stood at the given pixel.
GlyphBitmap Trim(const SDL_Surface& surface, int penX, int penY)
{
    int left = surface.w;
    int top = surface.h;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < surface.h; ++y)
        for (int x = 0; x < surface.w; ++x)
            if (AlphaAt(surface, x, y) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = y + 1;
            }
    // Still zero only when no pixel has ink, as for a space.
    if (right == 0)
        return {};

    // With the pen at x 5 and y 40, and ink from x 3 up to 12 and from y 10, this gives left -2,
    // top 30 and width 9.
    GlyphBitmap bitmap{left - penX, penY - top, right - left, bottom - top, {}};
    bitmap.alpha.reserve(std::size_t(bitmap.width) * std::size_t(bitmap.height));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            bitmap.alpha.push_back(AlphaAt(surface, x, y));
    return bitmap;
}

} // namespace

FontFaces::FontFaces()
{
    const std::scoped_lock lock(gOpening);
    CheckSdl(TTF_Init() == 0, "Starting the font library");
    for (const char* file : kFiles) {
        SdlPtr<TTF_Font, TTF_CloseFont> face(TTF_OpenFont(file, kMeasuringSize));
        // Only the first file has to open; once a face is held, a fallback that fails to open is
        // skipped.
        CheckSdl(face || !mFaces.empty(), std::string("Opening ") + file);
        if (face) {
            TTF_SetFontHinting(face.get(), TTF_HINTING_NONE);
            mFaces.push_back(std::move(face));
        }
    }
}

FontFaces::~FontFaces()
{
    const std::scoped_lock lock(gOpening);
    // Members outlive the destructor's body, so the faces are closed by hand before the library
    // shuts down.
    mFaces.clear();
    TTF_Quit();
}

float FontFaces::Advance(char32_t code)
{
    return Find(code).advance;
}

const FontFaces::Source& FontFaces::Find(char32_t code)
{
    if (const auto known = mSources.find(code); known != mSources.end())
        return known->second;
    // The order of kFiles decides which face wins. A character that none provides is drawn as the
    // first face's question mark, and cached under its own code.
    const auto face = std::ranges::find_if(mFaces, [&](auto& f) { return TTF_GlyphIsProvided32(f.get(), code); });
    TTF_Font* drawing = face != mFaces.end() ? face->get() : mFaces[0].get();
    const char32_t drawn = face != mFaces.end() ? code : U'?';
    int advance = 0;
    // An earlier Rasterize may have left another size and outline on this face.
    TTF_SetFontOutline(drawing, 0);
    TTF_SetFontSize(drawing, kMeasuringSize);
    TTF_GlyphMetrics32(drawing, drawn, nullptr, nullptr, nullptr, nullptr, &advance);
    return mSources.emplace(code, Source{drawing, drawn, static_cast<float>(advance) / kMeasuringSize}).first->second;
}

GlyphBitmap FontFaces::Rasterize(char32_t code, int pixels, bool outline)
{
    const Source& source = Find(code);
    int minX = 0;
    int maxY = 0;
    TTF_SetFontOutline(source.face, 0);
    TTF_SetFontSize(source.face, pixels);
    TTF_GlyphMetrics32(source.face, source.code, &minX, nullptr, nullptr, &maxY, nullptr);
    // A glyph that rises above the face's ascent pushes the baseline down, so the larger of the
    // two counts.
    const int baseline = std::max(TTF_FontAscent(source.face), maxY);

    // At 48 pixels to the em, 5.04 rounds to a border of 5.
    const int border = outline ? static_cast<int>(std::lround(Font::kOutline * static_cast<float>(pixels))) : 0;
    TTF_SetFontOutline(source.face, border);
    const SurfacePtr line(TTF_RenderGlyph32_Blended(source.face, source.code, {255, 255, 255, 255}));
    // Ink left of the pen moves the pen right within the surface, and the border moves it both
    // ways: a minX of -2 with a border of 5 puts it at x 7. A failed rendering gives an empty
    // bitmap.
    return line ? Trim(*line, std::max(-minX, 0) + border, baseline + border) : GlyphBitmap{};
}

} // namespace engine
