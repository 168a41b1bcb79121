#include "engine/render/Stretches.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace engine {
namespace {

constexpr int kPageSide = 16;

/// A small picture, a page of it and the stretches made of the page.
class PageStretches {
public:
    const Stretches& Kept() const { return mStretches; }

    /// The tint that the page is left with, which its next triangles take.
    std::array<Uint8, 4> PageTint() const
    {
        std::array<Uint8, 4> tint{};
        SDL_GetTextureColorMod(mPage.get(), &tint[0], &tint[1], &tint[2]);
        SDL_GetTextureAlphaMod(mPage.get(), &tint[3]);
        return tint;
    }

protected:
    explicit PageStretches(std::size_t budget) : mStretches(*mRenderer, budget) {}

    SurfacePtr mPicture{SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGB888)};
    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> mRenderer{SDL_CreateSoftwareRenderer(mPicture.get())};
    TexturePtr mPage{SDL_CreateTexture(mRenderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       kPageSide, kPageSide)};
    std::shared_ptr<const Texture> mArt = std::make_shared<const Texture>();
    Stretches mStretches;
    std::uint64_t mDraw = 0;
};

/// Stretches of a whole page, drawn as squares into a small picture.
class Squares : public PageStretches {
public:
    explicit Squares(std::size_t budget) : PageStretches(budget) {}

    /// One draw, of a square of each side, into the clip if there is one; or a part of the last one.
    void Draw(std::initializer_list<int> sides, const SDL_Rect* clip = nullptr, bool isNew = true)
    {
        if (isNew)
            mStretches.Trim(++mDraw);
        SDL_RenderSetClipRect(mRenderer.get(), clip);
        for (const int side : sides)
            DrawSquare(side, clip);
        SDL_RenderSetClipRect(mRenderer.get(), nullptr);
    }

    /// One draw of a square into a texture, clipped; tells the clip that the renderer is left with, if any.
    std::optional<SDL_Rect> ClipAfterADrawIntoATexture(int side, const SDL_Rect& clip)
    {
        const TexturePtr picture(
            SDL_CreateTexture(mRenderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 100, 100));
        SDL_SetRenderTarget(mRenderer.get(), picture.get());
        mStretches.Trim(++mDraw);
        SDL_RenderSetClipRect(mRenderer.get(), &clip);
        DrawSquare(side, &clip);
        std::optional<SDL_Rect> left;
        if (SDL_RenderIsClipEnabled(mRenderer.get()) == SDL_TRUE)
            SDL_RenderGetClipRect(mRenderer.get(), &left.emplace());
        SDL_SetRenderTarget(mRenderer.get(), nullptr);
        return left;
    }

private:
    void DrawSquare(int side, const SDL_Rect* clip)
    {
        const auto s = static_cast<float>(side);
        constexpr SDL_Color kWhite{255, 255, 255, 255};
        const std::array<SDL_Vertex, 4> corners{
            {{{0, 0}, kWhite, {0, 0}}, {{s, 0}, kWhite, {1, 0}}, {{s, s}, kWhite, {1, 1}}, {{0, s}, kWhite, {0, 1}}}};
        constexpr std::array kQuad{0, 1, 2, 0, 2, 3};
        mStretches.Draw(*mPage, mArt, corners, kQuad, mDraw, clip);
    }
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

TEST(Stretches, LeaveTheClipOfADrawIntoATextureAsTheyFoundIt)
{
    // The square is cut, so its stretch is made at once, which draws into the stretch for a while.
    Squares squares(std::size_t{1} << 20U);
    const std::optional<SDL_Rect> clip = squares.ClipAfterADrawIntoATexture(70, kCut);
    ASSERT_EQ(squares.Kept().Count(), 1u);
    ASSERT_TRUE(clip.has_value());
    EXPECT_TRUE(SDL_RectEquals(&*clip, &kCut));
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

TEST(Stretches, OfManySizesAreFoundAgainAfterOthersWereLetGo)
{
    std::vector<int> sides(150);
    std::iota(sides.begin(), sides.end(), 20);
    std::vector<int> odd;
    std::ranges::copy_if(sides, std::back_inserter(odd), [](int side) { return side % 2 != 0; });
    const auto bytesOf = [](const std::vector<int>& of) {
        std::size_t bytes = 0;
        for (const int side : of)
            bytes += BytesOfSquare(side);
        return bytes;
    };
    Squares squares(bytesOf(sides));
    const auto draw = [&](const std::vector<int>& of) {
        squares.Draw({});
        for (const int side : of)
            squares.Draw({side}, nullptr, false);
    };
    draw(sides);
    draw(sides);
    ASSERT_EQ(squares.Kept().Count(), sides.size());
    // The even ones run out of time, and the odd ones, drawn on, are found among the rest.
    for (std::uint64_t times = 0; times <= Stretches::kKeptDraws; ++times)
        draw(odd);
    ASSERT_EQ(squares.Kept().Count(), odd.size());
    EXPECT_EQ(squares.Kept().Bytes(), bytesOf(odd));
    draw(sides);
    draw(sides);
    EXPECT_EQ(squares.Kept().Count(), sides.size());
    EXPECT_EQ(squares.Kept().Bytes(), bytesOf(sides));
}

/// Copies of a whole page in colours, in a row, drawn from stretches as far as the budget allows. After the second one
/// comes a lone triangle of the page, and after them all a lone triangle of the page added on: both take the tint of
/// the copy before them.
class Tinted : public PageStretches {
public:
    explicit Tinted(std::size_t budget) : PageStretches(budget)
    {
        std::vector<Uint32> texels(std::size_t(kPageSide) * kPageSide);
        for (std::size_t texel = 0; texel < texels.size(); ++texel)
            texels[texel] = 0xff000000u | static_cast<Uint32>(texel * 0x010305u);
        SDL_UpdateTexture(mPage.get(), nullptr, texels.data(), kPageSide * 4);
        // As the rasterizer's pages are, so that SDL stretches a copy apart before it blends it, as from a stretch.
        SDL_SetTextureScaleMode(mPage.get(), SDL_ScaleModeLinear);
    }

    /// The picture that one draw leaves.
    std::vector<std::uint8_t> Draw(std::span<const SDL_Color> colors)
    {
        mStretches.Trim(++mDraw);
        SDL_SetRenderDrawColor(mRenderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(mRenderer.get());
        std::vector<SDL_Vertex> corners;
        std::vector<int> indices;
        const auto add = [&](std::initializer_list<SDL_Vertex> shape, std::initializer_list<int> triangles) {
            const int first = static_cast<int>(corners.size());
            corners.insert(corners.end(), shape);
            for (const int corner : triangles)
                indices.push_back(first + corner);
        };
        constexpr SDL_Color kWhite{255, 255, 255, 255};
        constexpr SDL_Color kGreen{90, 255, 90, 255};
        const auto triangle = [&](float x) {
            add({{{x, 60}, kWhite, {0, 0}}, {{x + 30, 70}, kGreen, {1, 0}}, {{x + 5, 95}, kWhite, {0, 1}}}, {0, 1, 2});
        };
        for (std::size_t copy = 0; copy < colors.size(); ++copy) {
            const float x = 2 + 24 * static_cast<float>(copy);
            const SDL_Color& color = colors[copy];
            add({{{x, 2}, color, {0, 0}},
                 {{x + 21, 2}, color, {1, 0}},
                 {{x + 21, 23}, color, {1, 1}},
                 {{x, 23}, color, {0, 1}}},
                {0, 1, 2, 0, 2, 3});
            if (copy == 1)
                triangle(10);
        }
        SDL_SetTextureBlendMode(mPage.get(), SDL_BLENDMODE_BLEND);
        mStretches.Draw(*mPage, mArt, corners, indices, mDraw, nullptr);
        corners.clear();
        indices.clear();
        triangle(60);
        SDL_SetTextureBlendMode(mPage.get(), SDL_BLENDMODE_ADD);
        SDL_RenderGeometry(mRenderer.get(), mPage.get(), corners.data(), static_cast<int>(corners.size()),
                           indices.data(), static_cast<int>(indices.size()));
        const auto* bytes = static_cast<const std::uint8_t*>(mPicture->pixels);
        return {bytes, bytes + std::ptrdiff_t(mPicture->h) * mPicture->pitch};
    }
};

TEST(Stretches, AreTintedForEachCopyAndLeaveThePageTintedAsSdlDoes)
{
    // Colours that differ in their alpha alone, in their red, green and blue alone, and in all of them.
    constexpr SDL_Color kPlain{255, 255, 255, 255};
    constexpr SDL_Color kFaint{255, 255, 255, 120};
    constexpr SDL_Color kRust{200, 90, 40, 255};
    constexpr SDL_Color kMist{90, 200, 240, 60};
    const std::vector<std::vector<SDL_Color>> draws{
        {kPlain, kFaint, kPlain, kRust}, {kRust, kPlain, kFaint, kFaint}, {kFaint, kMist, kRust, kPlain}, {kMist}};
    Tinted bySdl(0);
    Tinted kept(std::size_t{1} << 20U);
    for (std::size_t draw = 0; draw < draws.size(); ++draw) {
        EXPECT_EQ(kept.Draw(draws[draw]), bySdl.Draw(draws[draw])) << "draw " << draw + 1;
        EXPECT_EQ(kept.PageTint(), bySdl.PageTint()) << "draw " << draw + 1;
    }
    EXPECT_EQ(bySdl.Kept().Count(), 0u);
    EXPECT_EQ(kept.Kept().Count(), 1u);
}

/// Squares of distinct texels, drawn from copies that are kept from one draw to the next, as the rasterizer keeps
/// them with its batches.
class KeptCopies : public PageStretches {
public:
    explicit KeptCopies(std::size_t budget) : PageStretches(budget)
    {
        std::vector<Uint32> texels(std::size_t(kPageSide) * kPageSide);
        for (std::size_t texel = 0; texel < texels.size(); ++texel)
            texels[texel] = 0xff000000u | static_cast<Uint32>(texel * 0x030507u);
        SDL_UpdateTexture(mPage.get(), nullptr, texels.data(), kPageSide * 4);
        SDL_SetTextureScaleMode(mPage.get(), SDL_ScaleModeLinear);
        for (const auto& [x, side] : {std::pair(2.0f, 30.0f), std::pair(40.0f, 45.0f)}) {
            Square& square = mSquares.emplace_back();
            constexpr SDL_Color kWhite{255, 255, 255, 255};
            square.corners = {{{{x, 2}, kWhite, {0, 0}},
                               {{x + side, 2}, kWhite, {1, 0}},
                               {{x + side, 2 + side}, kWhite, {1, 1}},
                               {{x, 2 + side}, kWhite, {0, 1}}}};
            Stretches::FindCopies(square.corners, kQuad, {kPageSide, kPageSide}, 0, square.copies);
        }
    }

    /// The picture that one draw of the squares of these places leaves.
    std::vector<std::uint8_t> Draw(std::initializer_list<std::size_t> squares)
    {
        mStretches.Trim(++mDraw);
        SDL_SetRenderDrawColor(mRenderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(mRenderer.get());
        for (const std::size_t square : squares) {
            mStretches.Draw(*mPage, mArt, mSquares[square].corners, kQuad, mSquares[square].copies, mDraw, nullptr);
        }
        const auto* bytes = static_cast<const std::uint8_t*>(mPicture->pixels);
        return {bytes, bytes + std::ptrdiff_t(mPicture->h) * mPicture->pitch};
    }

private:
    static constexpr std::array kQuad{0, 1, 2, 0, 2, 3};
    struct Square {
        std::array<SDL_Vertex, 4> corners;
        std::vector<Stretches::Copy> copies;
    };
    std::vector<Square> mSquares;
};

TEST(Stretches, OfKeptCopiesAreFoundWhereverTheOthersLeftThem)
{
    KeptCopies bySdl(0);
    KeptCopies kept(std::size_t{1} << 20U);
    const auto drawBoth = [&](std::initializer_list<std::size_t> squares, const char* when) {
        EXPECT_EQ(kept.Draw(squares), bySdl.Draw(squares)) << when;
    };
    drawBoth({0, 1}, "first");
    drawBoth({0, 1}, "with both stretches");
    ASSERT_EQ(kept.Kept().Count(), 2u);
    // The first square's stretch runs out of time, and the second one's entry takes its place.
    for (std::uint64_t times = 0; times <= Stretches::kKeptDraws; ++times)
        drawBoth({1}, "with the second one alone");
    ASSERT_EQ(kept.Kept().Count(), 1u);
    drawBoth({0, 1}, "once the first one has gone");
    drawBoth({0, 1}, "with the first one made again");
    EXPECT_EQ(kept.Kept().Count(), 2u);
}

} // namespace
} // namespace engine
