#include "engine/render/Rasterizer.h"
#include "engine/core/Files.h"
#include "engine/render/Screen.h"
#include "engine/widgets/Image.h"
#include "tests/support/Support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr int kSide = 8;
constexpr std::size_t kPageBytes = kSide * kSide * 4;

/// Draws whole-screen pages of one colour into a small picture, with a budget of whole pages.
class Pages {
public:
    explicit Pages(int budget) : mRasterizer(*mRenderer, budget * kPageBytes) {}

    SpritePtr Make(Uint32 rgb) const
    {
        const SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888));
        SDL_FillRect(picture.get(), nullptr, rgb);
        const std::filesystem::path file = mFolder.Path() / "page.png";
        IMG_SavePNG(picture.get(), file.c_str());
        return SpriteFromImageBytes(ReadFile(file).value());
    }

    /// The colour that comes out on top.
    Uint32 Draw(std::initializer_list<SpritePtr> pages, int times = 1)
    {
        DrawList list;
        constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
        const DrawList::Vertex corners[] = {
            {{0, 0}, kWhite, {0, 0}},
            {{Screen::kWidth, 0}, kWhite, {1, 0}},
            {Screen::kSize, kWhite, {1, 1}},
            {{0, Screen::kHeight}, kWhite, {0, 1}},
        };
        constexpr int kQuad[] = {0, 1, 2, 0, 2, 3};
        for (const SpritePtr& page : pages)
            list.Add({Brush::Kind::Page, page}, corners, kQuad);
        for (; times > 0; --times)
            mRasterizer.Draw(list, {0, 0, kSide, kSide});
        return static_cast<const Uint32*>(mPicture->pixels)[kSide / 2 * kSide + kSide / 2] & 0xffffffu;
    }

    std::size_t Decoded() const { return mRasterizer.PageBytes() / kPageBytes; }

private:
    TempFolder mFolder;
    SurfacePtr mPicture{SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888)};
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> mRenderer{SDL_CreateSoftwareRenderer(mPicture.get())};
    Rasterizer mRasterizer;
};

constexpr int kLongIdle = static_cast<int>(Rasterizer::kRecentDraws) + 1;

TEST(Rasterizer, OverItsBudgetLetsTheLongestUndrawnPagesGoAndDecodesThemAgainWhenNeeded)
{
    Pages pages(2);
    const SpritePtr red = pages.Make(0xff0000);
    const SpritePtr green = pages.Make(0x00ff00);
    const SpritePtr blue = pages.Make(0x0000ff);
    pages.Draw({red});
    pages.Draw({blue});
    EXPECT_EQ(pages.Draw({green}, kLongIdle), 0x00ff00u);
    // Red went first, and blue could stay within the budget.
    EXPECT_EQ(pages.Decoded(), 2u);
    EXPECT_EQ(pages.Draw({blue}), 0x0000ffu);
    EXPECT_EQ(pages.Decoded(), 2u);
    EXPECT_EQ(pages.Draw({red}), 0xff0000u);
    EXPECT_EQ(pages.Decoded(), 3u);

    // What was drawn lately stays, however far over the budget.
    pages.Draw({red, green, blue}, kLongIdle);
    EXPECT_EQ(pages.Decoded(), 3u);

    // Art that is gone takes its page along, within the budget or not.
    Pages roomy(10);
    SpritePtr gone = roomy.Make(0xff0000);
    roomy.Draw({gone});
    gone.reset();
    roomy.Draw({green});
    EXPECT_EQ(roomy.Decoded(), 1u);
}

} // namespace
} // namespace engine
