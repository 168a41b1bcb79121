#pragma once

#include "engine/assets/Asset.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Shows a sprite in the world, with the sprite's pivot at its node.
class SpriteRenderer : public Renderer {
public:
    const SpritePtr& GetSprite() const { return mSprite; }
    void SetSprite(SpritePtr sprite) { mSprite = std::move(sprite); }
    Color GetColor() const { return mColor; }
    void SetColor(Color color) { mColor = color; }
    void SetAlpha(float alpha) { mColor.a = alpha; }
    void SetFlipX(bool flip) { mFlipX = flip; }

    /// The world-space box around the sprite; a point without one.
    Bounds GetBounds() const;

    void Draw(Painter& painter) override;
    void Bind(Fields& f) override;

private:
    Rect LocalRect() const;

    SpritePtr mSprite;
    Color mColor{1, 1, 1, 1};
    float mFlash = 0;
    bool mFlipX = false;
    bool mAdditive = false;
};

} // namespace engine
