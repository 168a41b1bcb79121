#pragma once

#include "engine/core/Math.h"

#include <span>
#include <string>
#include <string_view>

/// Drawing in immediate mode, for the hooks of Frame::sOnDraw: what they ask for is shown above everything else, in
/// the frame in which they ask for it only. Places are in the units of a screen canvas, from its top left corner.
namespace engine::Gui {

struct Element {
    enum class Kind { Box, Label };

    Kind kind;
    Rect rect;
    std::string text;

    bool operator==(const Element&) const = default;
};

/// A dark panel, with its text at the top.
void Box(const Rect& rect, std::string_view text = {});
/// White text at the top left of its rectangle.
void Label(const Rect& rect, std::string_view text);

/// What the hooks have asked for in this frame so far, in order.
std::span<const Element> Drawn();

} // namespace engine::Gui
