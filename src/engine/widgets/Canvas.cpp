/*
 * Ties screen canvases to the world and to pixels. They lie centred on the world's origin, and the
 * conversions and the matrix here share that one mapping, so a change to one must be made to all
 * of them.
 */
#include "engine/widgets/Canvas.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Fields.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

REGISTER_COMPONENT(Canvas, RectTransform);
REGISTER_COMPONENT(Raycaster);
REGISTER_COMPONENT(CanvasGroup, RectTransform);
REGISTER_COMPONENT(Mask, RectTransform);

Canvas* Canvas::RootOf(const Node& node)
{
    Canvas* root = nullptr;
    for (const Node* above = &node; above; above = above->ParentNode()) {
        // Each canvas found on the way up replaces the one before, so the outermost is left at the
        // end.
        if (Canvas* canvas = above->Driver() ? above->Peek<Canvas>() : nullptr)
            root = canvas;
    }
    return root;
}

Mat4 Canvas::ViewOf(const Node& node)
{
    const Canvas* root = RootOf(node);
    const Ref<Camera> camera = root && root->IsScreen() ? nullptr : Camera::Main();
    return camera ? camera->WorldToScreenMatrix() : WorldToScreenMatrix();
}

Vec3 Canvas::ScreenToWorld(Vec2 point)
{
    // The middle of the screen becomes the origin, and a point 64 pixels to its right becomes x =
    // 1.
    return {(point - Screen::kSize / 2.0f) / kPixelsPerUnit, 0};
}

Vec2 Canvas::WorldToScreen(Vec3 point)
{
    return Vec2(point) * kPixelsPerUnit + Screen::kSize / 2.0f;
}

Mat4 Canvas::WorldToScreenMatrix()
{
    return glm::scale(glm::translate(Mat4(1), {Screen::kSize / 2.0f, 0}), Vec3(kPixelsPerUnit));
}

void Canvas::Bind(Fields& f)
{
    Renderer::Bind(f);
    f("screen", mScreen);
    f("overrideSorting", mOverrideSorting);
}

void Canvas::OnFieldsChanged()
{
    RectTransform* rect = RectTransform::Of(&GetNode());
    if (!mScreen || !rect)
        return;
    rect->SetSizeDelta(kSize);
    // Only the height sets the scale: 1136 canvas units span the screen's height in pixels, which
    // are then turned into world units.
    GetNode().SetLocalScale(Vec3(Screen::kSize.y / kSize.y / kPixelsPerUnit));
}

void Canvas::OnCreate()
{
    GetNode().GetOrAdd<RectTransform>();
}

void CanvasGroup::Bind(Fields& f)
{
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
}

void Mask::Bind(Fields& f)
{
    f("radius", radius);
}

} // namespace engine
