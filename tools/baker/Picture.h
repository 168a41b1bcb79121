#pragma once

#include "engine/core/Math.h"

#include <array>
#include <string>
#include <vector>

namespace tools {

/// Pixels from the top left, with straight alpha.
struct Bitmap {
    using Pixel = std::array<std::uint8_t, 4>;

    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Bitmap() = default;
    Bitmap(int width, int height) : width(width), height(height), pixels(static_cast<std::size_t>(width) * height) {}

    Pixel& At(int x, int y) { return pixels[y * width + x]; }
    const Pixel& At(int x, int y) const { return pixels[y * width + x]; }
    bool operator==(const Bitmap&) const = default;
};

/// A drawn sprite that has no place in an atlas yet. The measures are those of engine::Sprite.
struct Picture {
    std::string path;
    Bitmap bitmap;
    engine::Vec2 size;
    engine::Rect covered;
    engine::Vec2 pivot;
    engine::Vec4 border;
    float pixelsPerUnit = 0;
};

} // namespace tools
