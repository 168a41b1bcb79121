/*
 * Draws a sprite and finds its box in the world, both from one local rectangle laid out around the
 * pivot.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Painter.h"
#include "engine/scene/Fields.h"

namespace engine {

REGISTER_COMPONENT(SpriteRenderer);
REGISTER_COMPONENT_AS("Sprite", SpriteRenderer);

Rect SpriteRenderer::LocalRect() const
{
    // A flip negates the width, mirroring about the pivot: 2 units wide with pivot 0.25, x runs
    // from 0.5 to -1.5.
    const Vec2 size = mSprite->size / mSprite->pixelsPerUnit * Vec2(mFlipX ? -1 : 1, 1);
    return Rect::FromCorners(-mSprite->pivot * size, (1.0f - mSprite->pivot) * size);
}

Bounds SpriteRenderer::GetBounds() const
{
    if (!mSprite)
        return {GetNode().Position(), Vec3(0)};
    const Rect rect = LocalRect();
    const Mat4 toWorld = GetNode().WorldMatrix();
    // The absolute axes, summed, enclose a rotated sprite and a flipped one too.
    return {Vec3(toWorld * Vec4(rect.Center(), 0, 1)),
            glm::abs(Vec3(toWorld[0]) * rect.width) + glm::abs(Vec3(toWorld[1]) * rect.height)};
}

void SpriteRenderer::Draw(Painter& painter)
{
    if (!mSprite)
        return;
    painter.Whole({Brush::Kind::Page, mSprite, mAdditive}, LocalRect(), mColor);
    // Scaled by the sprite's alpha, so the flash fades with it.
    if (mFlash > 0)
        painter.Whole({Brush::Kind::Page, mSprite, true}, LocalRect(), Color().WithAlpha(mFlash * mColor.a));
}

void SpriteRenderer::Bind(Fields& f)
{
    Renderer::Bind(f);
    f("sprite", mSprite);
    f("color", mColor);
    f("opacity", mColor.a);
    f("flash", mFlash);
    f("flipX", mFlipX);
    f("additive", mAdditive);
}

} // namespace engine
