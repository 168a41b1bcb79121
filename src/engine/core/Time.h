#pragma once

#include "engine/core/DateTime.h"

#include <cstdint>

namespace engine {

/// The engine's clocks. Real, UtcNow and LocalNow may be read from any thread.
class Time {
public:
    static constexpr int kFramesPerSecond = 30;
    static constexpr float kFixedStep = 0.02f;
    /// After a stall the game moves on by this much at most.
    static constexpr float kLongestFrame = 1.0f / 3;

    /// Scaled seconds of this frame; inside a fixed step, the step.
    static float Delta();
    static float UnscaledDelta();
    /// Scaled seconds from the start to this frame.
    static double Now();
    static double UnscaledNow();
    /// Seconds since the start, whatever the frames do.
    static double Real();
    static std::int64_t FrameCount();

    static float Scale();
    static void SetScale(float scale);

    static DateTime UtcNow();
    static DateTime LocalNow() { return UtcNow() + UtcOffset(); }
    static TimeSpan UtcOffset();
    static void SetUtcOffset(TimeSpan offset);

    /// Sets the date and detaches the real and UTC clocks from the machine's: from now on only Advance moves them.
    static void SetUtcNow(DateTime now);
    /// For a detached clock: each read of UtcNow then moves the UTC clock on by this much, as the machine's clock
    /// moves between two reads. SetUtcNow sets it back to zero, a clock that stands still between reads.
    static void SetUtcStepPerRead(TimeSpan step);
    static void Advance(double seconds);

    /// For the frame loop: takes the time that has passed since the last frame.
    static void BeginFrame();
    /// For the frame loop: true, and in a fixed step, for as long as another step is due.
    static bool NextFixedStep();
};

} // namespace engine
