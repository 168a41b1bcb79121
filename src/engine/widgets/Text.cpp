#include "engine/widgets/Text.h"

#include "engine/render/Painter.h"
#include "engine/scene/Fields.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

#include <array>
#include <bit>

namespace engine {
namespace {

constexpr Color kInk = Color::FromBytes(0x24, 0x1a, 0x3a);
/// Lists the sprites of the tag <sprite=N>, each as its number and its path.
constexpr std::string_view kInlineSprites = "Kit/InlineSprites";

std::function<std::optional<std::string>(const std::string&)> gLocalizer;
/// How many layouts have been made, which tells each apart from all others.
std::uint64_t gLayouts = 0;

/// Null for a number that is not listed.
SpritePtr InlineSprite(int number)
{
    const auto list = Resources::TryLoad<TextAsset>(kInlineSprites);
    const auto words = SplitWords(list ? list->bytes : "");
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        if (ParseNumber<int>(words[i]) == number)
            return Resources::Load<Sprite>(words[i + 1]);
    }
    return nullptr;
}

Painter::Corners Shaded(Color color, const std::optional<TextGradient>& gradient)
{
    // Without a gradient every corner is the colour itself, as it would be times white.
    if (!gradient)
        return {color, color, color, color};
    const TextGradient& g = *gradient;
    return {color * g.bottomLeft, color * g.bottomRight, color * g.topRight, color * g.topLeft};
}

} // namespace

REGISTER_COMPONENT(Text, RectTransform);

/// What has been worked out from the text.
struct Text::Cache {
    std::string source;
    std::string shown;
    /// Shown empty until its localizer can give it.
    bool awaitsLocalizer = false;
    RichText rich;
    /// The inline sprites, in the order in which they appear.
    std::vector<SpritePtr> sprites;
    std::optional<TextBox> box;
    TextLayout layout;
    /// Tells this layout, and the text that it places, apart from every other.
    std::uint64_t laidOut = 0;
    /// The last size measured along each axis, and in which box: layout asks for it again and again.
    std::array<std::optional<std::pair<TextBox, float>>, 2> preferred;
};

/// A text's glyphs in its own space, and what they were placed for: its layout, the characters shown, its place and
/// outline, and the size and the atlas of the glyphs.
struct Text::Placed {
    struct For {
        std::uint64_t laidOut = 0;
        std::size_t count = 0;
        /// The origin's bits, since a place of -0 is not one of 0.
        std::array<std::uint32_t, 2> origin{};
        bool outline = false;
        int rasterSize = 0;
        std::uint64_t stamp = 0;

        bool operator==(const For&) const = default;
    };
    struct Glyph {
        Painter::GlyphQuad quad;
        /// Its character's.
        std::size_t index;
        bool outline;
    };

    For placedFor;
    std::vector<Glyph> glyphs;
};

Text::Text() : Graphic(false), mOutlineColor(kInk) {}

Text::~Text() = default;

void Text::SetLocalizer(std::function<std::optional<std::string>(const std::string& name)> localizer)
{
    gLocalizer = std::move(localizer);
}

std::string Text::Escape(std::string_view words)
{
    return RichText::Escape(words);
}

const std::string& Text::GetText() const
{
    return mAuthored ? Parsed().shown : mText;
}

void Text::SetText(std::string text)
{
    if (!mAuthored && text == mText)
        return;
    mText = std::move(text);
    mAuthored = false;
    Invalidate();
}

void Text::SetPlainText(std::string text)
{
    SetRich(false);
    SetText(std::move(text));
}

void Text::SetRich(bool rich)
{
    if (std::exchange(mRich, rich) != rich)
        Invalidate();
}

void Text::SetFontSize(float size)
{
    mFontSize = size;
    PreferredSizeChanged();
}

void Text::SetAlignment(Align align)
{
    mAlign = align;
}

void Text::Invalidate()
{
    mCache.reset();
    PreferredSizeChanged();
}

void Text::OnFieldsChanged()
{
    if (mCache && mCache->source != mText)
        mCache.reset();
    PreferredSizeChanged();
}

std::optional<std::string> Text::Shown() const
{
    if (mAuthored && mText.starts_with('@') && gLocalizer)
        return gLocalizer(mText.substr(1));
    return mText;
}

Text::Cache& Text::Parsed() const
{
    if (mCache && !mCache->awaitsLocalizer)
        return *mCache;
    std::optional<std::string> shown = Shown();
    if (mCache && !shown)
        return *mCache;

    auto cache = std::make_unique<Cache>();
    cache->source = mText;
    cache->awaitsLocalizer = !shown;
    cache->shown = std::move(shown).value_or(std::string());
    cache->rich = RichText::Parse(cache->shown, mRich);
    for (const RichChar& c : cache->rich.chars) {
        if (c.sprite)
            cache->sprites.push_back(InlineSprite(*c.sprite));
    }
    mCache = std::move(cache);
    return *mCache;
}

TextBox Text::BoxOf(Vec2 size) const
{
    // A rectangle without a width or height sets no limit there.
    for (const int axis : {0, 1}) {
        if (!(size[axis] > 0))
            size[axis] = TextBox::kUnbounded;
    }
    return {size, mFontSize, std::min(mMinFontSize, mFontSize), mLineSpacing, mWrap, AlignFactors(mAlign)};
}

const TextLayout& Text::Layout() const
{
    const TextBox box = BoxOf(RT().Size());
    Cache& cache = Parsed();
    if (cache.box != box) {
        cache.layout = TextLayout::Of(cache.rich, box);
        cache.box = box;
        cache.laidOut = ++gLayouts;
    }
    return cache.layout;
}

float Text::PreferredSize(int axis) const
{
    TextBox box = BoxOf({axis == 0 ? 0 : RT().Width(), 0});
    box.minFontSize = box.fontSize;
    Cache& cache = Parsed();
    auto& measured = cache.preferred.at(axis);
    if (!measured || measured->first != box)
        measured.emplace(box, TextLayout::Of(cache.rich, box).size[axis]);
    return measured->second;
}

Vec2 Text::Origin() const
{
    const Rect rect = RT().GetRect();
    return {rect.x, rect.y + rect.height};
}

std::optional<std::string> Text::LinkAt(Vec2 screenPoint) const
{
    const Vec2 point = RT().ScreenToLocal(screenPoint) - Origin();
    const TextLayout& layout = Layout();
    const RichText& rich = Parsed().rich;
    const float height = Font::kLineHeight * layout.fontSize;
    const float below = (height - Font::kCapHeight * layout.fontSize) / 2;
    for (std::size_t i = 0; i < rich.chars.size(); ++i) {
        const TextLayout::Place& place = layout.places[i];
        if (rich.chars[i].link && Rect{place.pen.x, place.pen.y - below, place.advance, height}.Contains(point))
            return rich.links[*rich.chars[i].link];
    }
    return std::nullopt;
}

void Text::PaintGlyphs(Painter& painter, const TextLayout& layout, std::size_t count)
{
    const Cache& cache = Parsed();
    const Vec2 origin = Origin();
    const float alpha = GetColor().a;
    // All outlines come first, so that none covers its neighbour's face.
    const auto eachGlyph = [&](auto paint) {
        for (const bool outline : {true, false}) {
            for (std::size_t i = 0; i < count; ++i) {
                const RichChar& c = cache.rich.chars[i];
                if (!Font::IsSpace(c.code) && c.code != '\n' && !c.sprite && (!outline || mOutline))
                    paint(c, i, outline, origin + layout.places[i].pen);
            }
        }
    };
    const auto shade = [&](Color color, bool outline) {
        // Outlines overlap and so would fade more slowly than faces do.
        return outline ? Shaded(mOutlineColor.WithAlpha(mOutlineColor.a * color.a * color.a), {})
                       : Shaded(color, mGradient);
    };
    // Most characters take the text's own colour, whose corners are worked out once.
    const std::array<Painter::Corners, 2> plain{shade(GetColor(), false), shade(GetColor(), true)};
    const auto colorsOf = [&](const RichChar& c, bool outline) {
        return c.color ? shade(*c.color * Color().WithAlpha(alpha), outline) : plain.at(outline ? 1 : 0);
    };

    const Placed::For placedFor{cache.laidOut,
                                count,
                                {std::bit_cast<std::uint32_t>(origin.x), std::bit_cast<std::uint32_t>(origin.y)},
                                mOutline,
                                painter.GlyphRasterSize(layout.fontSize),
                                painter.GlyphStamp()};
    const bool placed = mPlaced && mPlaced->placedFor == placedFor;
    // A text whose look or place has just changed mostly changes again, as a rising figure does, and keeps where its
    // glyphs went for the next painting; what holds still keeps what it painted instead.
    if (!painter.Keeps() || (!placed && painter.IsKeeping())) {
        if (painter.Keeps())
            mPlaced.reset();
        eachGlyph([&](const RichChar& c, std::size_t /*index*/, bool outline, Vec2 pen) {
            painter.Glyph(c.code, pen, layout.fontSize, outline, colorsOf(c, outline));
        });
        return;
    }
    if (!placed) {
        if (!mPlaced)
            mPlaced = std::make_unique<Placed>();
        mPlaced->placedFor = placedFor;
        mPlaced->glyphs.clear();
        eachGlyph([&](const RichChar& c, std::size_t index, bool outline, Vec2 pen) {
            if (const auto quad = painter.PlaceGlyph(c.code, pen, layout.fontSize, outline))
                mPlaced->glyphs.push_back({*quad, index, outline});
        });
    }
    for (const Placed::Glyph& glyph : mPlaced->glyphs)
        painter.PaintGlyph(glyph.quad, colorsOf(cache.rich.chars[glyph.index], glyph.outline));
}

void Text::Draw(Painter& painter)
{
    const TextLayout& layout = Layout();
    const Cache& cache = Parsed();
    const std::size_t count = std::min<std::size_t>(layout.places.size(), std::max(mMaxVisible, 0));
    PaintGlyphs(painter, layout, count);
    if (cache.sprites.empty())
        return;

    const Vec2 origin = Origin();
    const float alpha = GetColor().a;
    auto sprite = cache.sprites.begin();
    const float side = TextLayout::kSpriteSize * layout.fontSize;
    for (std::size_t i = 0; i < count; ++i) {
        const RichChar& c = cache.rich.chars[i];
        if (c.code == ' ' || c.code == '\n')
            continue;
        if (const SpritePtr shown = c.sprite ? *sprite++ : nullptr) {
            const Vec2 pen = origin + layout.places[i].pen;
            const Rect area{pen.x, pen.y + (Font::kCapHeight * layout.fontSize - side) / 2, side, side};
            painter.Whole({Brush::Kind::Page, shown}, area, Color().WithAlpha(alpha));
        }
    }
}

bool Text::KeyOf(PaintKey& key) const
{
    // A new text or a new box makes a new layout.
    Layout();
    const Cache& cache = Parsed();
    key << cache.laidOut << mMaxVisible << RT().GetRect() << GetColor() << mOutline << mOutlineColor
        << mGradient.has_value();
    if (mGradient)
        key << mGradient->topLeft << mGradient->topRight << mGradient->bottomLeft << mGradient->bottomRight;
    for (const SpritePtr& sprite : cache.sprites)
        key.AddSprite(sprite.get());
    return true;
}

void Text::Bind(Fields& f)
{
    Graphic::Bind(f);
    f("text", mText);
    f("localize", mAuthored);
    f("fontSize", mFontSize);
    f("minFontSize", mMinFontSize);
    f("lineSpacing", mLineSpacing);
    f("align", mAlign);
    f("wrap", mWrap);
    f("rich", mRich);
    f("outline", mOutline);
    f("outlineColor", mOutlineColor);
}

} // namespace engine
