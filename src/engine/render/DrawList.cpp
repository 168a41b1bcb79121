#include "engine/render/DrawList.h"

namespace engine {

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

namespace {

bool Overlaps(Vec4 one, Vec4 other)
{
    return other.x < one.z && one.x < other.z && other.y < one.w && one.y < other.w;
}

bool Overlaps(const DrawList::Batch& batch, Vec4 box)
{
    return Overlaps(batch.bounds, box) &&
           std::ranges::any_of(batch.boxes, [&](const Vec4& other) { return Overlaps(other, box); });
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
        batch.shapes.clear();
        batch.bounds = kNoBounds;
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
    Vec4& bounds = batch.bounds;
    bounds = {std::min(bounds.x, box.x), std::min(bounds.y, box.y), std::max(bounds.z, box.z),
              std::max(bounds.w, box.w)};
    batch.shapes.push_back({std::size_t(base), batch.indices.size() - indices.size(), indices.size()});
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
