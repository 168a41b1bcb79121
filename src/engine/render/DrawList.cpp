/*
 * Gathers shapes into batches that share a brush, moving a shape to an earlier batch only past
 * batches it does not overlap. The first mUsed batches are in drawing order, and the one after
 * them is an empty spare for a shape that may need its own. Add copies a finished shape in, while
 * Open lets the caller write one in place until Close; both pick a batch with PlaceFor and end in
 * Settle, which records the shape.
 */
#include "engine/render/DrawList.h"

namespace engine {

// Needs at least one vertex, since the box starts from the first.
Vec4 BoxAround(std::span<const DrawList::Vertex> vertices)
{
    const Vec2 first = vertices[0].position;
    Vec4 box(first, first);
    for (const DrawList::Vertex& vertex : vertices) {
        box.x = std::min(box.x, vertex.position.x);
        box.y = std::min(box.y, vertex.position.y);
        box.z = std::max(box.z, vertex.position.x);
        box.w = std::max(box.w, vertex.position.y);
    }
    return box;
}

namespace {

// Boxes that only share an edge do not overlap: 0 to 10 and 10 to 20 fail because 10 < 10 is
// false.
bool Overlaps(Vec4 one, Vec4 other)
{
    // Without a branch for each side: most boxes that a shape is tried against lie apart from it on some side.
    return (other.x < one.z) & (one.x < other.z) & (other.y < one.w) & (one.y < other.w);
}

bool Overlaps(const DrawList::Batch& batch, Vec4 box)
{
    // The bounds rule out most batches cheaply, but they also span the gaps between shapes, so a
    // hit is checked against each box.
    return Overlaps(batch.bounds, box) &&
           std::ranges::any_of(batch.boxes, [&](const Vec4& other) { return Overlaps(other, box); });
}

} // namespace

void DrawList::Clear()
{
    // Drops a shape still open without settling it. The batches are emptied rather than erased, so
    // their vectors keep their memory.
    mOpen.reset();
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
        Close();
    else
        Add(brush, vertices, indices, BoxAround(vertices));
}

void DrawList::Add(const Brush& brush, std::span<const Vertex> vertices, std::span<const int> indices, Vec4 box)
{
    // An open shape must be settled first, or the new vertices could land behind its unfinished
    // ones and be taken for part of it.
    Close();
    if (vertices.empty())
        return;
    if (mUsed == mBatches.size())
        mBatches.emplace_back();
    mBatches[mUsed].brush = brush;
    const Place place = PlaceFor(brush, box);
    const std::size_t at = place.isNew ? mUsed : place.batch;
    Batch& batch = mBatches[at];
    const Draft draft{at, batch.vertices.size(), batch.indices.size()};
    batch.vertices.insert(batch.vertices.end(), vertices.begin(), vertices.end());
    const int base = static_cast<int>(draft.firstVertex);
    batch.indices.resize(draft.firstIndex + indices.size());
    // The caller's indices count from the shape's own first vertex: in a batch that already holds
    // 8 vertices, 0, 1, 2 become 8, 9, 10.
    std::ranges::transform(indices, batch.indices.begin() + static_cast<std::ptrdiff_t>(draft.firstIndex),
                           [base](int index) { return base + index; });
    Settle(draft, place, box);
}

// Here `first` is a forecast of the shape's box; if it proves right, Close need not search again.
// The caller may only append, with indices that count from the batch's first vertex, as Move
// relies on both.
DrawList::Batch& DrawList::Open(const Brush& brush, Vec4 first)
{
    Close();
    // The spare batch past those in use holds the shape's brush, in case the shape needs a batch of its own.
    if (mUsed == mBatches.size())
        mBatches.emplace_back();
    mBatches[mUsed].brush = brush;
    const Place place = PlaceFor(brush, first);
    const std::size_t batch = place.isNew ? mUsed : place.batch;
    mOpen = Opened{{batch, mBatches[batch].vertices.size(), mBatches[batch].indices.size()}, first, place};
    return mBatches[batch];
}

const DrawList::Batch* DrawList::Close()
{
    if (!mOpen)
        return nullptr;
    const Opened opened = *std::exchange(mOpen, std::nullopt);
    const Batch& written = mBatches[opened.draft.batch];
    // Without vertices there is no box to take, and no shape is recorded.
    if (written.vertices.size() == opened.draft.firstVertex)
        return nullptr;
    const Vec4 box = BoxAround(std::span(written.vertices).subspan(opened.draft.firstVertex));
    // Nothing else has been placed since the shape was opened.
    const Place place = box == opened.first ? opened.place : PlaceFor(mBatches[mUsed].brush, box);
    return &Settle(opened.draft, place, box);
}

DrawList::Batch& DrawList::Settle(Draft draft, const Place& place, Vec4 box)
{
    const std::size_t spare = mUsed;
    if (place.isNew) {
        if (draft.batch != spare)
            draft = Move(draft, mBatches[spare]);
        // Those that it goes before move up by one, each once.
        Batch added = std::move(mBatches[spare]);
        const auto at = mBatches.begin();
        // With 5 batches in use and a place of 2, batches 4, 3 and 2 move to 5, 4 and 3, and the
        // spare goes in at 2.
        std::move_backward(at + static_cast<std::ptrdiff_t>(place.batch), at + static_cast<std::ptrdiff_t>(spare),
                           at + static_cast<std::ptrdiff_t>(spare + 1));
        mBatches[place.batch] = std::move(added);
        ++mUsed;
    } else if (draft.batch != place.batch) {
        draft = Move(draft, mBatches[place.batch]);
    }
    // The draft's offsets count within its batch, so they still hold after the batch itself has
    // moved.
    Batch& batch = mBatches[place.batch];
    batch.boxes.push_back(box);
    Vec4& bounds = batch.bounds;
    bounds = {std::min(bounds.x, box.x), std::min(bounds.y, box.y), std::max(bounds.z, box.z),
              std::max(bounds.w, box.w)};
    batch.shapes.push_back({draft.firstVertex, draft.firstIndex, batch.indices.size() - draft.firstIndex});
    return batch;
}

// Takes everything from the draft's start to the end of its batch, so the draft must be the last
// thing there, and `to` must be another batch. A draft that goes from vertex 12 to vertex 4 has
// its indices shifted by -8.
DrawList::Draft DrawList::Move(const Draft& draft, Batch& to)
{
    Batch& from = mBatches[draft.batch];
    const Draft moved{static_cast<std::size_t>(&to - mBatches.data()), to.vertices.size(), to.indices.size()};
    to.vertices.insert(to.vertices.end(), from.vertices.begin() + static_cast<std::ptrdiff_t>(draft.firstVertex),
                       from.vertices.end());
    const int shift = static_cast<int>(moved.firstVertex) - static_cast<int>(draft.firstVertex);
    const auto indices = std::span(from.indices).subspan(draft.firstIndex);
    to.indices.resize(moved.firstIndex + indices.size());
    std::ranges::transform(indices, to.indices.begin() + static_cast<std::ptrdiff_t>(moved.firstIndex),
                           [shift](int index) { return index + shift; });
    from.vertices.resize(draft.firstVertex);
    from.indices.resize(draft.firstIndex);
    return moved;
}

DrawList::Place DrawList::PlaceFor(const Brush& brush, Vec4 box) const
{
    // The earliest batch that will do leaves the most room for what is later drawn above this shape.
    std::optional<std::size_t> found;
    std::size_t earliest = mUsed;
    for (; earliest > 0; --earliest) {
        const Batch& batch = mBatches[earliest - 1];
        // Tested before the overlap, because a shape may join a matching batch that it overlaps:
        // it is drawn after what is already there. Take brushes A, B, A and a shape that overlaps
        // only the middle batch. With brush A it joins batch 2; with a fourth brush it gets a new
        // batch at 2, below the old one.
        if (batch.brush.Matches(brush))
            found = earliest - 1;
        if (Overlaps(batch, box))
            break;
    }
    return found ? Place{*found, false} : Place{earliest, true};
}

} // namespace engine
