#include "engine/widgets/Graphic.h"

#include "engine/scene/Fields.h"
#include "engine/widgets/Layout.h"

namespace engine {

Rect Graphic::HitRect() const
{
    const Rect rect = RT().GetRect();
    return Rect::FromCorners(rect.Min() - mReach, rect.Max() + mReach);
}

void Graphic::PreferredSizeChanged() const
{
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
