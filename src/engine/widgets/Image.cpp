/*
 * Draws a sprite or a plain colour in a node's rectangle: whole, in nine slices or partly filled,
 * with an optional darker lip below. Draw works out the areas of lip and face, PaintFilled limits
 * the face to its filled share, and Paint chooses between slices and the whole sprite and blends
 * in grey. The kept slice coordinates and the kept drawing both hold the sprite, so both are let
 * go when it changes. Downloaded pictures become sprites here too.
 */
#include "engine/widgets/Image.h"

#include "engine/render/Painter.h"
#include "engine/render/Sdl.h"
#include "engine/scene/Fields.h"
#include "engine/widgets/Button.h"

#include <SDL_image.h>

namespace engine {
namespace {

constexpr Color kLipShade{0.6f, 0.62f, 0.7f, 1};
/// How much of its lip a held button sinks.
constexpr float kTravel = 0.75f;
constexpr int kLargestDownload = 4096;

bool IsSliced(const Sprite& sprite)
{
    return sprite.border != Vec4(0);
}

Rect ShrunkToShape(const Rect& area, Vec2 shape)
{
    // The smaller ratio wins, so the whole shape fits: 100 by 50 in an area of 300 by 100 takes
    // min(3, 2) = 2 and becomes 200 by 100, centred.
    const Vec2 half = shape * std::min(area.width / shape.x, area.height / shape.y) / 2.0f;
    return Rect::FromCorners(area.Center() - half, area.Center() + half);
}

/// The scale at which the borders fit the area. Both axes get the same, which keeps corners round.
float BorderScale(const Sprite& sprite, Vec2 size, float wanted)
{
    const Vec2 borders(sprite.border.x + sprite.border.z, sprite.border.y + sprite.border.w);
    for (const int axis : {0, 1}) {
        // An axis without borders sets no limit, and skipping it avoids a division by zero.
        // Borders of 20 and 20 in a width of 30 bring the scale down to 0.75.
        if (borders[axis] > 0)
            wanted = std::min(wanted, size[axis] / borders[axis]);
    }
    return wanted;
}

/// The slice of a three by three grid between lines, from the bottom left.
Rect Cell(const std::array<Vec2, 4>& lines, int column, int row)
{
    return Rect::FromCorners({lines[column].x, lines[row].y}, {lines[column + 1].x, lines[row + 1].y});
}

/// Where the nine slices of a sprite lie on the brush's texture, from the bottom left, row by row.
std::array<Rect, 9> SliceUvs(const Brush& brush)
{
    const Sprite& sprite = *brush.sprite;
    // The border's x and y are its left and bottom widths, z and w its right and top ones.
    const std::array from{Vec2(0), Vec2(sprite.border.x, sprite.border.y),
                          sprite.size - Vec2(sprite.border.z, sprite.border.w), sprite.size};
    std::array<Rect, 9> uvs;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            uvs[row * 3 + column] = Painter::UvOf(brush, Cell(from, column, row));
    }
    return uvs;
}

void PaintSlices(Painter& painter, const Brush& brush, const std::array<Rect, 9>& uvs, const Rect& area, float scale,
                 Color color)
{
    const Sprite& sprite = *brush.sprite;
    const Vec2 low(sprite.border.x, sprite.border.y);
    const Vec2 high(sprite.border.z, sprite.border.w);
    // The scale must come from BorderScale for this area; a larger one would make the two inner
    // lines cross.
    const std::array to{area.Min(), area.Min() + low * scale, area.Max() - high * scale, area.Max()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            painter.Mapped(brush, uvs[row * 3 + column], Cell(to, column, row), color);
    }
}

/// The wedge between two shares of a turn from the top, at most half a turn apart.
Region Wedge(Vec2 centre, float from, float to, float handedness)
{
    const auto ahead = [&](float share) {
        // The direction in which the edge sweeps at a share of the turn. With handedness 1, share
        // 0 gives (1, 0) and share 0.25 gives (0, -1), so a wedge from 0 to 0.25 is the top right
        // quarter. Two half planes cannot enclose more than half a turn, hence the limit.
        return Vec2(handedness * std::cos(share * 2 * kPi), -std::sin(share * 2 * kPi));
    };
    return Region::Of({{centre, ahead(from)}, {centre, -ahead(to)}});
}

/// The part of an area that a straight fill shows.
Rect FilledPart(Rect area, Image::Fill fill, float amount)
{
    // The start moves before the width shrinks, as it needs the full width: 200 wide at 0.25 moves
    // by 150 and keeps 50.
    if (fill == Image::Fill::FromRight)
        area.x += area.width * (1 - amount);
    (fill == Image::Fill::Vertical ? area.height : area.width) *= amount;
    return area;
}

} // namespace

REGISTER_COMPONENT(Image, RectTransform);

void Image::SetSprite(SpritePtr sprite)
{
    // The kept slices would hold on to a sprite that is no longer shown, and to its page with it.
    if (sprite != mSprite) {
        mSlices = {};
        ForgetDrawn();
    }
    mSprite = std::move(sprite);
    PreferredSizeChanged();
}

void Image::SetFillAmount(float amount)
{
    mFillAmount = Clamp01(amount);
}

float Image::PreferredSize(int axis) const
{
    return mSprite ? mSprite->size[axis] : 0;
}

float Image::Sink() const
{
    if (mLip <= 0 || !Pointers::IsHolding(GetNode()))
        return 0;
    const auto* control = GetNode().Peek<Control>();
    // An image without a control sinks whenever it is held; with one, only while the control
    // responds.
    return !control || control->Responds() ? mLip * kTravel : 0;
}

void Image::Draw(Painter& painter)
{
    Rect area = RT().GetRect();
    // The face needs some height left above the lip.
    if (area.width <= 0 || area.height <= mLip)
        return;
    if (mSprite && mPreserveAspect)
        area = ShrunkToShape(area, mSprite->size);
    if (mLip > 0) {
        area.height -= mLip;
        Paint(painter, area, GetColor() * kLipShade, BorderScaleFor(area));
        // With a lip of 8 the face stands 8 above the lip's copy; held, it sinks by 8 * 0.75 = 6
        // and stands 2 above.
        area.y += mLip - Sink();
    }
    if (mFill == Fill::None || mFillAmount >= 1)
        Paint(painter, area, GetColor(), BorderScaleFor(area));
    else if (mFillAmount > 0)
        PaintFilled(painter, area);
}

bool Image::KeyOf(PaintKey& key) const
{
    // Whatever Draw comes to read must be added here, or an old drawing is reused. Sink stands for
    // both the holding and the control's answer.
    key << RT().GetRect() << GetColor() << Grey() << mFill << mFillAmount << mLip << mBorderScale << mPreserveAspect
        << Sink();
    key.AddSprite(mSprite.get());
    return true;
}

float Image::BorderScaleFor(const Rect& area) const
{
    return mSprite ? BorderScale(*mSprite, area.Size(), mBorderScale) : 1;
}

void Image::PaintFilled(Painter& painter, Rect area) const
{
    // Measured on the whole area, so that the borders do not change size as the bar fills.
    const float scale = BorderScaleFor(area);
    if (mFill == Fill::Radial || mFill == Fill::CounterRadial) {
        // A wedge covers at most half a turn, so a larger share takes two: 0.75 paints 0 to 0.5,
        // then 0.5 to 0.75.
        for (const float from : {0.0f, 0.5f}) {
            if (mFillAmount <= from)
                break;
            painter.Cut(Wedge(area.Center(), from, std::min(mFillAmount, from + 0.5f), mFill == Fill::Radial ? 1 : -1));
            Paint(painter, area, GetColor(), scale);
        }
        return;
    }
    // A sliced bar keeps its rounded end for as long as there is room for it.
    const Rect part = FilledPart(area, mFill, mFillAmount);
    // With borders of 10 and 10 at scale 1, a part 20 wide still has room and is drawn as a
    // shorter bar. A part 10 wide would need scale 0.5, so the full bar is cut instead.
    if (mSprite && IsSliced(*mSprite) && BorderScale(*mSprite, part.Size(), scale) >= scale)
        area = part;
    else
        painter.Cut(Region::Of(part));
    Paint(painter, area, GetColor(), scale);
}

void Image::Paint(Painter& painter, const Rect& area, Color color, float borderScale) const
{
    if (!mSprite) {
        // Without a sprite, white means nothing to show, so an image left at its default colour
        // stays invisible.
        if (color != Color::White())
            painter.Fill(area, color);
        return;
    }
    const auto paint = [&](Brush::Kind kind, Color tint) {
        const Brush brush{kind, mSprite};
        if (IsSliced(*mSprite))
            PaintSlices(painter, brush, SliceUvsOf(brush), area, borderScale, tint);
        else
            painter.Whole(brush, area, tint);
    };
    // The grey copy goes over the coloured one with its alpha scaled by the amount; at 1 the
    // coloured one is left out.
    const float grey = painter.IsGrey() ? 1 : Clamp01(Grey());
    if (grey < 1)
        paint(Brush::Kind::Page, color);
    if (grey > 0)
        paint(Brush::Kind::GreySprite, color.WithAlpha(color.a * grey));
}

const std::array<Rect, 9>& Image::SliceUvsOf(const Brush& brush) const
{
    // The two kinds of brush have their own slots, since the coordinates depend on the brush and a
    // half grey image uses both in one drawing.
    Slices& kept = mSlices[brush.kind == Brush::Kind::GreySprite ? 1 : 0];
    if (kept.sprite != brush.sprite) {
        kept.uvs = SliceUvs(brush);
        kept.sprite = brush.sprite;
    }
    return kept.uvs;
}

void Image::Bind(Fields& f)
{
    Graphic::Bind(f);
    f("sprite", mSprite);
    f("fill", mFill);
    f("amount", mFillAmount);
    f("lip", mLip);
    f("borderScale", mBorderScale);
    f("keepAspect", mPreserveAspect);
}

void Image::OnFieldsChanged()
{
    // Bind writes the sprite directly, past SetSprite, so what was kept for the old one is let go
    // here.
    mSlices = {};
    ForgetDrawnUnlessOf(mSprite.get());
    if (RectTransform* rect = RectTransform::Of(&GetNode()); rect && mSprite)
        rect->SetDefaultSize(mSprite->size);
}

SpritePtr SpriteFromImageBytes(std::string bytes)
{
    // SDL reads the string's own buffer without copying it, so the bytes may move into the texture
    // only after decoding. Empty input gives no stream, and so null.
    const SdlPtr<SDL_RWops, SDL_RWclose> file(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!file || (IMG_isPNG(file.get()) == 0 && IMG_isJPG(file.get()) == 0))
        return nullptr;
    // The 0 leaves closing the stream to its owner above.
    const SurfacePtr picture(IMG_Load_RW(file.get(), 0));
    if (!picture || picture->w > kLargestDownload || picture->h > kLargestDownload)
        return nullptr;

    auto sprite = std::make_shared<Sprite>();
    // The decoded picture serves to prove that the bytes load and to give the size; the texture
    // takes the encoded bytes.
    sprite->texture = std::make_shared<Texture>(Texture{"downloaded image", std::move(bytes), picture->w, picture->h});
    sprite->size = Vec2(picture->w, picture->h);
    sprite->texels = sprite->covered = Rect::FromCorners({}, sprite->size);
    sprite->pivot = {};
    return sprite;
}

} // namespace engine
