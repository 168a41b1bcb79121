#include "engine/text/Font.h"

#include "engine/text/FontFaces.h"
#include "engine/text/GlyphsAhead.h"

namespace engine::Font {
namespace {

// The outline eats into the gaps that the typeface was drawn with.
constexpr float kExtraLetterGap = 0.01f;
constexpr float kExtraWordGap = 0.07f;

/// Never closed, as the worker that makes glyphs ahead may be opening its own faces while the process ends.
FontFaces& Faces()
{
    static FontFaces* const faces = new FontFaces;
    return *faces;
}

} // namespace

float Advance(char32_t code)
{
    return Faces().Advance(code) + (IsSpace(code) ? kExtraWordGap : kExtraLetterGap);
}

GlyphBitmap Rasterize(char32_t code, int pixels, bool outline)
{
    FontFaces& faces = Faces();
    if (std::optional<GlyphBitmap> made = GlyphsAhead::Get().Take(code, pixels, outline))
        return std::move(*made);
    MakeAhead(pixels, outline);
    return faces.Rasterize(code, pixels, outline);
}

void MakeAhead(int pixels, bool outline)
{
    // The worker opens faces of its own, which it may do only once these are open.
    Faces();
    GlyphsAhead::Get().Prepare(pixels, outline);
}

} // namespace engine::Font
