#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Sdl.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

namespace engine {

/// Where a frame differs from the one drawn before it into the same place. The picture is cut into tiles, and each
/// tile is known by the shapes that cover it, in the order in which they are drawn, with their art: a tile whose
/// shapes are all as before shows the same pixels as before.
class Damage {
public:
    static constexpr int kTile = 16;
    /// The software renderer is given no triangle with a longer side, in pixels: a longer one goes in halves.
    static constexpr float kLongestSoftwareSide = 400;

    /// Triangles of a shape that share no corner with the others, so that SDL pairs none of them with one beyond them:
    /// they are drawn the same wherever they are in a draw call, for as long as they stay as they are.
    struct Piece {
        Vec4 box;
        /// Of the corners and the triangles, which tells a piece that is drawn as before.
        std::uint64_t hash;
        /// Where its triangles are in the batch's indices.
        std::size_t firstIndex;
        std::size_t indexCount;
    };

    /// Forgets the last frame, so that the next one differs everywhere.
    void Forget() { mTiles.clear(); }
    bool Remembers(const SDL_Rect& area) const { return !mTiles.empty() && SDL_RectEquals(&area, &mArea); }

    /// The rectangles of `area` to draw `list` again in, none when it looks as the last one did. `glyphs` stands for
    /// what the glyph texture holds. Copies that SDL stretches would come out otherwise when they are cut, so a
    /// rectangle never cuts through a grey shape, the one kind that is not drawn from a kept stretch. Only the first
    /// `batches` of the list count.
    std::span<const SDL_Rect> Find(const DrawList& list, const SDL_Rect& area, const void* glyphs,
                                   std::size_t batches = std::numeric_limits<std::size_t>::max());
    /// Tells the texels across and down of a brush's texture, or none where it is not known yet. A shape of a brush
    /// whose texels are known is then known by what the software renderer is given of it, in whole pixels and texels,
    /// so that one that moves by less than a pixel draws as before. Without it, by its exact corners.
    void KnowTexels(std::function<glm::ivec2(const Brush&)> texels) { mTexels = std::move(texels); }
    /// Those of the list's batch of this place, as the last Find found them.
    std::span<const Piece> PiecesOf(std::size_t batch) const { return mPieces[batch]; }
    /// For each batch that the last Find looked at, a hash of its art and of all its pieces.
    std::span<const std::uint64_t> Looks() const { return mLooks; }

private:
    struct Span {
        int first;
        int last;
    };

    /// The tiles that a box of screen pixels touches, with a pixel of margin for the rounding of its edges.
    SDL_Rect TilesOf(const Vec4& box) const;
    void Split(const DrawList::Batch& batch, const DrawList::Shape& shape, glm::ivec2 texels,
               std::vector<Piece>& pieces);
    std::uint64_t HashOf(std::span<const DrawList::Vertex> vertices, std::span<const int> indices, int first,
                         glm::ivec2 texels);
    void Hash(std::span<const DrawList::Batch> batches, const Color& background, const void* glyphs);
    /// Marks the tiles of the grey shapes that a rectangle cuts through; false when there were none.
    bool MarkCutShapes(std::span<const DrawList::Batch> batches);
    void Gather();
    void Merge();

    std::function<glm::ivec2(const Brush&)> mTexels;
    SDL_Rect mArea{};
    int mColumns = 0;
    int mRows = 0;
    Vec2 mScale{1};
    std::vector<std::uint64_t> mTiles;
    std::vector<std::uint64_t> mNext;
    std::vector<bool> mChanged;
    std::vector<SDL_Rect> mRectangles;
    /// For each batch; kept, as the rest, for their memory.
    std::vector<std::vector<Piece>> mPieces;
    std::vector<std::uint64_t> mLooks;
    /// The least corner of each triangle of a shape and of those after it.
    std::vector<int> mLeastFrom;
    /// What the software renderer is given of a piece's corners.
    struct Snapped {
        Vec2 position;
        Vec2 texel;
        std::array<std::uint8_t, 4> color;
    };
    std::vector<Snapped> mSnapped;
};

} // namespace engine
