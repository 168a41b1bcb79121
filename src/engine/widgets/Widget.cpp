/*
 * Finds a widget's rectangle, adding one to its node if missing.
 */
#include "engine/widgets/Widget.h"

namespace engine {

RectTransform& Widget::RT() const
{
    RectTransform* rect = RectTransform::Of(&GetNode());
    return rect ? *rect : *GetNode().Add<RectTransform>();
}

} // namespace engine
