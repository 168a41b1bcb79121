/*
 * Writes small generated pictures as PNG files and checks that the reader under test returns the
 * same texels as SDL_image followed by a conversion to ARGB. Open looks at the data first and
 * ReadArgb then fills a buffer of the caller's, so refusing a foreign image and failing on a
 * truncated one are tested apart.
 */
#include "engine/render/PngReader.h"
#include "engine/core/Files.h"
#include "engine/render/Sdl.h"
#include "tests/support/Support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 23;

/// A picture of the format whose texels all differ, in colour and, where it has any, in how opaque they are.
SurfacePtr Picture(Uint32 format)
{
    const SurfacePtr argb(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    auto* texels = static_cast<Uint32*>(argb->pixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Alpha reaches at most 36 * 5 + 22 * 3 = 246, red 252 and green 242, so no channel
            // overflows into the next. Red alone tells the columns apart and green the rows.
            const auto alpha = static_cast<Uint32>((x * 5 + y * 3) % 256);
            texels[y * argb->pitch / 4 + x] = alpha << 24u | Uint32(x * 7) << 16u | Uint32(y * 11) << 8u | 128u;
        }
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(argb.get(), format, 0));
}

std::string PngOf(const SDL_Surface& picture, const TempFolder& folder)
{
    const std::filesystem::path file = folder.Path() / "picture.png";
    IMG_SavePNG(const_cast<SDL_Surface*>(&picture), file.c_str());
    return ReadFile(file).value();
}

TEST(PngReader, ReadsEachKindOfPictureAsTheImageLibraryAndAConversionDo)
{
    const TempFolder folder;
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_INDEX8}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        const SurfacePtr picture = Picture(format);
        ASSERT_TRUE(picture);
        const std::string png = PngOf(*picture, folder);
        // The 1 makes SDL_image close the stream, which reads from png without owning it.
        const SurfacePtr loaded(IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
        const SurfacePtr expected(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));

        std::optional<PngReader> reader = PngReader::Open(png);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->Size(), glm::ivec2(kWidth, kHeight));
        std::vector<Uint32> texels(std::size_t(kWidth) * kHeight);
        ASSERT_TRUE(reader->ReadArgb(texels.data(), kWidth * 4));
        for (int y = 0; y < kHeight; ++y) {
            // SDL may pad its rows, so the step comes from the pitch, in bytes, while texels is
            // packed tightly.
            const auto* row = static_cast<const Uint32*>(expected->pixels) + y * expected->pitch / 4;
            EXPECT_TRUE(std::equal(row, row + kWidth, texels.begin() + y * kWidth)) << "row " << y;
        }
    }
}

TEST(PngReader, LeavesOtherImagesToAnotherReaderAndFailsOnABrokenOne)
{
    const TempFolder folder;
    EXPECT_FALSE(PngReader::Open("\xff\xd8\xff\xe0 not a PNG"));
    EXPECT_FALSE(PngReader::Open(""));

    const std::string png = PngOf(*Picture(SDL_PIXELFORMAT_ARGB8888), folder);
    // Half the file still has its header, so opening succeeds and the loss shows only once the
    // texels are read.
    std::optional<PngReader> cut = PngReader::Open(std::string_view(png).substr(0, png.size() / 2));
    ASSERT_TRUE(cut);
    std::vector<Uint32> texels(std::size_t(kWidth) * kHeight);
    EXPECT_FALSE(cut->ReadArgb(texels.data(), kWidth * 4));
}

} // namespace
} // namespace engine
