#include "engine/render/PngReader.h"

#include <png.h>

#include <bit>

namespace engine {

struct PngReader::Image {
    png_image image{};

    ~Image() { png_image_free(&image); }
};

PngReader::PngReader(std::unique_ptr<Image> image) : mImage(std::move(image)) {}
PngReader::PngReader(PngReader&& other) noexcept = default;
PngReader::~PngReader() = default;

std::optional<PngReader> PngReader::Open(std::string_view png)
{
    auto image = std::make_unique<Image>();
    image->image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image->image, png.data(), png.size()))
        return std::nullopt;
    // Deeper channels or another colour space would be converted here, where SDL_image takes the values as they are.
    if ((image->image.format & PNG_FORMAT_FLAG_LINEAR) != 0 ||
        (image->image.flags & PNG_IMAGE_FLAG_COLORSPACE_NOT_sRGB) != 0)
        return std::nullopt;
    return PngReader(std::move(image));
}

glm::ivec2 PngReader::Size() const
{
    return {static_cast<int>(mImage->image.width), static_cast<int>(mImage->image.height)};
}

bool PngReader::ReadArgb(void* pixels, int pitch)
{
    // Bytes in the order blue, green, red, alpha are ARGB8888 on a little-endian machine.
    static_assert(std::endian::native == std::endian::little);
    mImage->image.format = PNG_FORMAT_BGRA;
    return png_image_finish_read(&mImage->image, nullptr, pixels, pitch, nullptr) != 0;
}

} // namespace engine
