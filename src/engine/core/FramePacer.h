#pragma once

#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

/// Sleeps away what is left of each frame's time.
class FramePacer {
public:
    void Wait()
    {
        // After a late frame the rhythm starts anew, rather than hurrying to catch up.
        mNext = std::max(mNext + kFrame, Clock::now());
        std::this_thread::sleep_until(mNext);
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = Clock::duration(std::chrono::seconds(1)) / Time::kFramesPerSecond;

    Clock::time_point mNext = Clock::now();
};

} // namespace engine
