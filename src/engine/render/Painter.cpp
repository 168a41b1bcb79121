#include "engine/render/Painter.h"

#include "engine/render/Screen.h"

#include <cmath>

namespace engine {
namespace {

std::array<Vec2, 4> CornersOf(const Rect& r)
{
    return {{{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}};
}

Painter::Corners Even(Color color)
{
    return {color, color, color, color};
}

/// Where a part of the brush's sprite lies on the brush's texture, with y downwards.
Rect UvOf(const Brush& brush, const Rect& part)
{
    const Sprite& sprite = *brush.sprite;
    const Vec2 size = part.Size() / sprite.covered.Size();
    const Vec2 corner = Vec2(part.x - sprite.covered.x, sprite.covered.Max().y - part.Max().y) / sprite.covered.Size();
    // A grey sprite has a texture to itself.
    if (brush.kind == Brush::Kind::GreySprite)
        return Rect::FromCorners(corner, corner + size);
    const Vec2 page(sprite.texture->width, sprite.texture->height);
    const Vec2 min = (sprite.texels.Min() + corner * sprite.texels.Size()) / page;
    return Rect::FromCorners(min, min + size * sprite.texels.Size() / page);
}

std::uint8_t ToByte(float channel)
{
    return static_cast<std::uint8_t>(std::lround(Clamp01(channel) * 255));
}

} // namespace

void Painter::Begin(const PaintState& state)
{
    Flush();
    mState = state;
    mTexelsPerUnit = state.projection.PixelsPerUnit() * mDensity;
    mCut.edges.clear();
    mLastColor.reset();
}

void Painter::Flush()
{
    mList.Add(mBrush, mVertices, mIndices);
    mVertices.clear();
    mIndices.clear();
}

void Painter::Fill(const Rect& area, Color color)
{
    Quad({}, CornersOf(area), {}, Even(color));
}

void Painter::Part(const Brush& brush, const Rect& part, const Rect& area, Color color)
{
    if (area.width != 0 && area.height != 0)
        Quad(brush, CornersOf(area), UvOf(brush, part), Even(color));
}

void Painter::Whole(const Brush& brush, const Rect& area, Color color)
{
    const Rect& covered = brush.sprite->covered;
    const Vec2 scale = area.Size() / brush.sprite->size;
    Part(brush, covered, Rect::FromCorners(area.Min() + covered.Min() * scale, area.Min() + covered.Max() * scale),
         color);
}

void Painter::Turned(const Brush& brush, Vec2 centre, Vec2 size, float degrees, Color color)
{
    const Sprite& sprite = *brush.sprite;
    const Vec2 up(std::sin(degrees * kDegToRad), std::cos(degrees * kDegToRad));
    std::array<Vec2, 4> corners = CornersOf(sprite.covered);
    for (Vec2& corner : corners) {
        const Vec2 offset = (corner / sprite.size - 0.5f) * size;
        corner = centre + offset.x * Vec2(up.y, -up.x) + offset.y * up;
    }
    Quad(brush, corners, UvOf(brush, sprite.covered), Even(color));
}

void Painter::Glyph(char32_t code, Vec2 pen, float fontSize, bool outline, const Corners& colors)
{
    const auto& glyph = mList.Glyphs().Find(code, GlyphAtlas::RasterSize(fontSize * mTexelsPerUnit), outline);
    if (glyph.area.width == 0)
        return;
    const Rect area{pen.x + glyph.area.x * fontSize, pen.y + glyph.area.y * fontSize, glyph.area.width * fontSize,
                    glyph.area.height * fontSize};
    Quad({Brush::Kind::Glyphs}, CornersOf(area), glyph.uv, colors);
}

void Painter::Quad(const Brush& brush, const std::array<Vec2, 4>& corners, const Rect& uv, const Corners& colors)
{
    if (colors[0].a <= 0 && colors[2].a <= 0)
        return;
    if (!mBrush.Matches(brush)) {
        Flush();
        mBrush = brush;
    }
    const std::array<Vec2, 4> uvs = CornersOf(uv);
    mPolygon.clear();
    // Starting at the top left mostly spares Emit from turning the polygon.
    for (const std::size_t i : {3, 0, 1, 2})
        mPolygon.push_back({corners[i], uvs[3 - i], colors[i]});

    // Clipping here rather than in the graphics card keeps masks from splitting draw calls.
    Clip(mCut);
    bool needsClip = false;
    for (Point& point : mPolygon) {
        const auto onScreen = mState.projection.ToScreen(point.position);
        if (!onScreen || !std::isfinite(onScreen->x + onScreen->y))
            return;
        point.position = *onScreen;
        needsClip |= !mState.clip->inner.Contains(point.position);
    }
    if (needsClip)
        Clip(*mState.clip);
    if (mPolygon.size() >= 3)
        Emit();
}

void Painter::Clip(const Region& region)
{
    for (const Region::Edge& edge : region.edges) {
        if (std::ranges::all_of(mPolygon, [&](const Point& p) { return edge.Depth(p.position) >= 0; }))
            continue;
        mClipped.clear();
        for (std::size_t i = 0; i < mPolygon.size(); ++i) {
            const Point& a = mPolygon[i];
            const Point& b = mPolygon[(i + 1) % mPolygon.size()];
            const float depthA = edge.Depth(a.position);
            const float depthB = edge.Depth(b.position);
            if (depthA >= 0)
                mClipped.push_back(a);
            if ((depthA >= 0) != (depthB >= 0)) {
                const float t = depthA / (depthA - depthB);
                mClipped.push_back({Lerp(a.position, b.position, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t)});
            }
        }
        mPolygon.swap(mClipped);
    }
}

void Painter::Emit()
{
    // SDL's software renderer copies a rectangle quickly and smoothly only if it is split from its top left corner.
    const auto topLeft =
        std::ranges::min_element(mPolygon, {}, [](const Point& p) { return p.position.x - p.position.y; });
    std::rotate(mPolygon.begin(), topLeft, mPolygon.end());
    const int first = static_cast<int>(mVertices.size());
    for (const Point& point : mPolygon) {
        if (point.color != mLastColor) {
            const Color c = point.color * mState.tint;
            mLastColor = point.color;
            mLastBytes = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        }
        mVertices.push_back({Screen::FlipY(point.position), mLastBytes, point.uv});
    }
    for (int i = first + 2; i < static_cast<int>(mVertices.size()); ++i) {
        for (const int index : {first, i - 1, i})
            mIndices.push_back(index);
    }
}

} // namespace engine
