#include "engine/render/Stretches.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr int kPageSide = 16;

/// Stretches of a whole page, drawn as squares into a small picture.
class Squares {
public:
    explicit Squares(std::size_t budget) : mStretches(*mRenderer, budget) {}

    /// One draw, of a square of each side, into the clip if there is one.
    void Draw(std::initializer_list<int> sides, const SDL_Rect* clip = nullptr)
    {
        mStretches.Trim(++mDraw);
        SDL_RenderSetClipRect(mRenderer.get(), clip);
        for (const int side : sides) {
            const auto s = static_cast<float>(side);
            constexpr SDL_Color kWhite{255, 255, 255, 255};
            const std::array<SDL_Vertex, 4> corners{{{{0, 0}, kWhite, {0, 0}},
                                                     {{s, 0}, kWhite, {1, 0}},
                                                     {{s, s}, kWhite, {1, 1}},
                                                     {{0, s}, kWhite, {0, 1}}}};
            constexpr std::array kQuad{0, 1, 2, 0, 2, 3};
            mStretches.Draw(*mPage, mArt, corners, kQuad, mDraw, clip);
        }
        SDL_RenderSetClipRect(mRenderer.get(), nullptr);
    }

    const Stretches& Kept() const { return mStretches; }

private:
    SurfacePtr mPicture{SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGB888)};
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> mRenderer{SDL_CreateSoftwareRenderer(mPicture.get())};
    TexturePtr mPage{SDL_CreateTexture(mRenderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       kPageSide, kPageSide)};
    std::shared_ptr<const Texture> mArt = std::make_shared<const Texture>();
    Stretches mStretches;
    std::uint64_t mDraw = 0;
};

constexpr std::size_t BytesOfSquare(int side)
{
    return std::size_t(side) * std::size_t(side) * 4;
}

/// Cuts every square that is drawn here.
constexpr SDL_Rect kCut{0, 0, 35, 35};

TEST(Stretches, AreMadeOnlyWhereTheyFitAndGiveWayOnlyOnceTheirTimeIsUp)
{
    Squares squares(BytesOfSquare(50) + BytesOfSquare(60));
    squares.Draw({40, 50});
    squares.Draw({40, 50});
    EXPECT_EQ(squares.Kept().Count(), 2u);
    // The square of 60 does not fit, and the one of 40 keeps its stretch for as long as it may come back to it.
    for (std::uint64_t times = 0; times < Stretches::kKeptDraws; ++times) {
        squares.Draw({50, 60});
        ASSERT_EQ(squares.Kept().Bytes(), BytesOfSquare(40) + BytesOfSquare(50)) << "after " << times + 1 << " draws";
    }

    // Once its time is up, the square of 60 takes its room.
    squares.Draw({50, 60});
    EXPECT_EQ(squares.Kept().Count(), 2u);
    EXPECT_EQ(squares.Kept().Bytes(), BytesOfSquare(50) + BytesOfSquare(60));
}

TEST(Stretches, OfCutCopiesAreMadeBeyondTheBudgetAndLetThoseGoThatHaveGoneLongestUndrawn)
{
    Squares squares(BytesOfSquare(50) + BytesOfSquare(70));
    squares.Draw({40});
    squares.Draw({40});
    squares.Draw({50});
    squares.Draw({50});
    squares.Draw({70}, &kCut);
    EXPECT_EQ(squares.Kept().Count(), 3u);
    // The square of 40, drawn longest ago, has made room for the one of 70.
    squares.Draw({});
    EXPECT_EQ(squares.Kept().Count(), 2u);
    EXPECT_EQ(squares.Kept().Bytes(), BytesOfSquare(50) + BytesOfSquare(70));

    // What the last draw used stays, however far over the budget.
    squares.Draw({40, 50, 60, 70}, &kCut);
    squares.Draw({});
    EXPECT_EQ(squares.Kept().Count(), 4u);
}

TEST(Stretches, GoByWhenTheyWereLastDrawnRatherThanWhenTheyWereMade)
{
    // The square of 40, made first, is drawn on; the one of 50 runs out of time all the same.
    Squares drawnOn(BytesOfSquare(40) + BytesOfSquare(50));
    drawnOn.Draw({40, 50});
    drawnOn.Draw({40, 50});
    for (std::uint64_t times = 0; times < Stretches::kKeptDraws; ++times)
        drawnOn.Draw({40});
    ASSERT_EQ(drawnOn.Kept().Count(), 2u);
    drawnOn.Draw({40});
    EXPECT_EQ(drawnOn.Kept().Count(), 1u);
    EXPECT_EQ(drawnOn.Kept().Bytes(), BytesOfSquare(40));

    // Beyond the budget, the square drawn longest ago makes room, though it was made after the other.
    Squares overBudget(BytesOfSquare(50) + BytesOfSquare(70));
    overBudget.Draw({40, 50});
    overBudget.Draw({40, 50});
    overBudget.Draw({40});
    overBudget.Draw({70}, &kCut);
    overBudget.Draw({});
    EXPECT_EQ(overBudget.Kept().Count(), 2u);
    EXPECT_EQ(overBudget.Kept().Bytes(), BytesOfSquare(40) + BytesOfSquare(70));
}

} // namespace
} // namespace engine
