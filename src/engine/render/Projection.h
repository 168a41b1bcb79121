#pragma once

#include "engine/core/Math.h"

#include <glm/mat3x3.hpp>

#include <memory>
#include <vector>

namespace engine {

/// Takes the xy plane of a node to the screen.
class Projection {
public:
    Projection() = default;
    /// From a matrix that gives screen pixels once divided by w.
    explicit Projection(const Mat4& toScreen);

    /// Nothing for a point that is not in front of the camera.
    std::optional<Vec2> ToScreen(Vec2 local) const
    {
        const float w = mMatrix[0].z * local.x + mMatrix[1].z * local.y + mMatrix[2].z;
        if (!(w > kNearest))
            return std::nullopt;
        return Vec2((mMatrix[0].x * local.x + mMatrix[1].x * local.y + mMatrix[2].x) / w,
                    (mMatrix[0].y * local.x + mMatrix[1].y * local.y + mMatrix[2].y) / w);
    }
    /// Nothing when the plane is seen edge on or has been scaled to nothing.
    std::optional<Vec2> ToLocal(Vec2 screen) const;
    /// The screen box around a rectangle of the plane.
    Rect BoxAround(const Rect& local) const;
    /// About how many pixels a unit near the origin covers.
    float PixelsPerUnit() const;
    /// The columns of x, y and w, each of their screen x, y and w.
    const glm::mat3& Matrix() const { return mMatrix; }

private:
    static constexpr float kNearest = 0.3f;

    glm::mat3 mMatrix{1};
};

struct CutMemo;

/// A convex area, as the half planes that share it.
class Region {
public:
    /// Holds the points that lie ahead of `point`, seen along `inward`.
    struct Edge {
        Vec2 point;
        Vec2 inward;

        float Depth(Vec2 p) const { return (p.x - point.x) * inward.x + (p.y - point.y) * inward.y; }
    };

    /// A box that lies wholly inside, which spares most shapes the edges; it may be empty.
    Rect inner;

    /// What painting has cut to it lately, which spares the same shapes in the next picture the cutting. Painting
    /// alone fills it; the edges change only in Of and Intersect, and Intersect lets it go.
    mutable std::shared_ptr<CutMemo> cuts;

    static Region Of(const Rect& rect);
    /// What all the half planes share, with no box inside it.
    static Region Of(std::vector<Edge> edges);

    /// None for the whole plane.
    const std::vector<Edge>& Edges() const { return mEdges; }

    /// Narrows it to what a rectangle with rounded corners covers on the screen.
    void Intersect(const Rect& rect, float radius, const Projection& projection);
    bool Contains(Vec2 point) const;
    /// False only if no part of the box is inside.
    bool MayTouch(const Rect& box) const;

private:
    std::vector<Edge> mEdges;
};

} // namespace engine
