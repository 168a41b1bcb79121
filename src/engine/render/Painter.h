#pragma once

#include "engine/core/Prefetch.h"
#include "engine/render/DrawList.h"
#include "engine/render/Projection.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace engine {

/// How the nodes above something bear on its look.
struct PaintState {
    Projection projection;
    /// In screen pixels.
    const Region* clip = nullptr;
    Color tint;
    bool grey = false;
};

/// Everything that one painting read, value by value, as bytes. Two paintings that read the same paint the same.
class PaintKey {
public:
    /// For values that are all float, without a gap between their bytes.
    template <class T>
    static constexpr bool kFloats =
        std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> || std::is_same_v<T, Rect> ||
        std::is_same_v<T, Color> || std::is_same_v<T, Region::Edge>;

    template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || kFloats<T>) PaintKey&
    operator<<(const T& value)
    {
        if constexpr (std::is_pointer_v<T>) {
            const auto address = std::bit_cast<std::uintptr_t>(value);
            Append(&address, sizeof address);
        } else {
            static_assert(!kFloats<T> || sizeof(T) % sizeof(float) == 0);
            Append(&value, sizeof value);
        }
        return *this;
    }
    PaintKey& operator<<(const Projection& projection);
    PaintKey& operator<<(const Region& region);
    /// The sprite and all of it that painting reads.
    PaintKey& AddSprite(const Sprite* sprite);

    void Clear() { mSize = 0; }
    /// Asks for the bytes ahead of a comparison, as Prefetch does.
    void Prefetch() const { engine::Prefetch(mBytes.data(), mSize); }
    bool Empty() const { return mSize == 0; }
    bool operator==(const PaintKey& other) const
    {
        return mSize == other.mSize && std::memcmp(mBytes.data(), other.mBytes.data(), mSize) == 0;
    }
    void swap(PaintKey& other) noexcept
    {
        mBytes.swap(other.mBytes);
        std::swap(mSize, other.mSize);
    }

private:
    /// Written for every graphic in every picture, so mostly a copy of a few bytes in place.
    void Append(const void* bytes, std::size_t size)
    {
        if (size == 0)
            return;
        if (mBytes.size() - mSize < size)
            mBytes.resize(std::max(2 * mBytes.size(), mSize + size));
        std::memcpy(mBytes.data() + mSize, bytes, size);
        mSize += size;
    }

    /// The first mSize of them.
    std::vector<std::byte> mBytes;
    std::size_t mSize = 0;
};

/// The key of what a graphic's last painting read and, once that key has held still from one painting to the next,
/// what it painted.
class KeptPaint {
public:
    /// Lets go of the shapes, and of the sprites that their brushes hold.
    void Forget();
    /// Whether a shape's brush holds a sprite other than this one.
    bool HoldsOtherThan(const Sprite* sprite) const;
    /// Asks for what a painter's Reuse reads first, as Prefetch does: the key, and the start of each shape's memory.
    void Prefetch() const;

private:
    friend class Painter;

    struct Shape {
        Brush brush;
        Vec4 box;
        /// Where its corners and triangles end.
        std::size_t vertexEnd;
        std::size_t indexEnd;
    };

    /// Keeps the shape that was last placed in a batch, as painted with this brush.
    void Take(const Brush& brush, const DrawList::Batch& batch);

    PaintKey mKey;
    /// Whether the shapes are what was painted under the key. A painting that reads other values than the one before
    /// it mostly changes again at the next, as what moves or fades does, so its shapes are not worth the copy.
    bool mHeld = false;
    std::vector<Shape> mShapes;
    std::vector<DrawList::Vertex> mVertices;
    /// Each counted from the first corner of its shape.
    std::vector<int> mIndices;
};

/// Whether graphics hand over what they kept from their last painting when nothing it read has changed.
enum class Painting { Keeping, Afresh };

/// Turns rectangles in a node's own space into clipped triangles on a draw list.
class Painter {
public:
    /// The colours at the bottom left, bottom right, top right and top left.
    using Corners = std::array<Color, 4>;

    /// `density` is how many texels of a glyph should go to a screen pixel.
    Painter(DrawList& list, float density, Painting painting = Painting::Afresh)
        : mList(list), mDensity(density), mPainting(painting)
    {
    }

    /// Starts on another node.
    void Begin(const PaintState& state);
    /// Hands what has been painted to the list.
    void Flush();

    bool Keeps() const { return mPainting == Painting::Keeping; }
    /// A key that holds what painting reads of this node's state, of the painter's and of the glyphs, for the node's
    /// own part to follow. It lasts until the next Begin.
    PaintKey& Key();
    /// Hands what was kept to the list, if it was painted under the very key that Key holds now.
    bool Reuse(const KeptPaint& kept);
    /// Keeps the key that Key holds, and what `paint` paints under it unless the key differs from the one kept before.
    template <class Paint>
    void Keep(KeptPaint& kept, Paint&& paint)
    {
        StartKeeping(kept);
        std::forward<Paint>(paint)();
        StopKeeping();
    }

    bool IsGrey() const { return mState.grey; }
    /// Keeps what follows to a region of the node's space, until the next Begin.
    void Cut(Region region) { mCut = std::move(region); }

    void Fill(const Rect& area, Color color);
    /// Stretches a part of a sprite, given in its art pixels, over an area. A negative size mirrors it.
    void Part(const Brush& brush, const Rect& part, const Rect& area, Color color);
    /// As Part, for a part already found on the brush's texture by UvOf.
    void Mapped(const Brush& brush, const Rect& uv, const Rect& area, Color color);
    void Whole(const Brush& brush, const Rect& area, Color color);
    /// Paints a whole sprite around a centre, turned clockwise.
    void Turned(const Brush& brush, Vec2 centre, Vec2 size, float degrees, Color color);
    void Glyph(char32_t code, Vec2 pen, float fontSize, bool outline, const Corners& colors);

    /// Where a part of the brush's sprite, given in its art pixels, lies on the brush's texture, with y downwards.
    static Rect UvOf(const Brush& brush, const Rect& part);

    /// A corner of what is being painted.
    struct Point {
        Vec2 position;
        Vec2 uv;
        Color color;
    };
    /// A glyph's corners in the node's own space, in the order in which they go to the screen.
    using GlyphQuad = std::array<Point, 4>;

    /// Whether what is painted now is kept for the next picture, which it is not for a graphic whose painting has
    /// just changed.
    bool IsKeeping() const { return mKeeping != nullptr; }
    /// The size of the glyphs that Glyph finds for a font size, under this node's projection and the density.
    int GlyphRasterSize(float fontSize);
    /// Tells the atlas of the glyphs since its last clear apart from every other: while it stays, so does every
    /// glyph found in it.
    std::uint64_t GlyphStamp() const { return mList.Glyphs().Stamp(); }
    /// Where Glyph paints a glyph, still without colours; nothing for a blank.
    std::optional<GlyphQuad> PlaceGlyph(char32_t code, Vec2 pen, float fontSize, bool outline);
    /// Paints a glyph that PlaceGlyph placed, as Glyph does.
    void PaintGlyph(GlyphQuad quad, const Corners& colors);

private:
    void StartKeeping(KeptPaint& kept);
    void StopKeeping();
    void Quad(const Brush& brush, const std::array<Vec2, 4>& corners, const Rect& uv, const Corners& colors);
    /// Paints corners that Quad has set out, in these colours.
    void Quad(const Brush& brush, std::array<Point, 4> quad, const Corners& colors);
    /// Keeps what lies inside a region of the polygon; false when nothing is left.
    bool Clip(const Region& region);
    /// Clip, or what it made of the very same polygon before, if the region still knows.
    bool RememberedClip(const Region& region);
    void ClipTo(const Region::Edge& edge);
    /// Takes points to the screen; false when one of them is not in front of the camera.
    bool ToScreen(std::span<Point> points) const;
    /// Whether the points lie where the clip needs no look at its edges.
    bool Inside(std::span<const Point> points) const;
    void Emit(std::span<const Point> polygon);

    /// Equal to no colour, not even to itself.
    static constexpr Color kNoColor{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};

    DrawList& mList;
    float mDensity;
    Painting mPainting;
    PaintState mState;
    PaintKey mKey;
    KeptPaint* mKeeping = nullptr;
    /// The raster size of the last glyph's font size, until the next Begin.
    float mGlyphFontSize = std::numeric_limits<float>::quiet_NaN();
    int mGlyphRasterSize = 0;
    Region mCut;
    Brush mBrush;
    /// Where what has been painted since the last Flush goes, once something has.
    DrawList::Batch* mShape = nullptr;
    /// Runs of vertices share a colour, which is tinted and packed once.
    Color mLastColor = kNoColor;
    std::array<std::uint8_t, 4> mLastBytes{};
    std::vector<Point> mPolygon;
    std::vector<Point> mClipped;
};

} // namespace engine
