#pragma once

#include "engine/core/Math.h"

/// The picture that the game sees. It has one size whatever the window's, which shows it scaled and letterboxed.
namespace engine::Screen {

inline constexpr int kWidth = 720;
inline constexpr int kHeight = 1280;
inline constexpr Vec2 kSize{kWidth, kHeight};
inline constexpr float kAspect = kSize.x / kSize.y;

/// Converts between screen pixels, which count from the bottom left, and a screenshot's, from the top left.
constexpr Vec2 FlipY(Vec2 point)
{
    return {point.x, kSize.y - point.y};
}

} // namespace engine::Screen
