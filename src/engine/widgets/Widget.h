#pragma once

#include "engine/widgets/RectTransform.h"

namespace engine {

/// Where content sits within a rectangle.
enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// The share of spare room that an alignment leaves to the left of and above the content.
constexpr Vec2 AlignFactors(Align align)
{
    const int index = static_cast<int>(align);
    const int row = index / 3;
    return Vec2(index % 3, row) * 0.5f;
}

/// A component that works on its node's rectangle.
class Widget : public Component {
public:
    /// The node's rectangle, which is added if it is missing.
    RectTransform& RT() const;
};

} // namespace engine
