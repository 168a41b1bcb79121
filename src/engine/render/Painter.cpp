#include "engine/render/Painter.h"

#include "engine/render/Screen.h"

#include <bit>
#include <cmath>
#include <cstring>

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

/// Rounds halves up, as std::lround does for these, without a call; a float and a half are exact as a double.
std::uint8_t ToByte(float channel)
{
    const double scaled = static_cast<double>(Clamp01(channel) * 255);
    return static_cast<std::uint8_t>(static_cast<int>(scaled + 0.5)); // NOLINT(bugprone-incorrect-roundings)
}

/// A box around points, and whether its corners can stand for them: every coordinate must be finite.
struct Box {
    Vec2 min;
    Vec2 max;
    bool finite;

    template <class Points>
    explicit Box(const Points& points) : min(points[0].position), max(min)
    {
        float sum = 0;
        for (const auto& point : points) {
            min = glm::min(min, point.position);
            max = glm::max(max, point.position);
            sum += point.position.x + point.position.y;
        }
        finite = std::isfinite(sum);
    }

    /// The least and greatest depth of the box's corners, which bound those of the points: rounding keeps order.
    float Shallowest(const Region::Edge& edge) const
    {
        return edge.Depth({edge.inward.x < 0 ? max.x : min.x, edge.inward.y < 0 ? max.y : min.y});
    }
    float Deepest(const Region::Edge& edge) const
    {
        return edge.Depth({edge.inward.x < 0 ? min.x : max.x, edge.inward.y < 0 ? min.y : max.y});
    }
};

/// The box around a polygon's corners as they go to the list, with y downwards. It equals what BoxAround finds there:
/// the corners get the very same flip, which takes the highest of them to the top.
template <class Points>
Vec4 ListBox(const Points& points)
{
    const Box box(points);
    const Vec2 topLeft = Screen::FlipY({box.min.x, box.max.y});
    const Vec2 bottomRight = Screen::FlipY({box.max.x, box.min.y});
    return {topLeft, bottomRight};
}

/// A region's cutting is remembered only where it takes many edges, as a rounded mask's does.
constexpr std::size_t kEdgesWorthRemembering = 8;
/// Enough for every shape that a mask holds, once; when they keep changing it starts again.
constexpr std::size_t kRememberedCuts = 64;

/// Tells polygons apart by their corners' places, bit for bit.
std::uint64_t Fingerprint(std::span<const Painter::Point> polygon)
{
    std::uint64_t print = polygon.size();
    for (const Painter::Point& point : polygon) {
        for (const float coordinate : {point.position.x, point.position.y})
            print = (print ^ std::bit_cast<std::uint32_t>(coordinate)) * 0x100000001b3;
    }
    return print;
}

/// Which of a rectangle's corners, counted from the bottom left, a quad's point is: starting at the top left mostly
/// spares Emit from turning the polygon.
constexpr std::size_t CornerAt(std::size_t point)
{
    return (point + 3) % 4;
}

/// A quad's points, still without their colours.
std::array<Painter::Point, 4> QuadOf(const std::array<Vec2, 4>& corners, const Rect& uv)
{
    const std::array<Vec2, 4> uvs = CornersOf(uv);
    std::array<Painter::Point, 4> quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = {corners[CornerAt(i)], uvs[3 - CornerAt(i)], {}};
    return quad;
}

bool SamePolygon(std::span<const Painter::Point> one, std::span<const Painter::Point> other)
{
    static_assert(sizeof(Painter::Point) == 8 * sizeof(float), "a point is compared as its bytes");
    return one.size() == other.size() && std::memcmp(one.data(), other.data(), one.size_bytes()) == 0;
}

} // namespace

/// Polygons that a region cut lately and what was left of each, bit for bit.
struct CutMemo {
    struct Cut {
        std::uint64_t fingerprint;
        std::vector<Painter::Point> polygon;
        std::vector<Painter::Point> left;
    };
    std::vector<Cut> cuts;
};

PaintKey& PaintKey::operator<<(const Projection& projection)
{
    const glm::mat3& matrix = projection.Matrix();
    for (int column = 0; column < 3; ++column)
        *this << matrix[column];
    return *this;
}

PaintKey& PaintKey::operator<<(const Region& region)
{
    *this << region.Edges().size() << region.inner;
    Append(region.Edges().data(), std::span(region.Edges()).size_bytes());
    return *this;
}

PaintKey& PaintKey::AddSprite(const Sprite* sprite)
{
    *this << sprite;
    if (!sprite)
        return *this;
    const Texture* texture = sprite->texture.get();
    *this << sprite->texels << sprite->size << sprite->covered << sprite->border << texture;
    if (texture)
        *this << texture->width << texture->height;
    return *this;
}

void KeptPaint::Forget()
{
    mKey.Clear();
    mHeld = false;
    mShapes.clear();
    mVertices.clear();
    mIndices.clear();
}

bool KeptPaint::HoldsOtherThan(const Sprite* sprite) const
{
    return std::ranges::any_of(
        mShapes, [&](const Shape& shape) { return shape.brush.sprite && shape.brush.sprite.get() != sprite; });
}

void KeptPaint::Prefetch() const
{
    mKey.Prefetch();
    if (!mHeld)
        return;
    engine::Prefetch(mShapes.data());
    engine::Prefetch(mVertices.data(), 4 * kCacheLine);
    engine::Prefetch(mIndices.data());
}

void KeptPaint::Take(const Brush& brush, const DrawList::Batch& batch)
{
    // The shape was placed last, so its corners end the batch's.
    const DrawList::Shape& shape = batch.shapes.back();
    const int first = static_cast<int>(shape.firstVertex);
    mVertices.insert(mVertices.end(), batch.vertices.begin() + first, batch.vertices.end());
    for (const int index : std::span(batch.indices).subspan(shape.firstIndex, shape.indexCount))
        mIndices.push_back(index - first);
    mShapes.push_back({brush, batch.boxes.back(), mVertices.size(), mIndices.size()});
}

void Painter::Begin(const PaintState& state)
{
    Flush();
    mKeeping = nullptr;
    // Each node's shapes carry a brush of its own, whichever node was painted before.
    mBrush = {};
    mState = state;
    mGlyphFontSize = std::numeric_limits<float>::quiet_NaN();
    mCut = {};
    mLastColor = kNoColor;
}

void Painter::Flush()
{
    const DrawList::Batch* placed = mList.Close();
    mShape = nullptr;
    if (placed && mKeeping)
        mKeeping->Take(mBrush, *placed);
}

PaintKey& Painter::Key()
{
    mKey.Clear();
    mKey << mState.projection << *mState.clip << mState.tint << mState.grey << mDensity << mList.Glyphs().Stamp();
    return mKey;
}

bool Painter::Reuse(const KeptPaint& kept)
{
    if (!kept.mHeld || kept.mKey != mKey)
        return false;
    Flush();
    std::size_t vertex = 0;
    std::size_t index = 0;
    for (const KeptPaint::Shape& shape : kept.mShapes) {
        mList.Add(shape.brush, std::span(kept.mVertices).subspan(vertex, shape.vertexEnd - vertex),
                  std::span(kept.mIndices).subspan(index, shape.indexEnd - index), shape.box);
        vertex = shape.vertexEnd;
        index = shape.indexEnd;
    }
    return true;
}

void Painter::StartKeeping(KeptPaint& kept)
{
    Flush();
    const bool steady = kept.mKey.Empty() || kept.mKey == mKey;
    kept.Forget();
    kept.mKey.swap(mKey);
    kept.mHeld = steady;
    mKeeping = steady ? &kept : nullptr;
}

void Painter::StopKeeping()
{
    Flush();
    mKeeping = nullptr;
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

Rect Painter::UvOf(const Brush& brush, const Rect& part)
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

void Painter::Mapped(const Brush& brush, const Rect& uv, const Rect& area, Color color)
{
    if (area.width != 0 && area.height != 0)
        Quad(brush, CornersOf(area), uv, Even(color));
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
    if (const auto quad = PlaceGlyph(code, pen, fontSize, outline))
        PaintGlyph(*quad, colors);
}

int Painter::GlyphRasterSize(float fontSize)
{
    // A text's glyphs share a size, which is worked out once.
    if (fontSize != mGlyphFontSize) {
        const float texelsPerUnit = mState.projection.PixelsPerUnit() * mDensity;
        mGlyphFontSize = fontSize;
        mGlyphRasterSize = GlyphAtlas::RasterSize(fontSize * texelsPerUnit);
    }
    return mGlyphRasterSize;
}

std::optional<Painter::GlyphQuad> Painter::PlaceGlyph(char32_t code, Vec2 pen, float fontSize, bool outline)
{
    const auto& glyph = mList.Glyphs().Find(code, GlyphRasterSize(fontSize), outline);
    if (glyph.area.width == 0)
        return std::nullopt;
    const Rect area{pen.x + glyph.area.x * fontSize, pen.y + glyph.area.y * fontSize, glyph.area.width * fontSize,
                    glyph.area.height * fontSize};
    return QuadOf(CornersOf(area), glyph.uv);
}

void Painter::PaintGlyph(GlyphQuad quad, const Corners& colors)
{
    Quad({Brush::Kind::Glyphs}, quad, colors);
}

void Painter::Quad(const Brush& brush, const std::array<Vec2, 4>& corners, const Rect& uv, const Corners& colors)
{
    Quad(brush, QuadOf(corners, uv), colors);
}

void Painter::Quad(const Brush& brush, std::array<Point, 4> quad, const Corners& colors)
{
    if (colors[0].a <= 0 && colors[2].a <= 0)
        return;
    if (!mBrush.Matches(brush)) {
        Flush();
        mBrush = brush;
    }
    for (std::size_t i = 0; i < 4; ++i)
        quad[i].color = colors[CornerAt(i)];
    if (mCut.Edges().empty()) {
        if (!ToScreen(quad))
            return;
        // Most quads lie inside their clip, and go to the list from their corners as they are.
        if (Inside(quad)) {
            Emit(quad);
            return;
        }
        mPolygon.assign(quad.begin(), quad.end());
    } else {
        mPolygon.assign(quad.begin(), quad.end());
        if (!Clip(mCut) || !ToScreen(mPolygon))
            return;
    }
    // Clipping here rather than in the graphics card keeps masks from splitting draw calls.
    if (!Inside(mPolygon) && !RememberedClip(*mState.clip))
        return;
    if (mPolygon.size() >= 3)
        Emit(mPolygon);
}

bool Painter::ToScreen(std::span<Point> points) const
{
    for (Point& point : points) {
        const auto onScreen = mState.projection.ToScreen(point.position);
        if (!onScreen || !std::isfinite(onScreen->x + onScreen->y))
            return false;
        point.position = *onScreen;
    }
    return true;
}

bool Painter::Inside(std::span<const Point> points) const
{
    const Rect& inner = mState.clip->inner;
    return std::ranges::all_of(points, [&](const Point& point) { return inner.Contains(point.position); });
}

bool Painter::Clip(const Region& region)
{
    if (region.Edges().empty())
        return true;
    // Most edges leave the polygon whole, or all of it out, which its box tells at one corner.
    Box box(mPolygon);
    for (const Region::Edge& edge : region.Edges()) {
        if (box.finite && box.Shallowest(edge) >= 0)
            continue;
        if (box.finite && box.Deepest(edge) < 0) {
            mPolygon.clear();
            return false;
        }
        ClipTo(edge);
        if (mPolygon.empty())
            return false;
        box = Box(mPolygon);
    }
    return true;
}

bool Painter::RememberedClip(const Region& region)
{
    if (region.Edges().size() < kEdgesWorthRemembering)
        return Clip(region);
    // Most masks and what they hold stay as they are from one picture to the next.
    if (!region.cuts)
        region.cuts = std::make_shared<CutMemo>();
    std::vector<CutMemo::Cut>& cuts = region.cuts->cuts;
    const std::uint64_t fingerprint = Fingerprint(mPolygon);
    for (const CutMemo::Cut& cut : cuts) {
        if (cut.fingerprint == fingerprint && SamePolygon(cut.polygon, mPolygon)) {
            mPolygon.assign(cut.left.begin(), cut.left.end());
            return !mPolygon.empty();
        }
    }
    if (cuts.size() == kRememberedCuts)
        cuts.clear();
    CutMemo::Cut& cut = cuts.emplace_back(CutMemo::Cut{fingerprint, mPolygon, {}});
    const bool left = Clip(region);
    cut.left = mPolygon;
    return left;
}

void Painter::ClipTo(const Region::Edge& edge)
{
    mClipped.clear();
    const std::size_t count = mPolygon.size();
    const float firstDepth = edge.Depth(mPolygon[0].position);
    float depthA = firstDepth;
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = mPolygon[i];
        const Point& b = mPolygon[i + 1 < count ? i + 1 : 0];
        const float depthB = i + 1 < count ? edge.Depth(b.position) : firstDepth;
        if (depthA >= 0)
            mClipped.push_back(a);
        if ((depthA >= 0) != (depthB >= 0)) {
            const float t = depthA / (depthA - depthB);
            mClipped.push_back({Lerp(a.position, b.position, t), Lerp(a.uv, b.uv, t), Lerp(a.color, b.color, t)});
        }
        depthA = depthB;
    }
    mPolygon.swap(mClipped);
}

void Painter::Emit(std::span<const Point> polygon)
{
    // SDL's software renderer copies a rectangle quickly and smoothly only if it is split from its top left corner.
    const std::size_t count = polygon.size();
    std::size_t start = 0;
    float topLeft = polygon[0].position.x - polygon[0].position.y;
    for (std::size_t i = 1; i < count; ++i) {
        if (const float leftness = polygon[i].position.x - polygon[i].position.y; leftness < topLeft) {
            topLeft = leftness;
            start = i;
        }
    }
    if (!mShape)
        mShape = &mList.Open(mBrush, ListBox(polygon));
    std::vector<DrawList::Vertex>& vertices = mShape->vertices;
    const int first = static_cast<int>(vertices.size());
    for (std::size_t i = start; i < start + count; ++i) {
        const Point& point = polygon[i < count ? i : i - count];
        if (point.color != mLastColor) {
            const Color c = point.color * mState.tint;
            mLastColor = point.color;
            mLastBytes = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        }
        vertices.push_back({Screen::FlipY(point.position), mLastBytes, point.uv});
    }
    std::vector<int>& indices = mShape->indices;
    for (int i = first + 2; i < first + static_cast<int>(count); ++i) {
        indices.push_back(first);
        indices.push_back(i - 1);
        indices.push_back(i);
    }
}

} // namespace engine
