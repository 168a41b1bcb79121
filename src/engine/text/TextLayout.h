#pragma once

#include "engine/text/RichText.h"

#include <limits>

namespace engine {

/// The room that a text gets, and how it uses it.
struct TextBox {
    static constexpr float kUnbounded = std::numeric_limits<float>::infinity();

    /// Along an axis without a bound the text is aligned around the origin.
    Vec2 size{kUnbounded, kUnbounded};
    float fontSize = 26;
    /// The text shrinks as far as this to fit.
    float minFontSize = 26;
    float lineSpacing = 1;
    bool wrap = true;
    /// The share of spare room that is left to the left of and above the text.
    Vec2 align{};

    bool operator==(const TextBox&) const = default;
};

/// Where each character of a text stands.
struct TextLayout {
    /// The side of an inline sprite, in ems.
    static constexpr float kSpriteSize = 1.1f;

    struct Place {
        /// The start of the character's baseline, from the box's top left corner (y is up).
        Vec2 pen;
        float advance;
    };

    /// One for each character of the text.
    std::vector<Place> places;
    /// The font size after shrinking.
    float fontSize = 0;
    Vec2 size{};
    int lineCount = 0;

    static TextLayout Of(const RichText& text, const TextBox& box);
};

} // namespace engine
