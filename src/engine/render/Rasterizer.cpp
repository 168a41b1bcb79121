#include "engine/render/Rasterizer.h"

#include "engine/core/Log.h"
#include "engine/render/PngReader.h"
#include "engine/render/Rounding.h"
#include "engine/render/Screen.h"

#include <SDL_image.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

namespace engine {
namespace {

constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

/// Sends drawing to a texture for as long as it lives, and then back where it went, clipped as it was.
class TargetScope {
public:
    TargetScope(SDL_Renderer* renderer, SDL_Texture& target)
        : mRenderer(renderer), mPrevious(SDL_GetRenderTarget(renderer)), mClip(*renderer)
    {
        CheckSdl(SDL_SetRenderTarget(renderer, &target) == 0, "Drawing to a texture");
    }
    ~TargetScope()
    {
        SDL_SetRenderTarget(mRenderer, mPrevious);
        mClip.Restore();
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
    RenderClip mClip;
};

/// Keeps the brightness, in the bluish stone of the game's palette.
Uint32 Greyed(Uint32 argb)
{
    const Uint32 light = (77 * (argb >> 16u & 0xffu) + 150 * (argb >> 8u & 0xffu) + 29 * (argb & 0xffu)) >> 8u;
    return (argb & 0xff000000u) | light * 84 / 100 << 16u | light * 88 / 100 << 8u | std::min(light + 14, 255u);
}

glm::ivec2 SizeOf(SDL_Texture* texture)
{
    glm::ivec2 size(1);
    if (texture)
        SDL_QueryTexture(texture, nullptr, nullptr, &size.x, &size.y);
    return size;
}

/// The software renderer cuts the fractions off places and sizes separately, which would open seams between slices.
void SnapToPixels(std::span<SDL_Vertex> vertices, Vec2 texels)
{
    const auto snap = [](float uv, float count) { return std::min((RoundHalfAway(uv * count) + 0.05f) / count, 1.0f); };
    for (SDL_Vertex& v : vertices) {
        v.position = {RoundHalfAway(v.position.x), RoundHalfAway(v.position.y)};
        v.tex_coord = {snap(v.tex_coord.x, texels.x), snap(v.tex_coord.y, texels.y)};
    }
}

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b)
{
    const auto mix = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y) / 2); };
    return {
        {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
        {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
        {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

/// The side of a triangle that is cut in halves if it is too long: the first of the longest, as with equal lengths
/// the corners' order tells which side goes in halves.
std::size_t LongestSide(const std::vector<SDL_Vertex>& vertices, std::array<int, 3> corners, float& length)
{
    std::array<float, 3> sides{};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const SDL_FPoint a = vertices[corners[i]].position;
        const SDL_FPoint b = vertices[corners[(i + 1) % 3]].position;
        sides[i] = glm::length(Vec2(a.x - b.x, a.y - b.y));
    }
    const auto longest = static_cast<std::size_t>(std::ranges::max_element(sides) - sides.begin());
    length = sides[longest];
    return longest;
}

/// Halving by the length of a side alone makes neighbours agree on the side that they share.
void AddSplit(std::vector<SDL_Vertex>& vertices, std::array<int, 3> corners, std::vector<int>& indices)
{
    float length = 0;
    const std::size_t longest = LongestSide(vertices, corners, length);
    if (length <= Damage::kLongestSoftwareSide) {
        indices.insert(indices.end(), corners.begin(), corners.end());
        return;
    }
    std::rotate(corners.begin(), corners.begin() + longest, corners.end());
    const int middle = static_cast<int>(vertices.size());
    vertices.push_back(Midpoint(vertices[corners[0]], vertices[corners[1]]));
    AddSplit(vertices, {corners[0], middle, corners[2]}, indices);
    AddSplit(vertices, {middle, corners[1], corners[2]}, indices);
}

/// Whether a box of screen pixels, with a pixel of margin for the rounding of its edges, reaches into a part of the
/// area that the screen is drawn in.
bool Reaches(const Vec4& box, const SDL_Rect& area, const SDL_Rect& part)
{
    const Vec2 scale = Vec2(area.w, area.h) / Screen::kSize;
    const Vec2 origin(area.x, area.y);
    const Vec2 from = origin + Vec2(box.x, box.y) * scale - 1.0f;
    const Vec2 to = origin + Vec2(box.z, box.w) * scale + 1.0f;
    return from.x < static_cast<float>(part.x + part.w) && static_cast<float>(part.x) < to.x &&
           from.y < static_cast<float>(part.y + part.h) && static_cast<float>(part.y) < to.y;
}

[[gnu::noinline]] bool SameRounded(float a, float b)
{
    return RoundHalfAway(a) == RoundHalfAway(b);
}

/// Whether two places come to the same pixel. Places that are equal are equal once rounded, which spares the rounding
/// of nearly every upright corner; the rounding is left out of line, so that the test of equal places is not.
bool SamePixel(float a, float b)
{
    return a == b || SameRounded(a, b);
}

bool StartsWithUprightRectangle(const std::vector<SDL_Vertex>& vertices, std::span<const int> indices)
{
    if (indices.size() < 6 || indices[3] != indices[0] || indices[4] != indices[2])
        return false;
    const SDL_FPoint first = vertices[indices[0]].position;
    const SDL_FPoint opposite = vertices[indices[2]].position;
    const auto isAt = [&](std::size_t i, float x, float y) {
        const SDL_FPoint corner = vertices[indices[i]].position;
        return SamePixel(corner.x, x) && SamePixel(corner.y, y);
    };
    return (isAt(1, first.x, opposite.y) && isAt(5, opposite.x, first.y)) ||
           (isAt(1, opposite.x, first.y) && isAt(5, first.x, opposite.y));
}

/// Room for `more` items beyond those held, growing as push_back would, so that many small additions stay cheap.
template <class Item>
void ReserveMore(std::vector<Item>& items, std::size_t more)
{
    if (items.capacity() - items.size() < more)
        items.reserve(std::max(items.size() + more, 2 * items.capacity()));
}

/// The software renderer's sums overflow in a large textured triangle, unless it is half of an upright rectangle.
/// `starts` gets where the triangles made of each given one begin in `result`, which they are added to.
void SplitLargeTriangles(std::vector<SDL_Vertex>& vertices, std::span<const int> indices, std::vector<int>& result,
                         std::vector<std::uint32_t>& starts)
{
    // Nearly all are upright rectangles, which stay as they are.
    ReserveMore(result, indices.size());
    ReserveMore(starts, indices.size() / 3);
    while (!indices.empty()) {
        const bool isRectangle = StartsWithUprightRectangle(vertices, indices);
        starts.push_back(static_cast<std::uint32_t>(result.size()));
        if (isRectangle) {
            starts.push_back(static_cast<std::uint32_t>(result.size() + 3));
            for (const int index : indices.first(6))
                result.push_back(index);
        } else {
            AddSplit(vertices, {indices[0], indices[1], indices[2]}, result);
        }
        indices = indices.subspan(isRectangle ? 6 : 3);
    }
}

/// Whether SplitLargeTriangles would leave all of the triangles as they are.
bool SplitsNone(const std::vector<SDL_Vertex>& vertices, std::span<const int> indices)
{
    while (!indices.empty()) {
        if (StartsWithUprightRectangle(vertices, indices)) {
            indices = indices.subspan(6);
            continue;
        }
        float length = 0;
        LongestSide(vertices, {indices[0], indices[1], indices[2]}, length);
        if (!(length <= Damage::kLongestSoftwareSide))
            return false;
        indices = indices.subspan(3);
    }
    return true;
}

/// The software renderer paints a rectangle plain white when it spans no texel, as a bar's barely begun middle does.
void WidenEmptySources(std::vector<SDL_Vertex>& vertices, std::span<const int> indices, Vec2 texels)
{
    for (; !indices.empty(); indices = indices.subspan(3)) {
        const SDL_Vertex first = vertices[indices[0]];
        const SDL_Vertex opposite = vertices[indices[2]];
        const bool emptyAcross = first.tex_coord.x == opposite.tex_coord.x;
        const bool emptyDown = first.tex_coord.y == opposite.tex_coord.y;
        // Most rectangles span texels both ways, which is told sooner than whether they are rectangles.
        if ((!emptyAcross && !emptyDown) || !StartsWithUprightRectangle(vertices, indices))
            continue;
        for (const std::size_t corner : {0, 1, 2, 5}) {
            SDL_Vertex& v = vertices[indices[corner]];
            if (emptyAcross && v.position.x > std::min(first.position.x, opposite.position.x))
                v.tex_coord.x = std::min(v.tex_coord.x + 1 / texels.x, 1.0f);
            if (emptyDown && v.position.y > std::min(first.position.y, opposite.position.y))
                v.tex_coord.y = std::min(v.tex_coord.y + 1 / texels.y, 1.0f);
        }
    }
}

/// Puts corners in the pixels of an area.
class Placement {
public:
    explicit Placement(const SDL_Rect& area) : mOrigin(area.x, area.y), mScale(Vec2(area.w, area.h) / Screen::kSize) {}

    SDL_Vertex operator()(const DrawList::Vertex& v) const
    {
        return {{mOrigin.x + v.position.x * mScale.x, mOrigin.y + v.position.y * mScale.y},
                {v.color[0], v.color[1], v.color[2], v.color[3]},
                {Clamp01(v.uv.x), Clamp01(v.uv.y)}};
    }

private:
    Vec2 mOrigin;
    Vec2 mScale;
};

/// Gives `to` what `made` holds, and `made` room for the next. Swapped where that room is not much more than what it
/// holds; swapped always, the room that the largest batch needs would pass to every batch in turn, so it is copied.
template <class Item>
void HandOver(std::vector<Item>& made, std::vector<Item>& to)
{
    if (made.capacity() <= 2 * made.size())
        made.swap(to);
    else
        to.assign(made.begin(), made.end());
}

/// Where each shape's corners end; none unless the shapes hold all of the batch's triangles, in order. Whether each
/// is made of its own corners alone is asked of those made anew, as one made of the corners and triangles of another
/// shape of the last draw is.
bool ShapesEnd(const DrawList::Batch& batch, std::vector<std::size_t>& ends)
{
    ends.clear();
    std::size_t nextIndex = 0;
    for (std::size_t shape = 0; shape < batch.shapes.size(); ++shape) {
        const DrawList::Shape& own = batch.shapes[shape];
        const std::size_t end =
            shape + 1 < batch.shapes.size() ? batch.shapes[shape + 1].firstVertex : batch.vertices.size();
        if (own.firstIndex != nextIndex || own.indexCount % 3 != 0 || end <= own.firstVertex ||
            (shape == 0 && own.firstVertex != 0) || own.firstIndex + own.indexCount > batch.indices.size())
            return false;
        nextIndex = own.firstIndex + own.indexCount;
        ends.push_back(end);
    }
    return !batch.shapes.empty() && nextIndex == batch.indices.size() && ends.back() == batch.vertices.size();
}

/// Whether a shape's triangles are made of its own corners alone.
bool UsesOwnCorners(const DrawList::Batch& batch, const DrawList::Shape& shape, std::size_t corners)
{
    // Counted from the shape's first corner, one before it comes out as a large number: a single test tells both.
    const auto first = static_cast<unsigned>(shape.firstVertex);
    unsigned reach = 0;
    for (const int index : std::span(batch.indices).subspan(shape.firstIndex, shape.indexCount))
        reach = std::max(reach, static_cast<unsigned>(index) - first);
    return shape.indexCount == 0 || reach < corners;
}

std::uint64_t Mix(const DrawList::Shape& shape, std::size_t corners, std::span<const std::uint32_t> words)
{
    std::uint64_t key = corners * 0x9e3779b97f4a7c15ULL ^ shape.indexCount;
    for (const std::uint32_t word : words)
        key = (key ^ word) * 0x100000001b3ULL;
    return key ^ key >> 29U;
}

/// Tells most shapes apart by their number of corners and triangles and their first corner.
std::uint64_t KeyOf(const DrawList::Batch& batch, const DrawList::Shape& shape, std::size_t corners)
{
    const DrawList::Vertex& corner = batch.vertices[shape.firstVertex];
    const std::array first{std::bit_cast<std::uint32_t>(corner.position.x),
                           std::bit_cast<std::uint32_t>(corner.position.y), std::bit_cast<std::uint32_t>(corner.color),
                           std::bit_cast<std::uint32_t>(corner.uv.x), std::bit_cast<std::uint32_t>(corner.uv.y)};
    return Mix(shape, corners, first);
}

/// As KeyOf, by what stays of the first corner when a shape moves or changes its colours.
std::uint64_t FormOf(const DrawList::Batch& batch, const DrawList::Shape& shape, std::size_t corners)
{
    const DrawList::Vertex& corner = batch.vertices[shape.firstVertex];
    return Mix(shape, corners,
               std::array{std::bit_cast<std::uint32_t>(corner.uv.x), std::bit_cast<std::uint32_t>(corner.uv.y)});
}

/// Whether the corners of equal colours were those of equal colours before: which triangles SDL copies as rectangles
/// depends on that, not on the colours themselves.
bool RecoloredAlike(std::span<const DrawList::Vertex> was, std::span<const DrawList::Vertex> now)
{
    std::array<std::pair<std::uint32_t, std::uint32_t>, 4> seen{};
    std::size_t count = 0;
    for (std::size_t corner = 0; corner < now.size(); ++corner) {
        const auto before = std::bit_cast<std::uint32_t>(was[corner].color);
        const auto after = std::bit_cast<std::uint32_t>(now[corner].color);
        const auto end = seen.begin() + static_cast<std::ptrdiff_t>(count);
        // Each colour of before stands for one of now, and the other way round.
        const auto* const pair =
            std::find_if(seen.begin(), end, [&](const auto& p) { return p.first == before || p.second == after; });
        if (pair != end) {
            if (pair->first != before || pair->second != after)
                return false;
        } else if (count == seen.size()) {
            return false;
        } else {
            seen[count++] = {before, after};
        }
    }
    return true;
}

bool SameTexturePlaces(std::span<const DrawList::Vertex> was, std::span<const DrawList::Vertex> now)
{
    return std::ranges::equal(was, now, [](const DrawList::Vertex& a, const DrawList::Vertex& b) {
        return std::bit_cast<std::uint64_t>(a.uv) == std::bit_cast<std::uint64_t>(b.uv);
    });
}

/// By how many whole pixels corners placed now have moved from where they were made before, if all by as many.
std::optional<SDL_FPoint> OffsetOf(std::span<const SDL_Vertex> made, std::span<const SDL_Vertex> placed)
{
    // Sums of whole pixels within these bounds are exact. A corner that comes to 0, which may be -0, is made anew.
    constexpr float kFar = 1 << 16;
    const auto near = [](float place) { return std::fabs(place) < kFar; };
    std::optional<SDL_FPoint> offset;
    for (std::size_t corner = 0; corner < placed.size(); ++corner) {
        const SDL_FPoint was = made[corner].position;
        const SDL_FPoint now{RoundHalfAway(placed[corner].position.x), RoundHalfAway(placed[corner].position.y)};
        if (!near(was.x) || !near(was.y) || !near(now.x) || !near(now.y) || now.x == 0 || now.y == 0)
            return std::nullopt;
        const SDL_FPoint moved{now.x - was.x, now.y - was.y};
        if (!offset)
            offset = moved;
        else if (moved.x != offset->x || moved.y != offset->y)
            return std::nullopt;
    }
    return offset;
}

} // namespace

Rasterizer::Rasterizer(SDL_Renderer& renderer, std::size_t pageBudget)
    : mRenderer(&renderer), mPageBudget(pageBudget), mStretches(renderer)
{
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(mRenderer, &info);
    mSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Those of a texture that is yet to be made are not known.
    const auto texels = [this](const Brush& brush) {
        SDL_Texture* texture = nullptr;
        switch (brush.kind) {
        case Brush::Kind::Page: texture = mPages.Find(brush.sprite->texture.get()); break;
        case Brush::Kind::GreySprite: texture = mGreySprites.Find(brush.sprite.get()); break;
        case Brush::Kind::Glyphs: texture = mGlyphs.get(); break;
        case Brush::Kind::Solid: return SizeOf(nullptr);
        }
        return texture ? SizeOf(texture) : glm::ivec2(0);
    };
    mDamage.KnowTexels(texels);
    mBackdropDamage.KnowTexels(texels);
}

std::size_t Rasterizer::ConvertedBytes() const
{
    const auto bytes = [](const auto& items) { return items.capacity() * sizeof(items[0]); };
    std::size_t sum = bytes(mSpare.vertices) + bytes(mSpare.indices) + bytes(mSpare.triangleStarts) +
                      bytes(mSpare.shapes) + bytes(mSpare.copies);
    for (const Converted& converted : mConverted) {
        sum += bytes(converted.vertices) + bytes(converted.indices) + bytes(converted.triangleStarts) +
               bytes(converted.madeFrom) + bytes(converted.madeFromIndices) + bytes(converted.shapes) +
               bytes(converted.copies);
    }
    return sum;
}

void Rasterizer::Draw(DrawList& list, const SDL_Rect& area)
{
    mDamage.Forget();
    BeginDraw();
    UploadGlyphs(list.Glyphs());
    DrawBatches(list, area, nullptr);
}

bool Rasterizer::DrawChanges(DrawList& list, const SDL_Rect& area, Uint32 format)
{
    UploadGlyphs(list.Glyphs());
    const std::span<const SDL_Rect> parts = mDamage.Find(list, area, mGlyphsDrawn.get());
    // A draw that draws nothing is no draw: the stretches that the last one used are kept for the next.
    if (parts.empty())
        return false;
    BeginDraw();
    const std::size_t below = DrawBackdrop(list, area, format);
    for (const SDL_Rect& part : parts) {
        SDL_RenderSetClipRect(mRenderer, &part);
        // The backdrop's picture holds what its batches draw here, to the byte.
        if (below > 0)
            SDL_RenderCopy(mRenderer, mBackdropPicture.get(), &part, &part);
        DrawBatches(list, area, &part, below);
    }
    SDL_RenderSetClipRect(mRenderer, nullptr);
    return true;
}

std::size_t Rasterizer::DrawBackdrop(const DrawList& list, const SDL_Rect& area, Uint32 format)
{
    const std::size_t count = mBackdrop.Count(mDamage.Looks());
    const glm::ivec2 size(area.x + area.w, area.y + area.h);
    Uint32 kept = 0;
    if (mBackdropPicture)
        SDL_QueryTexture(mBackdropPicture.get(), &kept, nullptr, nullptr, nullptr);
    if (!mBackdropPicture || kept != format || SizeOf(mBackdropPicture.get()) != size) {
        mBackdropPicture.reset(SDL_CreateTexture(mRenderer, format, SDL_TEXTUREACCESS_TARGET, size.x, size.y));
        SDL_SetTextureBlendMode(mBackdropPicture.get(), SDL_BLENDMODE_NONE);
        mBackdropDamage.Forget();
    }
    if (count == 0 || !mBackdropPicture)
        return 0;
    const std::span<const SDL_Rect> parts = mBackdropDamage.Find(list, area, mGlyphsDrawn.get(), count);
    if (!parts.empty()) {
        const TargetScope scope(mRenderer, *mBackdropPicture);
        for (const SDL_Rect& part : parts) {
            SDL_RenderSetClipRect(mRenderer, &part);
            DrawBatches(list, area, &part, 0, count);
        }
        SDL_RenderSetClipRect(mRenderer, nullptr);
    }
    return count;
}

void Rasterizer::BeginDraw()
{
    mPages.DropUnloaded();
    mGreySprites.DropUnloaded();
    ++mDraws;
    mStretches.Trim(mDraws);
    MakeRoom(0);
}

void Rasterizer::DrawBatches(const DrawList& list, const SDL_Rect& area, const SDL_Rect* clip, std::size_t first,
                             std::size_t end)
{
    if (first == 0) {
        const auto byte = [](float channel) { return static_cast<Uint8>(Clamp01(channel) * 255); };
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(mRenderer, byte(list.background.r), byte(list.background.g), byte(list.background.b),
                               255);
        SDL_RenderFillRect(mRenderer, clip ? clip : &area);
    }
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    const std::span<const DrawList::Batch> batches = list.Batches();
    for (std::size_t index = first; index < std::min(end, batches.size()); ++index) {
        const DrawList::Batch& batch = batches[index];
        if (!clip) {
            if (const Converted* converted = Convert(batch, index, area))
                DrawBatch(batch, *converted, converted->indices, converted->copies, nullptr);
            continue;
        }
        // Only the pieces that reach into the clip: SDL pairs no triangles of two pieces, so each is drawn the same
        // without the others, with the copies that it makes among them.
        const Converted* converted = nullptr;
        mPartIndices.clear();
        mPartCopies.clear();
        for (const Damage::Piece& piece : mDamage.PiecesOf(index)) {
            if (!Reaches(piece.box, area, *clip))
                continue;
            if (!converted && !(converted = Convert(batch, index, area)))
                break;
            const std::vector<std::uint32_t>& starts = converted->triangleStarts;
            const std::size_t from = starts[piece.firstIndex / 3];
            const std::size_t to = starts[(piece.firstIndex + piece.indexCount) / 3];
            const std::size_t at = mPartIndices.size();
            const auto first = converted->indices.begin();
            mPartIndices.insert(mPartIndices.end(), first + std::ptrdiff_t(from), first + std::ptrdiff_t(to));
            const auto copies = std::ranges::lower_bound(converted->copies, from, {}, &Stretches::Copy::second);
            for (auto copy = copies; copy != converted->copies.end() && copy->second < to; ++copy)
                mPartCopies.push_back({copy->second - from + at, copy->source, copy->target, copy->place, copy->color});
        }
        if (!mPartIndices.empty())
            DrawBatch(batch, *converted, mPartIndices, mPartCopies, clip);
    }
}

SDL_Texture& Rasterizer::DrawOffscreen(DrawList& list, int width, int height)
{
    if (!mOffscreen || SizeOf(mOffscreen.get()) != glm::ivec2(width, height))
        mOffscreen = Create(SDL_TEXTUREACCESS_TARGET, width, height);
    const TargetScope scope(mRenderer, *mOffscreen);
    Draw(list, {0, 0, width, height});
    return *mOffscreen;
}

SurfacePtr Rasterizer::DrawToSurface(DrawList& list, int width, int height)
{
    SurfacePtr picture = Read(DrawOffscreen(list, width, height), width, height);
    mOffscreen.reset();
    return picture;
}

const Rasterizer::Converted* Rasterizer::Convert(const DrawList::Batch& batch, std::size_t index, const SDL_Rect& area)
{
    if (mConverted.size() <= index)
        mConverted.resize(index + 1);
    Converted& converted = mConverted[index];
    if (converted.draw == mDraws)
        return converted.texture || batch.brush.kind == Brush::Kind::Solid ? &converted : nullptr;
    converted.draw = mDraws;
    SDL_Texture* texture = TextureOf(batch.brush);
    if (!texture && batch.brush.kind != Brush::Kind::Solid) {
        converted.texture = nullptr;
        converted.madeFrom.clear();
        converted.shapes.clear();
        return nullptr;
    }
    const bool stretched =
        mSoftware && texture && (batch.brush.kind == Brush::Kind::Page || batch.brush.kind == Brush::Kind::Glyphs);
    const glm::ivec2 texels = SizeOf(texture);
    const bool drawnAlike = converted.IsFor(texture, texels, stretched, area);
    if (drawnAlike && converted.IsMadeFrom(batch))
        return &converted;
    converted.texture = texture;
    converted.stretched = stretched;
    converted.texels = {texels.x, texels.y};
    converted.area = area;
    // Triangles made for the same texture, at its size, into the same area are those of the same corners now.
    if (!drawnAlike)
        converted.shapes.clear();
    if (!mSoftware || !ShapesEnd(batch, mShapeEnds) || !MakeByShapes(batch, converted)) {
        MakeWhole(batch, converted);
        converted.madeFrom.assign(batch.vertices.begin(), batch.vertices.end());
        converted.madeFromIndices.assign(batch.indices.begin(), batch.indices.end());
    }
    return &converted;
}

void Rasterizer::MakeWhole(const DrawList::Batch& batch, Converted& converted) const
{
    converted.shapes.clear();
    std::vector<SDL_Vertex>& vertices = converted.vertices;
    vertices.clear();
    const Placement place(converted.area);
    for (const DrawList::Vertex& v : batch.vertices)
        vertices.push_back(place(v));
    converted.indices.clear();
    converted.triangleStarts.clear();
    converted.copies.clear();
    if (!mSoftware) {
        converted.indices = batch.indices;
        for (std::size_t start = 0; start <= batch.indices.size(); start += 3)
            converted.triangleStarts.push_back(static_cast<std::uint32_t>(start));
        return;
    }
    const Vec2 texels(converted.texels.x, converted.texels.y);
    SplitLargeTriangles(vertices, batch.indices, converted.indices, converted.triangleStarts);
    converted.triangleStarts.push_back(static_cast<std::uint32_t>(converted.indices.size()));
    SnapToPixels(vertices, texels);
    if (converted.texture)
        WidenEmptySources(vertices, converted.indices, texels);
    if (converted.stretched)
        Stretches::FindCopies(vertices, converted.indices, {converted.texels.x, converted.texels.y}, 0,
                              converted.copies);
}

bool Rasterizer::MakeByShapes(const DrawList::Batch& batch, Converted& converted)
{
    if (RemakeInPlace(batch, converted))
        return true;
    // What was made for the last batch is read from while the new one is made beside it.
    Spare& made = mSpare;
    made.vertices.resize(batch.vertices.size());
    made.indices.clear();
    made.triangleStarts.clear();
    made.shapes.clear();
    made.copies.clear();
    IndexShapes(converted);
    for (std::size_t shape = 0; shape < batch.shapes.size(); ++shape) {
        const DrawList::Shape& source = batch.shapes[shape];
        const std::size_t corners = mShapeEnds[shape] - source.firstVertex;
        Converted::MadeShape& now = made.shapes.emplace_back(
            Converted::MadeShape::Of(source, corners, made.vertices.size(), made.indices.size(), made.copies.size(),
                                     KeyOf(batch, source, corners), FormOf(batch, source, corners)));
        if (const Converted::MadeShape* before = FindShape(batch, converted, now)) {
            CopyShape(converted, *before, now, made);
        } else {
            std::ranges::transform(std::span(batch.vertices).subspan(source.firstVertex, corners),
                                   made.vertices.begin() + static_cast<std::ptrdiff_t>(source.firstVertex),
                                   Placement(converted.area));
            if (const Converted::MadeShape* moved = FindMoved(batch, converted, now, made))
                MoveShape(converted, *moved, now, made);
            else if (UsesOwnCorners(batch, source, corners))
                MakeShape(batch, converted, now, made);
            else
                return false;
        }
        now.midpointCount = static_cast<std::uint32_t>(made.vertices.size() - now.firstMidpoint);
        now.madeCount = static_cast<std::uint32_t>(made.indices.size() - now.firstMade);
        now.copyCount = static_cast<std::uint32_t>(made.copies.size() - now.firstCopy);
    }
    made.triangleStarts.push_back(static_cast<std::uint32_t>(made.indices.size()));
    HandOver(made.vertices, converted.vertices);
    HandOver(made.indices, converted.indices);
    HandOver(made.triangleStarts, converted.triangleStarts);
    HandOver(made.shapes, converted.shapes);
    HandOver(made.copies, converted.copies);
    converted.madeFrom.assign(batch.vertices.begin(), batch.vertices.end());
    converted.madeFromIndices.assign(batch.indices.begin(), batch.indices.end());
    return true;
}

bool Rasterizer::RemakeInPlace(const DrawList::Batch& batch, Converted& converted)
{
    const std::size_t corners = batch.vertices.size();
    if (converted.shapes.size() != batch.shapes.size() || converted.madeFrom.size() != corners)
        return false;
    for (std::size_t shape = 0; shape < batch.shapes.size(); ++shape) {
        const Converted::MadeShape::Source& was = converted.shapes[shape].source;
        const DrawList::Shape& is = batch.shapes[shape];
        if (was.firstVertex != is.firstVertex || was.firstIndex != is.firstIndex || was.indexCount != is.indexCount ||
            converted.shapes[shape].corners != mShapeEnds[shape] - is.firstVertex)
            return false;
    }
    // Each changed shape is placed and made on its own here, at the places of its corners and triangles in the batch,
    // before it takes the place of what was made of it. A shape that comes out larger or smaller than it did stops
    // this; those before it are then made, and are taken as they are.
    Spare& made = mSpare;
    made.vertices.resize(corners);
    for (std::size_t shape = 0; shape < batch.shapes.size(); ++shape) {
        Converted::MadeShape& before = converted.shapes[shape];
        // The one in the batch, at the very places of the one made before.
        const DrawList::Shape& source = batch.shapes[shape];
        const Converted::MadeShape now =
            Converted::MadeShape::Of(source, before.corners, corners, 0, 0, KeyOf(batch, source, before.corners),
                                     FormOf(batch, source, before.corners));
        if (converted.IsMadeFrom(before, batch, now))
            continue;
        made.vertices.resize(corners);
        made.indices.clear();
        made.triangleStarts.clear();
        made.copies.clear();
        std::ranges::transform(std::span(batch.vertices).subspan(source.firstVertex, now.corners),
                               made.vertices.begin() + static_cast<std::ptrdiff_t>(source.firstVertex),
                               Placement(converted.area));
        const auto placed = std::span(made.vertices).subspan(source.firstVertex, now.corners);
        if (converted.IsMovedInto(before, batch, now, placed) &&
            SplitsNone(made.vertices, std::span(batch.indices).subspan(source.firstIndex, source.indexCount))) {
            MoveInPlace(converted, before, placed);
        } else {
            if (!UsesOwnCorners(batch, source, now.corners))
                return false;
            MakeShape(batch, converted, now, made);
            if (made.vertices.size() - corners != before.midpointCount || made.indices.size() != before.madeCount ||
                made.copies.size() != before.copyCount)
                return false;
            PutInPlace(made, converted, before);
        }
        std::copy_n(batch.vertices.begin() + static_cast<std::ptrdiff_t>(source.firstVertex), now.corners,
                    converted.madeFrom.begin() + static_cast<std::ptrdiff_t>(source.firstVertex));
        std::copy_n(batch.indices.begin() + static_cast<std::ptrdiff_t>(source.firstIndex), source.indexCount,
                    converted.madeFromIndices.begin() + static_cast<std::ptrdiff_t>(source.firstIndex));
        before.key = now.key;
        before.form = now.form;
    }
    return true;
}

void Rasterizer::MoveInPlace(Converted& converted, const Converted::MadeShape& before,
                             std::span<const SDL_Vertex> placed)
{
    const auto corners = std::span(converted.vertices).subspan(before.source.firstVertex, before.corners);
    const SDL_FPoint offset{RoundHalfAway(placed[0].position.x) - corners[0].position.x,
                            RoundHalfAway(placed[0].position.y) - corners[0].position.y};
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        const SDL_FPoint at = placed[corner].position;
        corners[corner].position = {RoundHalfAway(at.x), RoundHalfAway(at.y)};
        corners[corner].color = placed[corner].color;
    }
    MoveCopies(converted.vertices, converted.indices, offset,
               std::span(converted.copies).subspan(before.firstCopy, before.copyCount));
}

void Rasterizer::PutInPlace(const Spare& made, Converted& converted, const Converted::MadeShape& before)
{
    const std::size_t corners = converted.madeFrom.size();
    const auto at = [](auto& items, std::size_t first) { return items.begin() + static_cast<std::ptrdiff_t>(first); };
    std::copy_n(at(made.vertices, before.source.firstVertex), before.corners,
                at(converted.vertices, before.source.firstVertex));
    std::copy_n(at(made.vertices, corners), before.midpointCount, at(converted.vertices, before.firstMidpoint));
    const int midpointShift = static_cast<int>(before.firstMidpoint) - static_cast<int>(corners);
    std::ranges::transform(made.indices, at(converted.indices, before.firstMade), [&](int index) {
        return index < static_cast<int>(corners) ? index : index + midpointShift;
    });
    std::ranges::transform(made.triangleStarts, at(converted.triangleStarts, before.source.firstIndex / 3),
                           [&](std::uint32_t start) { return start + before.firstMade; });
    std::ranges::transform(made.copies, at(converted.copies, before.firstCopy), [&](Stretches::Copy copy) {
        copy.second += before.firstMade;
        return copy;
    });
}

void Rasterizer::IndexShapes(const Converted& converted)
{
    const std::vector<Converted::MadeShape>& shapes = converted.shapes;
    const std::size_t size = std::bit_ceil(shapes.size() * 2 + 1);
    mShapeTable.assign(size, 0);
    mFormTable.assign(size, 0);
    const std::size_t mask = size - 1;
    const auto put = [mask](std::vector<std::uint32_t>& table, std::uint64_t key, std::size_t shape) {
        std::size_t slot = key & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = static_cast<std::uint32_t>(shape + 1);
    };
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
        put(mShapeTable, shapes[shape].key, shape);
        put(mFormTable, shapes[shape].form, shape);
    }
}

const Rasterizer::Converted::MadeShape* Rasterizer::FindShape(const DrawList::Batch& batch, const Converted& converted,
                                                              const Converted::MadeShape& now) const
{
    const std::size_t mask = mShapeTable.size() - 1;
    for (std::size_t slot = now.key & mask; mShapeTable[slot] != 0; slot = (slot + 1) & mask) {
        const Converted::MadeShape& before = converted.shapes[mShapeTable[slot] - 1];
        if (before.key == now.key && converted.IsMadeFrom(before, batch, now))
            return &before;
    }
    return nullptr;
}

const Rasterizer::Converted::MadeShape* Rasterizer::FindMoved(const DrawList::Batch& batch, const Converted& converted,
                                                              const Converted::MadeShape& now, const Spare& made) const
{
    // Of shapes alike in all but their places and colours, one of the first few is nearly always the one.
    constexpr int kTries = 4;
    const std::size_t mask = mFormTable.size() - 1;
    int tries = 0;
    for (std::size_t slot = now.form & mask; mFormTable[slot] != 0 && tries < kTries; slot = (slot + 1) & mask) {
        const Converted::MadeShape& before = converted.shapes[mFormTable[slot] - 1];
        if (before.form != now.form)
            continue;
        ++tries;
        if (converted.IsMovedInto(before, batch, now,
                                  std::span(made.vertices).subspan(now.source.firstVertex, now.corners))) {
            // Where the corners are, rounded, tells apart every triangle that SDL is given whole or in halves, but
            // not how long a side of another triangle is before it is rounded.
            const auto triangles = std::span(batch.indices).subspan(now.source.firstIndex, now.source.indexCount);
            return SplitsNone(made.vertices, triangles) ? &before : nullptr;
        }
    }
    return nullptr;
}

bool Rasterizer::Converted::IsMovedInto(const MadeShape& before, const DrawList::Batch& batch, const MadeShape& now,
                                        std::span<const SDL_Vertex> placed) const
{
    // Most shapes that are not moved by whole pixels are told by their second corner already.
    if (before.corners != now.corners || before.source.indexCount != now.source.indexCount ||
        before.midpointCount != 0 ||
        !OffsetOf(std::span(vertices).subspan(before.source.firstVertex, now.corners), placed))
        return false;
    const auto was = std::span(madeFrom).subspan(before.source.firstVertex, now.corners);
    const auto is = std::span(batch.vertices).subspan(now.source.firstVertex, now.corners);
    return SameTexturePlaces(was, is) && RecoloredAlike(was, is) && HasShiftedIndices(before, batch, now);
}

bool Rasterizer::Converted::HasShiftedIndices(const MadeShape& before, const DrawList::Batch& batch,
                                              const MadeShape& now) const
{
    const auto was = std::span(madeFromIndices).subspan(before.source.firstIndex, before.source.indexCount);
    const auto is = std::span(batch.indices).subspan(now.source.firstIndex, now.source.indexCount);
    const int shift = static_cast<int>(now.source.firstVertex) - static_cast<int>(before.source.firstVertex);
    // Without a branch for each index, so that the compiler compares many at once.
    unsigned differs = 0;
    for (std::size_t index = 0; index < is.size(); ++index)
        differs |= static_cast<unsigned>(was[index] + shift) ^ static_cast<unsigned>(is[index]);
    return differs == 0;
}

bool Rasterizer::Converted::IsMadeFrom(const MadeShape& before, const DrawList::Batch& batch,
                                       const MadeShape& now) const
{
    if (before.corners != now.corners || before.source.indexCount != now.source.indexCount ||
        std::memcmp(&madeFrom[before.source.firstVertex], &batch.vertices[now.source.firstVertex],
                    now.corners * sizeof(DrawList::Vertex)) != 0)
        return false;
    return HasShiftedIndices(before, batch, now);
}

void Rasterizer::CopyShape(const Converted& converted, const Converted::MadeShape& before,
                           const Converted::MadeShape& now, Spare& made)
{
    std::copy_n(converted.vertices.begin() + static_cast<std::ptrdiff_t>(before.source.firstVertex), now.corners,
                made.vertices.begin() + static_cast<std::ptrdiff_t>(now.source.firstVertex));
    CopyTriangles(converted, before, now, made);
    for (Stretches::Copy copy : std::span(converted.copies).subspan(before.firstCopy, before.copyCount)) {
        copy.second = copy.second - before.firstMade + now.firstMade;
        made.copies.push_back(copy);
    }
}

void Rasterizer::MoveShape(const Converted& converted, const Converted::MadeShape& before,
                           const Converted::MadeShape& now, Spare& made)
{
    const auto was = std::span(converted.vertices).subspan(before.source.firstVertex, now.corners);
    const auto placed = std::span(made.vertices).subspan(now.source.firstVertex, now.corners);
    for (std::size_t corner = 0; corner < placed.size(); ++corner) {
        SDL_Vertex& v = placed[corner];
        v.position = {RoundHalfAway(v.position.x), RoundHalfAway(v.position.y)};
        // Snapped, and widened where a rectangle spans no texel, alike wherever it is.
        v.tex_coord = was[corner].tex_coord;
    }
    CopyTriangles(converted, before, now, made);
    const SDL_FPoint offset{placed[0].position.x - was[0].position.x, placed[0].position.y - was[0].position.y};
    for (Stretches::Copy copy : std::span(converted.copies).subspan(before.firstCopy, before.copyCount)) {
        copy.second = copy.second - before.firstMade + now.firstMade;
        made.copies.push_back(copy);
    }
    MoveCopies(made.vertices, made.indices, offset, std::span(made.copies).subspan(now.firstCopy));
}

void Rasterizer::MoveCopies(std::span<const SDL_Vertex> vertices, std::span<const int> indices, SDL_FPoint offset,
                            std::span<Stretches::Copy> copies)
{
    const int x = static_cast<int>(offset.x);
    const int y = static_cast<int>(offset.y);
    for (Stretches::Copy& copy : copies) {
        copy.target.x += x;
        copy.target.y += y;
        copy.place.x += offset.x;
        copy.place.y += offset.y;
        copy.color = vertices[indices[copy.second]].color;
    }
}

void Rasterizer::CopyTriangles(const Converted& converted, const Converted::MadeShape& before,
                               const Converted::MadeShape& now, Spare& made)
{
    const auto midpoints = std::span(converted.vertices).subspan(before.firstMidpoint, before.midpointCount);
    made.vertices.insert(made.vertices.end(), midpoints.begin(), midpoints.end());
    const int shift = static_cast<int>(now.source.firstVertex) - static_cast<int>(before.source.firstVertex);
    const int midpointShift = static_cast<int>(now.firstMidpoint) - static_cast<int>(before.firstMidpoint);
    const int firstMidpoint = static_cast<int>(before.firstMidpoint);
    for (const int index : std::span(converted.indices).subspan(before.firstMade, before.madeCount))
        made.indices.push_back(index + (index < firstMidpoint ? shift : midpointShift));
    const auto starts =
        std::span(converted.triangleStarts).subspan(before.source.firstIndex / 3, now.source.indexCount / 3);
    for (const std::uint32_t start : starts)
        made.triangleStarts.push_back(start - before.firstMade + now.firstMade);
}

void Rasterizer::MakeShape(const DrawList::Batch& batch, const Converted& converted, const Converted::MadeShape& now,
                           Spare& made)
{
    SplitLargeTriangles(made.vertices, std::span(batch.indices).subspan(now.source.firstIndex, now.source.indexCount),
                        made.indices, made.triangleStarts);
    const Vec2 texels(converted.texels.x, converted.texels.y);
    SnapToPixels(std::span(made.vertices).subspan(now.source.firstVertex, now.corners), texels);
    SnapToPixels(std::span(made.vertices).subspan(now.firstMidpoint), texels);
    const auto triangles = std::span(made.indices).subspan(now.firstMade);
    if (converted.texture)
        WidenEmptySources(made.vertices, triangles, texels);
    if (converted.stretched)
        Stretches::FindCopies(made.vertices, triangles, {converted.texels.x, converted.texels.y}, now.firstMade,
                              made.copies);
}

Rasterizer::Converted::MadeShape Rasterizer::Converted::MadeShape::Of(const DrawList::Shape& shape, std::size_t corners,
                                                                      std::size_t firstMidpoint, std::size_t firstMade,
                                                                      std::size_t firstCopy, std::uint64_t key,
                                                                      std::uint64_t form)
{
    const auto count = [](std::size_t value) { return static_cast<std::uint32_t>(value); };
    return {{count(shape.firstVertex), count(shape.firstIndex), count(shape.indexCount)},
            count(corners),
            count(firstMidpoint),
            0,
            count(firstMade),
            0,
            count(firstCopy),
            0,
            key,
            form};
}

bool Rasterizer::Converted::IsFor(SDL_Texture* of, glm::ivec2 size, bool isStretched, const SDL_Rect& in) const
{
    return texture == of && stretched == isStretched && glm::ivec2(texels.x, texels.y) == size &&
           SDL_RectEquals(&area, &in);
}

bool Rasterizer::Converted::IsMadeFrom(const DrawList::Batch& batch) const
{
    // The same bytes make the same triangles; equal numbers of other bytes, such as -0 and 0, are merely made again.
    static_assert(sizeof(DrawList::Vertex) == 2 * sizeof(Vec2) + 4, "a vertex holds no padding");
    const auto same = [](const auto& made, const auto& now) {
        return made.size() == now.size() && std::memcmp(made.data(), now.data(), made.size() * sizeof(now[0])) == 0;
    };
    return same(madeFrom, batch.vertices) && same(madeFromIndices, batch.indices);
}

void Rasterizer::DrawBatch(const DrawList::Batch& batch, const Converted& converted, std::span<const int> indices,
                           std::span<const Stretches::Copy> copies, const SDL_Rect* clip)
{
    SDL_Texture* texture = converted.texture;
    if (texture)
        SDL_SetTextureBlendMode(texture, batch.brush.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    const std::vector<SDL_Vertex>& vertices = converted.vertices;
    if (!converted.stretched) {
        SDL_RenderGeometry(mRenderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        return;
    }
    const std::shared_ptr<const Texture>& art =
        batch.brush.kind == Brush::Kind::Page ? batch.brush.sprite->texture : mGlyphPage;
    mStretches.Draw(*texture, art, vertices, indices, copies, mDraws, clip);
}

SDL_Texture* Rasterizer::TextureOf(const Brush& brush)
{
    switch (brush.kind) {
    case Brush::Kind::Page:
        return mPages.Get(brush.sprite->texture, mDraws, [&] {
            const Texture& page = *brush.sprite->texture;
            MakeRoom(std::size_t(page.width) * std::size_t(page.height) * SDL_BYTESPERPIXEL(kFormat));
            return Decode(page);
        });
    case Brush::Kind::GreySprite: return mGreySprites.Get(brush.sprite, mDraws, [&] { return MakeGrey(brush.sprite); });
    case Brush::Kind::Glyphs: return mGlyphs.get();
    case Brush::Kind::Solid: break;
    }
    return nullptr;
}

void Rasterizer::MakeRoom(std::size_t bytes)
{
    // A page that a screen draws for the first time would otherwise come on top of those that the screen before left.
    mPages.Trim(mPageBudget > bytes ? mPageBudget - bytes : 0, mDraws > kRecentDraws ? mDraws - kRecentDraws : 0);
}

TexturePtr Rasterizer::Create(SDL_TextureAccess access, int width, int height)
{
    // The software renderer would run-length encode a static texture, and decode it again for every scaled copy.
    if (mSoftware && access == SDL_TEXTUREACCESS_STATIC)
        access = SDL_TEXTUREACCESS_STREAMING;
    TexturePtr texture(SDL_CreateTexture(mRenderer, kFormat, access, width, height));
    CheckSdl(texture != nullptr, "Making a texture");
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    return texture;
}

TexturePtr Rasterizer::Upload(const SDL_Surface& surface)
{
    TexturePtr texture = Create(SDL_TEXTUREACCESS_STATIC, surface.w, surface.h);
    SDL_UpdateTexture(texture.get(), nullptr, surface.pixels, surface.pitch);
    return texture;
}

TexturePtr Rasterizer::Decode(const Texture& page)
{
    TexturePtr texture = DecodeBytes(page);
    // While its texture is kept the page's bytes are not needed, and the archive has them for the next decode.
    if (texture)
        page.png.LetGo();
    return texture;
}

TexturePtr Rasterizer::DecodeBytes(const Texture& page)
{
    if (std::optional<PngReader> png = PngReader::Open(page.png)) {
        const glm::ivec2 size = png->Size();
        TexturePtr texture = Create(SDL_TEXTUREACCESS_STATIC, size.x, size.y);
        if (ReadInto(*texture, *png))
            return texture;
        Log::Error(page.name + ": the image cannot be decoded");
        return nullptr;
    }
    SurfacePtr surface(IMG_Load_RW(SDL_RWFromConstMem(page.png.data(), static_cast<int>(page.png.size())), 1));
    if (surface)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), kFormat, 0));
    if (!surface) {
        Log::Error(page.name + ": the image cannot be decoded: " + SDL_GetError());
        return nullptr;
    }
    return Upload(*surface);
}

bool Rasterizer::ReadInto(SDL_Texture& texture, PngReader& png) const
{
    const glm::ivec2 size = png.Size();
    // A page of 2048² takes 16 MB. The software renderer's texture is memory that the image can go to straight.
    if (mSoftware) {
        void* pixels = nullptr;
        int pitch = 0;
        CheckSdl(SDL_LockTexture(&texture, nullptr, &pixels, &pitch) == 0, "Filling a texture");
        const bool isRead = png.ReadArgb(pixels, pitch);
        SDL_UnlockTexture(&texture);
        return isRead;
    }
    std::vector<Uint32> pixels(std::size_t(size.x) * std::size_t(size.y));
    const int pitch = size.x * SDL_BYTESPERPIXEL(kFormat);
    return png.ReadArgb(pixels.data(), pitch) && SDL_UpdateTexture(&texture, nullptr, pixels.data(), pitch) == 0;
}

TexturePtr Rasterizer::MakeGrey(const SpritePtr& sprite)
{
    // Reading the sprite back from its page is far quicker than decoding the page again.
    SDL_Texture* page = TextureOf({Brush::Kind::Page, sprite});
    const Rect& texels = sprite->texels;
    const SDL_Rect source{ToInt(texels.x), ToInt(texels.y), ToInt(texels.width), ToInt(texels.height)};
    if (!page || SDL_RectEmpty(&source))
        return nullptr;
    const TexturePtr copy = Create(SDL_TEXTUREACCESS_TARGET, source.w, source.h);
    {
        const TargetScope scope(mRenderer, *copy);
        // The software renderer leaves the tint of what it drew last on the texture.
        SDL_SetTextureColorMod(page, 255, 255, 255);
        SDL_SetTextureAlphaMod(page, 255);
        SDL_SetTextureBlendMode(page, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(mRenderer, page, &source, nullptr);
    }
    const SurfacePtr surface = Read(*copy, source.w, source.h);
    for (Uint32& pixel : std::span(static_cast<Uint32*>(surface->pixels), std::size_t(source.w) * source.h))
        pixel = Greyed(pixel);
    return Upload(*surface);
}

SurfacePtr Rasterizer::Read(SDL_Texture& target, int width, int height)
{
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat));
    const TargetScope scope(mRenderer, target);
    CheckSdl(surface && SDL_RenderReadPixels(mRenderer, nullptr, kFormat, surface->pixels, surface->pitch) == 0,
             "Reading pixels");
    return surface;
}

void Rasterizer::UploadGlyphs(GlyphAtlas& glyphs)
{
    // A taller atlas has been cleared, and its uploads hold every glyph that it keeps.
    const bool isNew = !mGlyphs || SizeOf(mGlyphs.get()).y != glyphs.Height();
    if (isNew)
        mGlyphs = Create(SDL_TEXTUREACCESS_STATIC, GlyphAtlas::kSide, glyphs.Height());
    const std::vector<GlyphAtlas::Upload> uploads = glyphs.TakeUploads();
    // Made before the old ones go, the new stand-ins cannot have their addresses, which what was drawn is known by.
    if (!uploads.empty() || isNew)
        mGlyphsDrawn = std::make_shared<const Texture>();
    if (isNew)
        mGlyphPage = std::make_shared<const Texture>();
    for (const GlyphAtlas::Upload& upload : uploads) {
        const SDL_Rect place{upload.x, upload.y, upload.width, upload.height};
        SDL_UpdateTexture(mGlyphs.get(), &place, upload.argb.data(), upload.width * 4);
        // A new glyph may take the place of one that a kept stretch was made from; the other stretches hold.
        mStretches.LetGoOf(*mGlyphPage, place);
    }
}

} // namespace engine
