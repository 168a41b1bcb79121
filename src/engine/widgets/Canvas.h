#pragma once

#include "engine/render/Renderer.h"
#include "engine/widgets/Widget.h"

namespace engine {

/// The root of a tree of widgets, which are drawn in the tree's order. A screen canvas covers the screen, above the
/// world; any other canvas that is not inside one stands in the world. A canvas inside another changes nothing
/// unless it overrides the sorting, which also frees it from the masks above it.
class Canvas : public Renderer {
public:
    /// The size of a screen canvas in its own units.
    static constexpr Vec2 kSize{640, 1136};
    /// Screen canvases lie around the world's origin, at this many pixels to the unit.
    static constexpr float kPixelsPerUnit = 64;

    /// The outermost canvas at or above a node; null if there is none.
    static Canvas* RootOf(const Node& node);
    /// The matrix through which a widget's world space is seen: that of screen canvases, or the main camera's.
    static Mat4 ViewOf(const Node& node);
    /// Converts between screen pixels and the world space of screen canvases.
    static Vec3 ScreenToWorld(Vec2 point);
    static Vec2 WorldToScreen(Vec3 point);
    static Mat4 WorldToScreenMatrix();

    bool IsScreen() const { return mScreen; }
    bool OverrideSorting() const { return mOverrideSorting; }
    void SetOverrideSorting(bool overrides) { mOverrideSorting = overrides; }

    void Bind(Fields& f) override;
    void OnFieldsChanged() override;

protected:
    void OnCreate() override;

private:
    bool mScreen = false;
    bool mOverrideSorting = false;
};

/// Lets pointers hit the graphics of the canvas on its node. Each outermost or overriding canvas needs its own.
class Raycaster : public Component {};

/// Fades, disables or lets pointers through all the widgets at and below its node.
class CanvasGroup : public Widget {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Bind(Fields& f) override;
};

/// Clips the node's descendants, and their hits, to its rectangle.
class Mask : public Widget {
public:
    /// Rounds the corners; half the size or more gives a circle or a capsule.
    float radius = 0;

    void Bind(Fields& f) override;
};

} // namespace engine
