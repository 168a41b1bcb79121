#include "engine/render/DrawList.h"

#include <string_view>

namespace engine {
namespace {

Vec4 BoxAround(std::span<const DrawList::Vertex> vertices)
{
    Vec4 box(vertices[0].position, vertices[0].position);
    for (const DrawList::Vertex& vertex : vertices) {
        box.x = std::min(box.x, vertex.position.x);
        box.y = std::min(box.y, vertex.position.y);
        box.z = std::max(box.z, vertex.position.x);
        box.w = std::max(box.w, vertex.position.y);
    }
    return box;
}

/// Of the corners, and of the triangles counted from the first corner.
std::uint64_t HashOf(std::span<const DrawList::Vertex> vertices, std::span<const int> indices, int first)
{
    std::uint64_t hash =
        std::hash<std::string_view>()({reinterpret_cast<const char*>(vertices.data()), vertices.size_bytes()});
    for (const int index : indices)
        hash = hash * 0x100000001b3ULL + static_cast<std::uint64_t>(index - first);
    return hash;
}

bool Overlaps(const DrawList::Batch& batch, Vec4 box)
{
    return std::ranges::any_of(batch.boxes, [&](const Vec4& other) {
        return other.x < box.z && box.x < other.z && other.y < box.w && box.y < other.w;
    });
}

} // namespace

bool Brush::Matches(const Brush& other) const
{
    if (kind != other.kind || additive != other.additive)
        return false;
    return kind == Kind::Page ? sprite->texture == other.sprite->texture : sprite == other.sprite;
}

void DrawList::Clear()
{
    for (Batch& batch : mBatches) {
        batch.brush = {};
        batch.vertices.clear();
        batch.indices.clear();
        batch.boxes.clear();
        batch.pieces.clear();
    }
    mUsed = 0;
    background = Color::Black();
}

void DrawList::Add(const Brush& brush, std::span<const Vertex> vertices, std::span<const int> indices)
{
    if (vertices.empty())
        return;
    const Vec4 box = BoxAround(vertices);
    Batch& batch = BatchFor(brush, box);
    const int base = static_cast<int>(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), vertices.begin(), vertices.end());
    for (const int index : indices)
        batch.indices.push_back(base + index);
    batch.boxes.push_back(box);
    AddPieces(batch, vertices, indices, box);
}

void DrawList::AddPieces(Batch& batch, std::span<const Vertex> vertices, std::span<const int> indices, const Vec4& box)
{
    const std::size_t start = batch.indices.size() - indices.size();
    const std::size_t triangles = indices.size() / 3;
    if (triangles <= 2) {
        batch.pieces.push_back({box, HashOf(vertices, indices, 0), start, indices.size()});
        return;
    }
    const auto corners = [&](std::size_t triangle) { return indices.subspan(triangle * 3, 3); };
    mLeastFrom.resize(triangles + 1);
    mLeastFrom[triangles] = std::numeric_limits<int>::max();
    for (std::size_t triangle = triangles; triangle-- > 0;)
        mLeastFrom[triangle] = std::min(mLeastFrom[triangle + 1], std::ranges::min(corners(triangle)));
    // A piece ends where no corner of it is used again, so SDL can pair none of its triangles with one after it.
    std::size_t first = 0;
    int least = std::numeric_limits<int>::max();
    int most = -1;
    for (std::size_t triangle = 0; triangle < triangles; ++triangle) {
        least = std::min(least, std::ranges::min(corners(triangle)));
        most = std::max(most, std::ranges::max(corners(triangle)));
        if (most >= mLeastFrom[triangle + 1])
            continue;
        const auto own = vertices.subspan(least, most - least + 1);
        const auto triangleIndices = indices.subspan(first * 3, (triangle + 1 - first) * 3);
        batch.pieces.push_back(
            {BoxAround(own), HashOf(own, triangleIndices, least), start + first * 3, triangleIndices.size()});
        first = triangle + 1;
        least = std::numeric_limits<int>::max();
        most = -1;
    }
}

DrawList::Batch& DrawList::BatchFor(const Brush& brush, Vec4 box)
{
    // The earliest batch that will do leaves the most room for what is later drawn above this shape.
    Batch* found = nullptr;
    std::size_t earliest = mUsed;
    for (; earliest > 0; --earliest) {
        if (mBatches[earliest - 1].brush.Matches(brush))
            found = &mBatches[earliest - 1];
        if (Overlaps(mBatches[earliest - 1], box))
            break;
    }
    if (found)
        return *found;
    if (mUsed == mBatches.size())
        mBatches.emplace_back();
    const auto spare = mBatches.begin() + static_cast<std::ptrdiff_t>(mUsed++);
    std::rotate(mBatches.begin() + static_cast<std::ptrdiff_t>(earliest), spare, spare + 1);
    mBatches[earliest].brush = brush;
    return mBatches[earliest];
}

} // namespace engine
