#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

/// Reads PNG images of 8 bits a channel in sRGB, such as the baker writes, straight into memory of the caller's: a page
/// needs no picture of its own on the way to its texture.
class PngReader {
public:
    /// Empty when the image is of another kind, which another reader must take.
    static std::optional<PngReader> Open(std::string_view png);

    PngReader(PngReader&& other) noexcept;
    PngReader& operator=(PngReader&&) = delete;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader();

    glm::ivec2 Size() const;
    /// Writes the pixels as SDL's ARGB8888, rows `pitch` bytes apart, as SDL_image and a conversion would; false if
    /// the data is broken.
    bool ReadArgb(void* pixels, int pitch);

private:
    struct Image;
    explicit PngReader(std::unique_ptr<Image> image);

    std::unique_ptr<Image> mImage;
};

} // namespace engine
