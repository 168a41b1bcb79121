#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Projection.h"

namespace engine {

/// How the nodes above something bear on its look.
struct PaintState {
    Projection projection;
    /// In screen pixels.
    const Region* clip = nullptr;
    Color tint;
    bool grey = false;
};

/// Turns rectangles in a node's own space into clipped triangles on a draw list.
class Painter {
public:
    /// The colours at the bottom left, bottom right, top right and top left.
    using Corners = std::array<Color, 4>;

    /// `density` is how many texels of a glyph should go to a screen pixel.
    Painter(DrawList& list, float density) : mList(list), mDensity(density) {}

    /// Starts on another node.
    void Begin(const PaintState& state);
    /// Hands what has been painted to the list.
    void Flush();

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

private:
    void Quad(const Brush& brush, const std::array<Vec2, 4>& corners, const Rect& uv, const Corners& colors);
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
    PaintState mState;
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
