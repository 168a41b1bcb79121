/*
 * Maps a node's plane to the screen and back with a 3 by 3 matrix, and keeps convex clip areas as
 * half planes in screen pixels. Region::Intersect joins the two: it projects a rounded rectangle's
 * outline and adds the sides as further edges. It also shrinks `inner` to stay within all the
 * edges, so that MayTouch can accept a box by that alone.
 */
#include "engine/render/Projection.h"

#include <glm/matrix.hpp>

#include <array>

namespace engine {
namespace {

constexpr int kStepsPerCorner = 6;

/// Anticlockwise from the top right.
std::array<Vec2, 4> Corners(const Rect& rect)
{
    return {rect.Max(), Vec2(rect.x, rect.y + rect.height), rect.Min(), Vec2(rect.x + rect.width, rect.y)};
}

std::vector<Vec2> RoundedOutline(const Rect& rect, float radius)
{
    // A 40 by 10 rectangle with radius 8 gets 5, so that opposite arcs meet instead of crossing.
    radius = std::max(std::min({radius, rect.width / 2, rect.height / 2}), 0.0f);
    const int steps = radius > 0 ? kStepsPerCorner : 0;
    std::vector<Vec2> outline;
    float quarter = 0;
    for (const Vec2& centre : Corners(Rect::FromCorners(rect.Min() + radius, rect.Max() - radius))) {
        for (int step = 0; step <= steps; ++step) {
            const float angle = (quarter + static_cast<float>(step) / kStepsPerCorner) * kPi / 2;
            outline.push_back(centre + radius * Vec2(std::cos(angle), std::sin(angle)));
        }
        ++quarter;
    }
    return outline;
}

} // namespace

Projection::Projection(const Mat4& toScreen)
{
    // Points of the plane have z = 0 and the screen needs no depth, so the z column and row drop
    // out.
    const auto column = [&](int i) { return Vec3(toScreen[i].x, toScreen[i].y, toScreen[i].w); };
    mMatrix = {column(0), column(1), column(3)};
}

std::optional<Vec2> Projection::ToLocal(Vec2 screen) const
{
    if (!std::isnormal(glm::determinant(mMatrix)))
        return std::nullopt;
    const Vec3 local = glm::inverse(mMatrix) * Vec3(screen, 1);
    // This z is 1/w, so it is positive in front of the camera; unlike ToScreen, nothing here asks
    // for kNearest.
    return local.z > 0 ? std::optional(Vec2(local) / local.z) : std::nullopt;
}

Rect Projection::BoxAround(const Rect& local) const
{
    Vec2 min(std::numeric_limits<float>::max());
    Vec2 max = -min;
    for (const Vec2& corner : Corners(local)) {
        const auto point = ToScreen(corner);
        if (!point)
            return {};
        min = glm::min(min, *point);
        max = glm::max(max, *point);
    }
    return Rect::FromCorners(min, max);
}

float Projection::PixelsPerUnit() const
{
    return std::max(glm::length(Vec2(mMatrix[0])), glm::length(Vec2(mMatrix[1]))) / std::max(mMatrix[2].z, kNearest);
}

Region Region::Of(const Rect& rect)
{
    Region region = Of({{rect.Min(), {1, 0}}, {rect.Min(), {0, 1}}, {rect.Max(), {-1, 0}}, {rect.Max(), {0, -1}}});
    region.inner = rect;
    return region;
}

Region Region::Of(std::vector<Edge> edges)
{
    Region region;
    region.mEdges = std::move(edges);
    return region;
}

void Region::Intersect(const Rect& rect, float radius, const Projection& projection)
{
    const Rect box = projection.BoxAround(rect);
    // A corner that is not in front of the camera empties the box too. The region then wants x >=
    // 0 and x <= -1 at once, which no point meets.
    if (rect.width <= 0 || rect.height <= 0 || box.width < 0.5f || box.height < 0.5f) {
        *this = Of({0, 0, -1, -1});
        return;
    }
    cuts.reset();
    std::vector<Vec2> outline = RoundedOutline(rect, radius);
    for (Vec2& point : outline)
        point = projection.ToScreen(point).value_or(Vec2());
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 along = outline[(i + 1) % outline.size()] - outline[i];
        // Arcs that meet repeat a point. Its zero `inward` would make every depth 0, and MayTouch,
        // which wants more than 0, would refuse boxes that lie inside.
        if (glm::length(along) < 0.01f)
            continue;
        // A negative scale turns the outline round, so the centre decides which side is in.
        const Edge edge{outline[i], {-along.y, along.x}};
        mEdges.push_back(edge.Depth(box.Center()) >= 0 ? edge : Edge{edge.point, -edge.inward});
    }

    const float margin = 0.5f + radius * projection.PixelsPerUnit();
    inner = Rect::FromCorners(glm::max(inner.Min(), box.Min() + margin), glm::min(inner.Max(), box.Max() - margin));
    // The box around a turned rectangle pokes out of it. As the region is convex, four corners
    // inside prove the whole box inside.
    if (!std::ranges::all_of(Corners(inner), [this](Vec2 corner) { return Contains(corner); }))
        inner = {};
}

bool Region::Contains(Vec2 point) const
{
    return std::ranges::all_of(mEdges, [&](const Edge& edge) { return edge.Depth(point) >= 0; });
}

bool Region::MayTouch(const Rect& box) const
{
    // Most boxes overlap the inner box, and with it what lies inside every edge.
    if (box.x < inner.x + inner.width && inner.x < box.x + box.width && box.y < inner.y + inner.height &&
        inner.y < box.y + box.height)
        return true;
    // The box's corner furthest along `inward` decides: if even that is not ahead, the edge shuts
    // out the whole box.
    return std::ranges::all_of(mEdges, [&](const Edge& edge) {
        return edge.Depth(
                   {edge.inward.x > 0 ? box.x + box.width : box.x, edge.inward.y > 0 ? box.y + box.height : box.y}) > 0;
    });
}

} // namespace engine
