#include "engine/render/DrawOutline.h"
#include "engine/render/Painter.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "tests/play/BattleTest.h"
#include "tests/support/DrawnBytes.h"
#include "ui/UIMan.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using engine::Rasterizer;
namespace Screen = engine::Screen;

/// A picture of the screen's size that the software renderer draws into and that keeps what it holds.
class Picture {
public:
    Picture() : mRasterizer(*mRenderer) {}

    Rasterizer& Drawer() { return mRasterizer; }
    bool DrawChanges(engine::DrawList& list) { return mRasterizer.DrawChanges(list, Area(), mSurface->format->format); }
    void Wipe() { SDL_FillRect(mSurface.get(), nullptr, 0); }
    SDL_Rect Area() const { return {0, 0, mSurface->w, mSurface->h}; }
    std::span<const std::uint8_t> Bytes() const
    {
        return {static_cast<const std::uint8_t*>(mSurface->pixels),
                std::size_t(mSurface->pitch) * std::size_t(mSurface->h)};
    }

private:
    engine::SurfacePtr mSurface{
        SDL_CreateRGBSurfaceWithFormat(0, Screen::kWidth, Screen::kHeight, 32, SDL_PIXELFORMAT_RGB888)};
    engine::SdlPtr<SDL_Renderer, SDL_DestroyRenderer> mRenderer{SDL_CreateSoftwareRenderer(mSurface.get())};
    Rasterizer mRasterizer;
};

/// The first row of pixels in which two pictures differ, or -1.
int FirstDifferentRow(const Picture& a, const Picture& b)
{
    const std::size_t row = std::size_t(Screen::kWidth) * 4;
    const auto [ours, theirs] = std::ranges::mismatch(a.Bytes(), b.Bytes());
    return ours == a.Bytes().end() ? -1 : static_cast<int>((ours - a.Bytes().begin()) / static_cast<long>(row));
}

class DrawChanges : public BattleTest {
protected:
    /// Three stretches of `period` frames of a fight, tapped on every other frame; in each, one of `screens` opens at
    /// `opensAt` and closes at `closesAt`. `check` runs after every frame's step, until a check has failed.
    void FightThroughScreens(const std::array<UIMan::kState, 3>& screens, int period, int opensAt, int closesAt,
                             const std::function<void(int)>& check)
    {
        Start({.round = 99, .heroLevel = 30});
        ClearPopups();
        WaitForOpponent();
        for (int frame = 0; frame < 3 * period && !HasFailure(); ++frame) {
            if (frame % 2 == 0) {
                game->Press(kOnEnemy + Vec2(frame * 3, 0));
                game->Release(kOnEnemy + Vec2(frame * 3, 0));
            }
            if (frame % period == opensAt)
                UIMan::self->SetOverlayState(screens[frame / period]);
            if (frame % period == closesAt)
                UIMan::self->SetOverlayState(UIMan::kState::None);
            game->Step();
            check(frame);
        }
    }
};

} // namespace

// A fight moves, fades, stretches and turns sprites, throws particles and writes numbers all over the screen; then a
// screen opens over it and closes again. Drawn only where it changed, every frame must be the very picture that is
// drawn whole.
TEST_F(DrawChanges, EveryFrameIsThePictureDrawnWhole)
{
    Start({.round = 99, .heroLevel = 30});
    ClearPopups();
    WaitForOpponent();
    Picture whole;
    Picture changed;
    const auto compare = [&](int frame) {
        // Each picture takes the glyphs that it has yet to hold from a list of its own.
        const DrawList& list = game->Window().BuildDrawList();
        DrawList forWhole = list;
        DrawList forChanged = list;
        game->Window().Present();
        whole.Drawer().Draw(forWhole, whole.Area());
        const bool isDrawn = changed.DrawChanges(forChanged);
        EXPECT_EQ(FirstDifferentRow(whole, changed), -1) << "frame " << frame;
        return isDrawn;
    };
    int drawn = 0;
    for (int frame = 0; frame < 40 && !HasFailure(); ++frame) {
        if (frame % 3 == 0) {
            game->Press(kOnEnemy + Vec2(frame * 4, 0));
            game->Release(kOnEnemy + Vec2(frame * 4, 0));
        }
        if (frame == 24)
            UIMan::self->SetOverlayState(UIMan::kState::Barracks);
        if (frame == 32)
            UIMan::self->SetOverlayState(UIMan::kState::None);
        game->Step();
        drawn += compare(frame) ? 1 : 0;
    }
    EXPECT_EQ(drawn, 40);
    // Nothing has moved since.
    EXPECT_FALSE(compare(40));

    // Once the picture is lost, as a window's is when it is uncovered, the next draw draws everything.
    changed.Wipe();
    changed.Drawer().ForgetDrawn();
    EXPECT_TRUE(compare(41));
}

// Numbers, sparks and screens come and go while the fight goes on; the outline of what is drawn, kept from frame to
// frame and mended where the scene changed, must be what a walk of the whole scene finds.
TEST_F(DrawChanges, TheKeptOutlineIsWhatAWalkOfTheWholeSceneFinds)
{
    const std::array screens{UIMan::kState::Barracks, UIMan::kState::Inventory, UIMan::kState::Shop};
    FightThroughScreens(screens, 30, 10, 20, [&](int frame) {
        EXPECT_TRUE(engine::DrawOutline::MatchesAFreshWalk()) << "frame " << frame;
        game->Window().BuildDrawList();
    });
}

// Most of a fight's graphics look as they did the frame before, and hand the list what they painted then. Through
// taps, numbers, sparks and screens that open and close, every list must be the very one that they paint afresh.
TEST_F(DrawChanges, WhatGraphicsKeepIsWhatTheyPaintAfresh)
{
    const std::array screens{UIMan::kState::Barracks, UIMan::kState::Shop, UIMan::kState::Social};
    FightThroughScreens(screens, 32, 8, 24, [&](int frame) {
        const std::string kept = engine::DrawnBytes(game->Window().BuildDrawList());
        EXPECT_TRUE(kept == engine::DrawnBytes(game->Window().BuildDrawList(engine::Painting::Afresh)))
            << "frame " << frame;
    });
}
