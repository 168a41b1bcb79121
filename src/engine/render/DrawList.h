#pragma once

#include "engine/assets/Asset.h"
#include "engine/text/GlyphAtlas.h"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

/// What triangles are filled with.
struct Brush {
    enum class Kind { Solid, Page, GreySprite, Glyphs };

    Kind kind = Kind::Solid;
    /// For a page, any of its sprites.
    SpritePtr sprite;
    bool additive = false;

    /// Whether both can be served by one draw call. Asked for every quad painted and every batch that a shape passes.
    bool Matches(const Brush& other) const
    {
        if (kind != other.kind || additive != other.additive)
            return false;
        return kind == Kind::Page ? sprite->texture == other.sprite->texture : sprite == other.sprite;
    }
};

/// A frame's triangles, gathered into as few draw calls as the order of overlapping things allows.
class DrawList {
public:
    /// A Vec2's two floats, laid out as it lays them out, which copy as plain bytes: glm's zeroing constructors make
    /// a Vec2 copy itself float by float, and every picture copies the corners of all kept shapes into the list.
    struct Pair {
        float x;
        float y;

        Pair() = default;
        constexpr Pair(float x, float y) : x(x), y(y) {}
        constexpr Pair(Vec2 v) : x(v.x), y(v.y) {}
        constexpr operator Vec2() const { return {x, y}; }
    };

    struct Vertex {
        /// In screen pixels from the top left.
        Pair position;
        std::array<std::uint8_t, 4> color;
        Pair uv;
    };
    static_assert(std::is_trivial_v<Vertex>, "shapes are copied into the list as bytes");

    /// The bounds of a batch that holds no shape, which overlap nothing.
    static inline const Vec4 kNoBounds{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity()};

    /// Where a shape's corners and triangles are in its batch.
    struct Shape {
        std::size_t firstVertex;
        std::size_t firstIndex;
        std::size_t indexCount;
    };

    /// One draw call.
    struct Batch {
        Brush brush;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        /// What each shape in it covers, as left, top, right, bottom.
        std::vector<Vec4> boxes;
        /// In the order of the boxes.
        std::vector<Shape> shapes;
        /// Around all of the boxes, which spares a shape that lies apart from them a look at each.
        Vec4 bounds = kNoBounds;
    };

    Color background = Color::Black();

    std::span<const Batch> Batches() const { return std::span(mBatches).first(mUsed); }
    GlyphAtlas& Glyphs() { return mGlyphs; }

    /// Empties the list but keeps its memory and its glyphs.
    void Clear();
    /// Adds a shape above everything that it overlaps.
    void Add(const Brush& brush, std::span<const Vertex> vertices, std::span<const int> indices);
    /// As Add, for a shape whose box, as BoxAround gives it, is known; its indices count from its first corner.
    void Add(const Brush& brush, std::span<const Vertex> vertices, std::span<const int> indices, Vec4 box);

    /// Where a shape is written in place, its indices counted from the start of `vertices`, until Close places it
    /// above everything that it overlaps. `first` is the box around its first part, as BoxAround gives it: the batch
    /// where that part alone would go is where nearly every shape goes, and writing into it spares a copy.
    Batch& Open(const Brush& brush, Vec4 first);
    /// Whether a shape is open.
    bool IsOpen() const { return mOpen.has_value(); }
    /// Places the open shape, if any, and gives the batch that it ends; one that holds no corner is dropped.
    const Batch* Close();

private:
    /// Where a shape with this box goes: an existing batch, or a new one at the place given.
    struct Place {
        std::size_t batch;
        bool isNew;
    };
    /// Where the open shape's corners and triangles begin in the batch that it is written into.
    struct Draft {
        std::size_t batch;
        std::size_t firstVertex;
        std::size_t firstIndex;
    };
    /// The open shape, and where its first part would go: the shape goes there too if it covers no more.
    struct Opened {
        Draft draft;
        Vec4 first;
        Place place;
    };

    Place PlaceFor(const Brush& brush, Vec4 box) const;
    /// Puts a shape, written at the end of a batch, where the place says; a new batch there holds the spare's brush.
    Batch& Settle(Draft draft, const Place& place, Vec4 box);
    /// Moves the open shape's corners and triangles to the end of another batch, and tells where they are now.
    Draft Move(const Draft& draft, Batch& to);

    std::vector<Batch> mBatches;
    std::size_t mUsed = 0;
    std::optional<Opened> mOpen;
    GlyphAtlas mGlyphs;
};

/// The smallest box, as left, top, right and bottom, that holds these corners; there must be one at least.
Vec4 BoxAround(std::span<const DrawList::Vertex> vertices);

} // namespace engine
