#include "engine/text/Font.h"

#include "engine/render/Sdl.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace engine::Font {
namespace {

constexpr std::array kFiles{
    "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
};

/// Measuring this large keeps whole-pixel advances exact enough for every size.
constexpr int kMeasuringSize = 500;
// The outline eats into the gaps that the typeface was drawn with.
constexpr float kExtraLetterGap = 0.01f;
constexpr float kExtraWordGap = 0.07f;

/// Which face draws a character, and how wide it is.
struct Source {
    TTF_Font* face;
    char32_t code;
    float advance;
};

/// The open font files.
class Faces {
public:
    Faces()
    {
        CheckSdl(TTF_Init() == 0, "Starting the font library");
        for (const char* file : kFiles) {
            SdlPtr<TTF_Font, TTF_CloseFont> face(TTF_OpenFont(file, kMeasuringSize));
            CheckSdl(face || !mFaces.empty(), std::string("Opening ") + file);
            if (face) {
                TTF_SetFontHinting(face.get(), TTF_HINTING_NONE);
                mFaces.push_back(std::move(face));
            }
        }
    }

    ~Faces()
    {
        mFaces.clear();
        TTF_Quit();
    }

    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    const Source& Find(char32_t code)
    {
        if (const auto known = mSources.find(code); known != mSources.end())
            return known->second;
        const auto face = std::ranges::find_if(mFaces, [&](auto& f) { return TTF_GlyphIsProvided32(f.get(), code); });
        const Source source = face != mFaces.end() ? Measure(face->get(), code) : Measure(mFaces[0].get(), '?');
        return mSources.emplace(code, source).first->second;
    }

private:
    static Source Measure(TTF_Font* face, char32_t code)
    {
        int advance = 0;
        TTF_SetFontOutline(face, 0);
        TTF_SetFontSize(face, kMeasuringSize);
        TTF_GlyphMetrics32(face, code, nullptr, nullptr, nullptr, nullptr, &advance);
        return {face, code, static_cast<float>(advance) / kMeasuringSize};
    }

    std::vector<SdlPtr<TTF_Font, TTF_CloseFont>> mFaces;
    std::unordered_map<char32_t, Source> mSources;
};

const Source& SourceOf(char32_t code)
{
    static Faces faces;
    return faces.Find(code);
}

/// Cuts the inked part out of a rendered line whose pen stood at the given pixel.
GlyphBitmap Trim(const SDL_Surface& surface, int penX, int penY)
{
    const auto alphaAt = [&](int x, int y) {
        const auto* row = static_cast<const std::uint32_t*>(surface.pixels) + std::ptrdiff_t{y} * surface.pitch / 4;
        return static_cast<std::uint8_t>(row[x] >> 24u);
    };
    int left = surface.w;
    int top = surface.h;
    int right = 0;
    int bottom = 0;
    for (int y = 0; y < surface.h; ++y)
        for (int x = 0; x < surface.w; ++x)
            if (alphaAt(x, y) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = y + 1;
            }
    if (right == 0)
        return {};

    GlyphBitmap bitmap{left - penX, penY - top, right - left, bottom - top, {}};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            bitmap.alpha.push_back(alphaAt(x, y));
    return bitmap;
}

} // namespace

float Advance(char32_t code)
{
    return SourceOf(code).advance + (code == ' ' ? kExtraWordGap : kExtraLetterGap);
}

GlyphBitmap Rasterize(char32_t code, int pixels, bool outline)
{
    const Source& source = SourceOf(code);
    int minX = 0;
    int maxY = 0;
    TTF_SetFontOutline(source.face, 0);
    TTF_SetFontSize(source.face, pixels);
    TTF_GlyphMetrics32(source.face, source.code, &minX, nullptr, nullptr, &maxY, nullptr);
    const int baseline = std::max(TTF_FontAscent(source.face), maxY);

    const int border = outline ? static_cast<int>(std::lround(kOutline * static_cast<float>(pixels))) : 0;
    TTF_SetFontOutline(source.face, border);
    const SurfacePtr line(TTF_RenderGlyph32_Blended(source.face, source.code, {255, 255, 255, 255}));
    return line ? Trim(*line, std::max(-minX, 0) + border, baseline + border) : GlyphBitmap{};
}

} // namespace engine::Font
