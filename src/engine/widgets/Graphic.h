#pragma once

#include "engine/widgets/Widget.h"

#include <memory>

namespace engine {

class KeptPaint;
class PaintKey;
class Painter;
class Sprite;

/// How a graphic's colours are treated.
enum class Material { Default, Grey };

/// A widget that draws something in its rectangle, and that pointers can hit there.
class Graphic : public Widget {
public:
    Color GetColor() const { return mColor; }
    void SetColor(Color color) { mColor = color; }
    void SetAlpha(float alpha) { mColor.a = alpha; }

    /// From 0, in full colour, to 1, grey.
    float Grey() const { return mGrey; }
    void SetGrey(float amount) { mGrey = amount; }
    void SetMaterial(Material material) { mGrey = material == Material::Grey ? 1 : 0; }

    bool RaycastTarget() const { return mRaycastTarget; }
    void SetRaycastTarget(bool hit) { mRaycastTarget = hit; }
    /// The area in which pointers hit it, in the node's own space.
    Rect HitRect() const;

    /// The size along an axis (0 is x, 1 is y) that would show it whole.
    virtual float PreferredSize(int axis) const = 0;
    virtual void Draw(Painter& painter) = 0;
    /// Draws it, or hands the painter what it drew last if nothing that drawing reads has changed since.
    void DrawOrReuse(Painter& painter);
    /// What was kept of its last drawing, if anything was, for a walk to ask for its memory ahead.
    const KeptPaint* Drawn() const { return mDrawn.get(); }
    /// How far the node's children are drawn below their place.
    virtual float Sink() const { return 0; }

    void Bind(Fields& f) override;

protected:
    explicit Graphic(bool raycastTarget);
    ~Graphic() override;

    void PreferredSizeChanged() const;
    /// Adds to the key everything that Draw reads besides what the painter is given, value by value; a graphic that
    /// cannot tell is drawn afresh each time.
    virtual bool KeyOf(PaintKey& /*key*/) const { return false; }
    /// Lets go of what was drawn last, and of the sprites that it holds.
    void ForgetDrawn();
    /// As ForgetDrawn, if what was drawn last holds a sprite other than this one.
    void ForgetDrawnUnlessOf(const Sprite* sprite);

private:
    Color mColor{1, 1, 1, 1};
    float mGrey = 0;
    float mReach = 0;
    bool mRaycastTarget;
    std::unique_ptr<KeptPaint> mDrawn;
};

} // namespace engine
