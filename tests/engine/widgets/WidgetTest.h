#pragma once

#include "engine/assets/Resources.h"
#include "engine/assets/Unmount.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/Canvas.h"

#include <gtest/gtest.h>

namespace engine {

/// Builds widgets on a screen canvas and works them through the real input path. Points are in the canvas's units,
/// from its centre.
class WidgetTest : public testing::Test {
protected:
    void SetUp() override { Resources::Mount(Resources::ContentFolder() / "packaged.zip"); }
    /// A finger that a test leaves down, or a step of input that it leaves to the next frame, would reach the next
    /// test's widgets: a frame takes in what waits, and another lifts every finger still down.
    void TearDown() override
    {
        Frame::DestroyScene();
        Frame::Step();
        Input::CancelTouches();
        Frame::Step();
        Unmount();
    }

    /// Replaces what was shown before.
    void Show(const std::string& widgets)
    {
        Frame::DestroyScene();
        canvas = Resources::Instantiate(R"(<Canvas screen="true" with="Raycaster">)" + widgets + "</Canvas>");
    }

    RectTransform& RT(std::string_view path) const { return *canvas->Find<RectTransform>(path); }
    Vec2 Pixel(Vec2 point) const { return Canvas::WorldToScreen(canvas->ToWorld({point, 0})); }

    void Tap(Vec2 point) const
    {
        Input::Press(Pixel(point));
        Input::Release(Pixel(point));
        Frame::Step();
    }

    static void RunFor(double seconds)
    {
        for (int frame = 0; frame < seconds * 30; ++frame)
            Frame::Step();
    }

    Ref<Node> canvas;
};

} // namespace engine
