/*
 * Holds what graphics share: keeping their last drawing, the area that pointers hit, and word to
 * the layout. With a painter that keeps drawings, a graphic first describes itself in the key, and
 * its Draw runs only if the kept paint cannot be reused.
 */
#include "engine/widgets/Graphic.h"

#include "engine/render/Painter.h"
#include "engine/scene/Fields.h"
#include "engine/widgets/Layout.h"

namespace engine {

Graphic::Graphic(bool raycastTarget) : mRaycastTarget(raycastTarget) {}

Graphic::~Graphic() = default;

void Graphic::DrawOrReuse(Painter& painter)
{
    if (!painter.Keeps()) {
        Draw(painter);
        return;
    }
    // Without a full key, a change could go unseen, so the old drawing is dropped and nothing is
    // kept.
    if (!KeyOf(painter.Key())) {
        ForgetDrawn();
        Draw(painter);
        return;
    }
    if (!mDrawn)
        mDrawn = std::make_unique<KeptPaint>();
    if (!painter.Reuse(*mDrawn))
        painter.Keep(*mDrawn, [&] { Draw(painter); });
}

void Graphic::ForgetDrawn()
{
    if (mDrawn)
        mDrawn->Forget();
}

void Graphic::ForgetDrawnUnlessOf(const Sprite* sprite)
{
    if (mDrawn && mDrawn->HoldsOtherThan(sprite))
        mDrawn->Forget();
}

Rect Graphic::HitRect() const
{
    const Rect rect = RT().GetRect();
    return Rect::FromCorners(rect.Min() - mReach, rect.Max() + mReach);
}

void Graphic::PreferredSizeChanged() const
{
    // The preferred size matters only to a rectangle that fits its content along an axis; others
    // skip the new layout.
    if (RectTransform* rect = RectTransform::Of(&GetNode()); rect && (rect->Fits(0) || rect->Fits(1)))
        Layout::Invalidate(*rect);
}

void Graphic::Bind(Fields& f)
{
    f("color", mColor);
    f("opacity", mColor.a);
    f("grey", mGrey);
    f("hit", mRaycastTarget);
    f("reach", mReach);
}

} // namespace engine
