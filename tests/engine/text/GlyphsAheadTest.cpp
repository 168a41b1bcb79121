#include "engine/text/GlyphsAhead.h"
#include "engine/text/Font.h"
#include "engine/text/FontFaces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace engine {
namespace {

TEST(GlyphsAheadTest, TheWorkerMakesTheGlyphsThatAFaceOfThisThreadMakes)
{
    constexpr int kPixels = 38;
    // As the game does, the worker is asked for once this thread has opened its faces.
    FontFaces faces;
    GlyphsAhead& ahead = GlyphsAhead::Get();
    ahead.Prepare(kPixels, true);
    // The common characters are made in order, and the underscore is the last of them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ahead.Holds(U'_', kPixels, true)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker made nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(ahead.Holds(U'_', kPixels, false)) << "a size is made only with the outline that was asked for";

    for (const char32_t code : std::u32string_view(U"0aZ%")) {
        const std::optional<GlyphBitmap> made = ahead.Take(code, kPixels, true);
        ASSERT_TRUE(made.has_value());
        const GlyphBitmap drawn = faces.Rasterize(code, kPixels, true);
        EXPECT_EQ(std::tie(made->left, made->top, made->width, made->height, made->alpha),
                  std::tie(drawn.left, drawn.top, drawn.width, drawn.height, drawn.alpha));
        EXPECT_FALSE(ahead.Take(code, kPixels, true).has_value()) << "a glyph is taken once";
    }
}

// The main thread draws the common characters while the worker makes them: each comes once, from one or the other,
// and whole.
TEST(GlyphsAheadTest, GlyphsDrawnWhileTheWorkerMakesThemComeWhole)
{
    constexpr int kPixels = 29;
    constexpr std::u32string_view kDrawn = U"0123456789abcdefghijklmnopqrstuvwxyz.,:;!?";
    std::vector<GlyphBitmap> drawn;
    for (const char32_t code : kDrawn)
        drawn.push_back(Font::Rasterize(code, kPixels, false));

    // Faces of this thread are opened once the worker has opened its own, which it does as it starts.
    GlyphsAhead& ahead = GlyphsAhead::Get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ahead.Holds(U'_', kPixels, false)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker made nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FontFaces faces;
    for (std::size_t i = 0; i < kDrawn.size(); ++i) {
        const GlyphBitmap expected = faces.Rasterize(kDrawn[i], kPixels, false);
        EXPECT_EQ(std::tie(drawn[i].left, drawn[i].top, drawn[i].width, drawn[i].height, drawn[i].alpha),
                  std::tie(expected.left, expected.top, expected.width, expected.height, expected.alpha))
            << static_cast<int>(kDrawn[i]);
        EXPECT_FALSE(ahead.Holds(kDrawn[i], kPixels, false)) << "a glyph drawn is not made ahead as well";
    }
}

// The worker is done with its faces before the process ends, which takes the font library's shared state away.
TEST(GlyphsAheadTest, AProcessThatEndsWhileTheWorkerMakesGlyphsWaitsForItToStop)
{
    // The child starts afresh, with no worker of the parent's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kPixels = 61;
    EXPECT_EXIT(
        {
            // Runs last, after everything that registers as the glyphs are made.
            std::atexit([] { std::_Exit(GlyphsAhead::Get().Working() ? 1 : 0); });
            Font::MakeAhead(kPixels, true);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!GlyphsAhead::Get().Holds(U'0', kPixels, true)) {
                if (std::chrono::steady_clock::now() > deadline)
                    std::_Exit(2);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace engine
