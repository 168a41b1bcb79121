/*
 * Converts between screen pixels and world space, and keeps the list of enabled cameras from which
 * the main one is picked. An orthographic camera converts through the canvas; a perspective one
 * uses a projection whose scale is the focal length in pixels.
 */
#include "engine/render/Camera.h"

#include "engine/render/Screen.h"
#include "engine/scene/Fields.h"
#include "engine/widgets/Canvas.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

// In the order of enabling, the newest last, which is why Main searches from the back.
std::vector<Camera*> gEnabled;

} // namespace

REGISTER_COMPONENT(Camera);
REGISTER_COMPONENT(ScreenOverlay);

Ref<Camera> Camera::Main()
{
    const auto last = std::find_if(gEnabled.rbegin(), gEnabled.rend(), [](Camera* c) { return !c->orthographic; });
    return last != gEnabled.rend() ? *last : nullptr;
}

float Camera::FocalLength() const
{
    // The distance, in pixels, at which the screen's height just fills the view: at 90 degrees the
    // tangent is 1, which gives half the height.
    return Screen::kSize.y / 2 / std::tan(fieldOfView * kDegToRad / 2);
}

Ray Camera::ScreenPointToRay(Vec2 point) const
{
    // At a depth of 0 a perspective camera has no sideways offset, so its rays start at its own
    // position.
    const Vec3 origin = ScreenToWorldPoint({point, 0});
    if (orthographic)
        return {origin, {0, 0, 1}};
    return {origin, Normalized(GetNode().Rotation() * Vec3(point - Screen::kSize / 2.0f, FocalLength()))};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 point) const
{
    if (orthographic)
        return {Vec2(Canvas::ScreenToWorld(point)), GetNode().Position().z + point.z};
    const Vec2 sideways = (Vec2(point) - Screen::kSize / 2.0f) * point.z / FocalLength();
    return GetNode().Position() + GetNode().Rotation() * Vec3(sideways, point.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 point) const
{
    if (orthographic)
        return {Canvas::WorldToScreen(point), point.z - GetNode().Position().z};
    const Vec4 projected = WorldToScreenMatrix() * Vec4(point, 1);
    return {Vec2(projected) / projected.w, projected.w};
}

Mat4 Camera::WorldToScreenMatrix() const
{
    if (orthographic)
        return Canvas::WorldToScreenMatrix();
    const float focal = FocalLength();
    // Given by columns: x becomes focal * x + half the width * z, and w becomes z, so dividing by
    // w both scales by distance and centres.
    const Mat4 lens(Vec4(focal, 0, 0, 0), Vec4(0, focal, 0, 0), Vec4(Screen::kSize / 2.0f, 1, 1), Vec4(0));
    return lens * glm::translate(glm::mat4_cast(glm::inverse(GetNode().Rotation())), -GetNode().Position());
}

void Camera::Bind(Fields& f)
{
    f("fieldOfView", fieldOfView);
    f("orthographic", orthographic);
    f("background", background);
}

void Camera::OnEnable()
{
    gEnabled.push_back(this);
}

void Camera::OnDisable()
{
    std::erase(gEnabled, this);
}

void ScreenOverlay::Bind(Fields& f)
{
    f("intensity", intensity);
    f("color", color);
}

} // namespace engine
