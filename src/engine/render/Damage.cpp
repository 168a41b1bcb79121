/*
 * Finds the rectangles in which a draw list differs from the one before, by comparing one hash for
 * each tile. Find sets the grid, has Hash split the batches into pieces and mix each piece into
 * the tiles under it, and marks the tiles whose hashes changed. Gather turns marked tiles into
 * rectangles, and MarkCutShapes marks more tiles and has them gathered again while a rectangle
 * cuts a grey shape. The area, grid and scale must be set before anything calls TilesOf, and the
 * new hashes stay behind for the next call.
 */
#include "engine/render/Damage.h"

#include "engine/render/Screen.h"

#include <string_view>

namespace engine {
namespace {

/// More rectangles than this are joined: each one draws every batch that reaches into it.
constexpr std::size_t kMostRectangles = 12;
/// Joining rectangles can cut through more grey shapes; after this many rounds the whole picture is drawn.
constexpr int kRounds = 4;
/// Runs of changed tiles in a row that are closer than this stay one.
constexpr int kJoinedGap = 1;

// Odd, so multiplying by it modulo 2^64 maps no two values to the same one.
constexpr std::uint64_t kMix = 0x100000001b3ULL;

// Depends on the order of the calls: the same two shapes drawn the other way round give a tile
// another hash.
std::uint64_t Mixed(std::uint64_t hash, std::uint64_t value)
{
    return (hash ^ value) * kMix + (value >> 29U);
}

// Art is known by its address, not by its pixels, so new pixels behind the same pointer do not
// show up as a change here. Doubling the kind leaves the lowest bit for additive: kind 1 gives 2,
// or 3 when additive.
std::uint64_t BrushKey(const Brush& brush, const void* glyphs)
{
    const void* art = nullptr;
    switch (brush.kind) {
    case Brush::Kind::Page: art = brush.sprite->texture.get(); break;
    case Brush::Kind::GreySprite: art = brush.sprite.get(); break;
    case Brush::Kind::Glyphs: art = glyphs; break;
    case Brush::Kind::Solid: break;
    }
    const auto kind = static_cast<std::uint64_t>(brush.kind) * 2 + (brush.additive ? 1 : 0);
    return Mixed(std::hash<const void*>()(art), kind);
}

// Hashes raw memory, so the item type must have no padding, whose bytes could differ between equal
// items.
template <class T>
std::uint64_t BytesHash(std::span<const T> items)
{
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(items.data()), items.size_bytes()});
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

int Area(const SDL_Rect& rect)
{
    return rect.w * rect.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect both{};
    SDL_UnionRect(&a, &b, &both);
    return both;
}

} // namespace

std::span<const SDL_Rect> Damage::Find(const DrawList& list, const SDL_Rect& area, const void* glyphs,
                                       std::size_t batches)
{
    const std::span<const DrawList::Batch> counted = list.Batches().first(std::min(batches, list.Batches().size()));
    // Must come before mArea is overwritten, since Remembers compares against the old one. With no
    // old tiles the counts differ below, and every tile is marked as changed.
    if (!Remembers(area))
        mTiles.clear();
    mArea = area;
    // Rounded up, so that a partial tile at the edge counts: 100 pixels make (100 + 15) / 16 = 7
    // columns.
    mColumns = (area.w + kTile - 1) / kTile;
    mRows = (area.h + kTile - 1) / kTile;
    mScale = Vec2(area.w, area.h) / Screen::kSize;
    Hash(counted, list.background, glyphs);
    const std::size_t count = mNext.size();
    mChanged.assign(count, mTiles.size() != count);
    for (std::size_t tile = 0; tile < count && mTiles.size() == count; ++tile)
        mChanged[tile] = mNext[tile] != mTiles[tile];
    // From here mTiles holds this frame for the next call, and mNext holds the old hashes only for
    // their memory.
    mTiles.swap(mNext);

    Gather();
    // Marking a cut shape's tiles can make a rectangle grow into another grey shape, hence the
    // repeat. If the check still finds a cut after four more gatherings, one rectangle takes in
    // the whole grid, which contains the tiles of every piece.
    for (int round = 0; MarkCutShapes(counted); ++round) {
        if (round == kRounds) {
            mRectangles.assign(1, {0, 0, mColumns, mRows});
            break;
        }
        Gather();
    }
    // From tiles to pixels; the last column and row may be cut short by the edge.
    for (SDL_Rect& rect : mRectangles) {
        // In an area 100 pixels wide, the last column starts at 96 and would reach 112; the
        // intersection ends it at 100.
        rect = {area.x + rect.x * kTile, area.y + rect.y * kTile, rect.w * kTile, rect.h * kTile};
        SDL_IntersectRect(&rect, &area, &rect);
    }
    return mRectangles;
}

SDL_Rect Damage::TilesOf(const Vec4& box) const
{
    // Relative to the area's corner, not to the target. At a scale of 1, a box from 20 to 30
    // widens to 19 to 31 and stays in column 1; one that ends at 31 reaches pixel 32 and so column
    // 2 as well.
    const float left = box.x * mScale.x - 1;
    const float top = box.y * mScale.y - 1;
    const float right = box.z * mScale.x + 1;
    const float bottom = box.w * mScale.y + 1;
    // Has to come before the clamping, which would otherwise put a box outside the area into a
    // tile at its edge. The empty result makes the callers' loops do nothing.
    if (right < 0 || bottom < 0 || left >= static_cast<float>(mArea.w) || top >= static_cast<float>(mArea.h))
        return {};
    const auto tile = [](float pixel, int count) {
        return std::clamp(static_cast<int>(std::floor(pixel / kTile)), 0, count - 1);
    };
    const int column = tile(left, mColumns);
    const int row = tile(top, mRows);
    return {column, row, tile(right, mColumns) - column + 1, tile(bottom, mRows) - row + 1};
}

/// Of the corners, and of the triangles counted from the first corner.
std::uint64_t Damage::HashOf(std::span<const DrawList::Vertex> vertices, std::span<const int> indices, int first,
                             glm::ivec2 texels)
{
    // The software renderer halves a long triangle at its exact middle, which whole pixels alone do not tell.
    const Vec4 box = BoxAround(vertices);
    // No side of a triangle is longer than the diagonal of the box around it. At a scale of 1, a
    // box of 300 by 200 has a diagonal of about 361 and is snapped; one of 300 by 300 has about
    // 424 and keeps its exact corners.
    const bool isSnapped = texels.x > 0 && texels.y > 0 &&
                           glm::length(Vec2(box.z - box.x, box.w - box.y) * mScale) < kLongestSoftwareSide - 1;
    std::uint64_t hash = 0;
    if (isSnapped) {
        // As the rasterizer converts them.
        const Vec2 origin(mArea.x, mArea.y);
        const Vec2 count(texels);
        // At a scale of 1 and an origin of 0, corners at 10.2 and 10.4 both become 10, so a move
        // between them leaves the hash alone.
        mSnapped.clear();
        for (const DrawList::Vertex& v : vertices) {
            mSnapped.push_back({glm::round(origin + Vec2(v.position) * mScale),
                                glm::round(Vec2(Clamp01(v.uv.x), Clamp01(v.uv.y)) * count), v.color});
        }
        hash = BytesHash(std::span<const Snapped>(mSnapped));
    } else {
        hash = BytesHash(vertices);
    }
    // Counting from the piece's least corner keeps the hash when the piece lands elsewhere in its
    // batch: corners 40, 41, 42 with a first of 40 count as 0, 1, 2.
    for (const int index : indices)
        hash = hash * kMix + static_cast<std::uint64_t>(index - first);
    return hash;
}

void Damage::Split(const DrawList::Batch& batch, const DrawList::Shape& shape, glm::ivec2 texels,
                   std::vector<Piece>& pieces)
{
    const std::span<const int> indices = std::span(batch.indices).subspan(shape.firstIndex, shape.indexCount);
    const std::size_t triangles = indices.size() / 3;
    if (triangles == 0)
        return;
    const auto corners = [&](std::size_t triangle) { return indices.subspan(triangle * 3, 3); };
    // Filled from the back, so each entry is the least corner used from that triangle on. The
    // extra entry at the end is larger than any corner, which makes the last triangle always close
    // its piece.
    mLeastFrom.resize(triangles + 1);
    mLeastFrom[triangles] = std::numeric_limits<int>::max();
    for (std::size_t triangle = triangles; triangle-- > 0;)
        mLeastFrom[triangle] = std::min(mLeastFrom[triangle + 1], std::ranges::min(corners(triangle)));
    // A piece ends where no corner of it is used again.
    std::size_t first = 0;
    int least = std::numeric_limits<int>::max();
    int most = -1;
    for (std::size_t triangle = 0; triangle < triangles; ++triangle) {
        least = std::min(least, std::ranges::min(corners(triangle)));
        most = std::max(most, std::ranges::max(corners(triangle)));
        // With triangles 0 1 2, 2 1 3 and 4 5 6, the first has a most of 2 while corner 1 is still
        // to come, so it stays open. After the second, 3 is below 4, and corners 0 to 3 become a
        // piece.
        if (most >= mLeastFrom[triangle + 1])
            continue;
        const auto own =
            std::span(batch.vertices).subspan(std::size_t(least), std::size_t(most) - std::size_t(least) + 1);
        const auto triangleIndices = indices.subspan(first * 3, (triangle + 1 - first) * 3);
        pieces.push_back({BoxAround(own), HashOf(own, triangleIndices, least, texels), shape.firstIndex + first * 3,
                          triangleIndices.size()});
        first = triangle + 1;
        least = std::numeric_limits<int>::max();
        most = -1;
    }
}

void Damage::Hash(std::span<const DrawList::Batch> batches, const Color& background, const void* glyphs)
{
    // Only ever grows, so that the inner vectors keep their memory; entries past this frame's
    // batches are not refreshed.
    if (mPieces.size() < batches.size())
        mPieces.resize(batches.size());
    for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        mPieces[batch].clear();
        const glm::ivec2 texels = mTexels ? mTexels(batches[batch].brush) : glm::ivec2(0);
        for (const DrawList::Shape& shape : batches[batch].shapes)
            Split(batches[batch], shape, texels, mPieces[batch]);
    }

    // Each tile starts from the background, so a new background colour changes them all, even
    // those that no shape covers.
    const std::uint64_t start =
        std::hash<std::string_view>()({reinterpret_cast<const char*>(&background), sizeof(background)});
    mNext.assign(std::size_t(mColumns) * std::size_t(mRows), start);
    mLooks.assign(batches.size(), 0);
    for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        const std::uint64_t brush = BrushKey(batches[batch].brush, glyphs);
        mLooks[batch] = brush;
        for (const Piece& piece : mPieces[batch]) {
            // The batch's number is left out: a piece that moves to another batch with the same
            // brush keeps its tiles' hashes, as long as the order within each tile holds.
            const std::uint64_t hash = Mixed(piece.hash, brush);
            mLooks[batch] = Mixed(mLooks[batch], hash);
            const SDL_Rect tiles = TilesOf(piece.box);
            for (int row = tiles.y; row < tiles.y + tiles.h; ++row) {
                for (int column = tiles.x; column < tiles.x + tiles.w; ++column) {
                    std::uint64_t& tile = mNext[std::size_t(row) * mColumns + column];
                    tile = Mixed(tile, hash);
                }
            }
        }
    }
}

bool Damage::MarkCutShapes(std::span<const DrawList::Batch> batches)
{
    bool marked = false;
    for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        if (batches[batch].brush.kind != Brush::Kind::GreySprite)
            continue;
        for (const Piece& piece : mPieces[batch]) {
            const SDL_Rect tiles = TilesOf(piece.box);
            // A piece outside the area has an empty rectangle, which intersects nothing and so is
            // never cut.
            const bool isCut = std::ranges::any_of(mRectangles, [&](const SDL_Rect& rect) {
                return SDL_HasIntersection(&rect, &tiles) && !Contains(rect, tiles);
            });
            if (!isCut)
                continue;
            marked = true;
            for (int row = tiles.y; row < tiles.y + tiles.h; ++row) {
                for (int column = tiles.x; column < tiles.x + tiles.w; ++column)
                    mChanged[std::size_t(row) * mColumns + column] = true;
            }
        }
    }
    return marked;
}

void Damage::Gather()
{
    mRectangles.clear();
    // Rectangles, in tiles, that reached down to the row before.
    std::vector<std::size_t> open;
    std::vector<std::size_t> reaching;
    for (int row = 0; row < mRows; ++row) {
        reaching.clear();
        for (int column = 0; column < mColumns;) {
            if (!mChanged[std::size_t(row) * mColumns + column]) {
                ++column;
                continue;
            }
            Span run{column, column};
            // Looks at most kJoinedGap past the last changed tile. With a gap of 1, changed
            // columns 3, 4 and 6 give the runs 3 to 4 and 6 alone.
            for (int next = column + 1; next < mColumns && next <= run.last + kJoinedGap; ++next) {
                if (mChanged[std::size_t(row) * mColumns + next])
                    run.last = next;
            }
            column = run.last + 1;
            const SDL_Rect piece{run.first, row, run.last - run.first + 1, 1};
            // Touching sides are enough: a run over columns 5 to 6 joins a rectangle over 2 to 4,
            // which then spans 2 to 6. Indices are kept rather than references because adding a
            // rectangle can move the others.
            const auto above = std::ranges::find_if(open, [&](std::size_t index) {
                const SDL_Rect& rect = mRectangles[index];
                return rect.x <= piece.x + piece.w && piece.x <= rect.x + rect.w;
            });
            if (above == open.end()) {
                reaching.push_back(mRectangles.size());
                mRectangles.push_back(piece);
            } else {
                mRectangles[*above] = Union(mRectangles[*above], piece);
                reaching.push_back(*above);
            }
        }
        open.swap(reaching);
    }
    // Only after the last row, since erasing rectangles would upset the indices in open.
    Merge();
}

void Damage::Merge()
{
    while (mRectangles.size() > kMostRectangles) {
        std::pair<std::size_t, std::size_t> best{0, 1};
        int leastGrowth = std::numeric_limits<int>::max();
        for (std::size_t a = 0; a < mRectangles.size(); ++a) {
            for (std::size_t b = a + 1; b < mRectangles.size(); ++b) {
                // The tiles that joining would add: single tiles in columns 0 and 2 of a row give
                // 3 - 1 - 1 = 1. Overlapping rectangles can come out below zero, which puts them
                // first.
                const int growth =
                    Area(Union(mRectangles[a], mRectangles[b])) - Area(mRectangles[a]) - Area(mRectangles[b]);
                if (growth < leastGrowth) {
                    leastGrowth = growth;
                    best = {a, b};
                }
            }
        }
        mRectangles[best.first] = Union(mRectangles[best.first], mRectangles[best.second]);
        // The second index is always the larger, so erasing it leaves the first in place.
        mRectangles.erase(mRectangles.begin() + static_cast<std::ptrdiff_t>(best.second));
    }
}

} // namespace engine
