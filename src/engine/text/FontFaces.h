#pragma once

#include "engine/render/Sdl.h"
#include "engine/text/Font.h"

#include <SDL_ttf.h>

#include <unordered_map>
#include <vector>

namespace engine {

/// The typeface and its fallbacks, opened once for each thread that draws with them: a face may be used by one
/// thread at a time.
class FontFaces {
public:
    /// Throws if the typeface is not installed.
    FontFaces();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    /// In ems, without the gaps that the outline needs.
    float Advance(char32_t code);
    GlyphBitmap Rasterize(char32_t code, int pixels, bool outline);

private:
    /// Which face draws a character, and how wide it is.
    struct Source {
        TTF_Font* face;
        char32_t code;
        float advance;
    };

    const Source& Find(char32_t code);

    std::vector<SdlPtr<TTF_Font, TTF_CloseFont>> mFaces;
    std::unordered_map<char32_t, Source> mSources;
};

} // namespace engine
