#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// A view of the scene along its node's +z. The main camera draws the world; screen canvases need no camera.
class Camera : public Component {
public:
    /// The perspective camera that was enabled last.
    static Ref<Camera> Main();

    /// The vertical field of view in degrees.
    float fieldOfView = 80;
    /// An orthographic camera sees the space in which screen canvases lie.
    bool orthographic = false;
    Color background{0, 0, 0, 1};

    Ray ScreenPointToRay(Vec2 point) const;
    /// The point's z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 point) const;
    Vec3 WorldToScreenPoint(Vec3 point) const;
    /// Takes world space to screen pixels, once divided by w.
    Mat4 WorldToScreenMatrix() const;

    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float FocalLength() const;
};

/// Fades what the camera on its node shows to a colour. Screen canvases are drawn above it.
class ScreenOverlay : public Component {
public:
    static constexpr float kOpaque = 2;

    /// From 0, which shows the scene, to kOpaque.
    float intensity = 0;
    Color color{0, 0, 0, 1};

    void Bind(Fields& f) override;
};

} // namespace engine
