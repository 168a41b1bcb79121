#pragma once

#include "app/OperationsManager.h"
#include "engine/input/Input.h"
#include "engine/scene/Frame.h"
#include "engine/widgets/RectTransform.h"
#include "platform/Platform.h"
#include "tests/support/Support.h"
#include "ui/UIMan.h"

#include <gmock/gmock.h>

/// The real UI root and pointer path, on a stepped clock, without the rest of the game.
class UIFixture : public testing::Test, public Tracked {
protected:
    static constexpr double kFrame = 1.0 / 30;

    UIFixture()
    {
        Time::SetUtcNow(DateTime::From(2030, 1, 1));
        // The clock runs, whatever an earlier test of the process paused.
        Time::SetScale(1);
        Resources::Mount(Resources::ContentFolder() / "packaged.zip");
        ui.Init();
        Step();
    }

    /// A finger that a test leaves down would reach the next test's widgets: a frame lifts every finger still down.
    void TearDown() override
    {
        Frame::DestroyScene();
        Input::CancelTouches();
        Frame::Step(kFrame);
        platform::Shutdown();
    }

    /// A widget on the main canvas that has had its first frame.
    Ref<Node> Make(std::string_view xml)
    {
        Ref<Node> node = Resources::Instantiate(xml, ui.CanvasT());
        Step();
        return node;
    }

    void Step()
    {
        Frame::Step(kFrame);
        platform::Poll();
        ui.Update();
        OperationsManager::self->Update(Time::Delta());
    }

    void Run(double seconds)
    {
        for (int frame = RoundToInt(seconds / kFrame); frame > 0; --frame)
            Step();
    }

    static Vec2 Middle(const Ref<Node>& widget) { return widget->Get<RectTransform>()->ScreenRect().Center(); }

    void Press(Vec2 point)
    {
        Input::Press(point);
        Step();
    }

    void Move(Vec2 point)
    {
        Input::Move(point);
        Step();
    }

    void Release(Vec2 point)
    {
        Input::Release(point);
        Step();
    }

    void Tap(const Ref<Node>& widget)
    {
        const Vec2 point = Middle(widget);
        Press(point);
        Release(point);
    }

    void Drag(Vec2 from, Vec2 by)
    {
        Press(from);
        Move(from + by * 0.5f);
        Move(from + by);
        Release(from + by);
    }

    UIMan ui;
};
