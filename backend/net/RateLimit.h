#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace backend {

/// Lets at most a number of events happen within any span of time.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(std::size_t most, Clock::duration span) : mMost(most), mSpan(span) {}

    /// Counts an event when there is room for it.
    [[nodiscard]] bool Take(Clock::time_point now = Clock::now())
    {
        while (!mTimes.empty() && now - mTimes.front() >= mSpan)
            mTimes.pop_front();
        if (mTimes.size() >= mMost)
            return false;
        mTimes.push_back(now);
        return true;
    }

private:
    std::size_t mMost;
    Clock::duration mSpan;
    std::deque<Clock::time_point> mTimes;
};

} // namespace backend
