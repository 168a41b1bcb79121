/*
 * Keeps the frame clock and the wall clock. BeginFrame samples Real once per frame and derives the
 * scaled and unscaled times from it; NextFixedStep then pays the scaled time out in equal steps.
 * Real and UtcNow read the machine until SetUtcNow or Advance detaches them, after which both come
 * from atomic tick counters. The frame's own values sit in a plain struct, which belongs to the
 * thread that runs the frame loop.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>

namespace engine {
namespace {

// Marks that no offset has been set. Zero could not serve, as it is a valid offset.
constexpr std::int64_t kMachineZone = std::numeric_limits<std::int64_t>::min();

std::atomic<bool> sStepped = false;
std::atomic<std::int64_t> sSteppedReal = 0;
std::atomic<std::int64_t> sSteppedUtc = 0;
std::atomic<std::int64_t> sUtcStepPerRead = 0;
std::atomic<std::int64_t> sUtcOffset = kMachineZone;

struct FrameClock {
    std::int64_t count = 0;
    double realAtStart = 0;
    double now = 0;
    double unscaledNow = 0;
    double fixedBacklog = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float scale = 1;
    bool inFixedStep = false;
} sFrame;

/// Unlike steady_clock, this goes on while the machine is suspended, as the player's absence does.
double SecondsSinceBoot()
{
    timespec time{};
    clock_gettime(CLOCK_BOOTTIME, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

} // namespace

float Time::Delta()
{
    return sFrame.inFixedStep ? kFixedStep : sFrame.delta;
}

float Time::UnscaledDelta()
{
    return sFrame.unscaledDelta;
}

double Time::Now()
{
    return sFrame.now;
}

double Time::UnscaledNow()
{
    return sFrame.unscaledNow;
}

double Time::Real()
{
    if (sStepped)
        return TimeSpan{sSteppedReal}.TotalSeconds();
    // The first call fixes the zero point, so it returns nearly zero.
    static const double start = SecondsSinceBoot();
    return SecondsSinceBoot() - start;
}

std::int64_t Time::FrameCount()
{
    return sFrame.count;
}

float Time::Scale()
{
    return sFrame.scale;
}

void Time::SetScale(float scale)
{
    sFrame.scale = std::max(0.0f, scale);
}

DateTime Time::UtcNow()
{
    // Returns the value from before the step: with a step of one second, a clock set to 12:00:00
    // reads 12:00:00, then 12:00:01.
    if (sStepped)
        return {sSteppedUtc.fetch_add(sUtcStepPerRead)};
    const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::FromUnixSeconds(sinceEpoch.count());
}

TimeSpan Time::UtcOffset()
{
    if (const std::int64_t ticks = sUtcOffset; ticks != kMachineZone)
        return {ticks};
    // Looks the zone up at the clock's own date, so daylight saving follows a date that was set.
    const std::time_t now = UtcNow().UnixSeconds();
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_gmtoff * TimeSpan::kTicksPerSecond};
}

void Time::SetUtcOffset(TimeSpan offset)
{
    sUtcOffset = offset.ticks;
}

void Time::SetUtcNow(DateTime now)
{
    sSteppedUtc = now.ticks;
    sUtcStepPerRead = 0;
    // Only the first detachment takes over the real time, from the frame's start; later calls
    // change the date alone. The flag goes up last, so that a reader who sees it finds the
    // counters filled.
    if (!sStepped)
        sSteppedReal = TimeSpan::FromSeconds(sFrame.realAtStart).ticks;
    sStepped = true;
}

void Time::SetUtcStepPerRead(TimeSpan step)
{
    sUtcStepPerRead = std::max<std::int64_t>(step.ticks, 0);
}

void Time::Advance(double seconds)
{
    if (!sStepped)
        SetUtcNow(UtcNow());
    const std::int64_t ticks = TimeSpan::FromSeconds(seconds).ticks;
    sSteppedReal += ticks;
    sSteppedUtc += ticks;
}

void Time::BeginFrame()
{
    const double real = Real();
    const double passed = real - sFrame.realAtStart;
    sFrame.realAtStart = real;
    ++sFrame.count;
    sFrame.unscaledDelta = static_cast<float>(passed);
    sFrame.unscaledNow += passed;
    // The cap comes before the scale. After a stall of 2 s at scale 1, the unscaled delta is 2 but
    // the delta 1/3, which yields 16 fixed steps and leaves about 0.013 s for later frames.
    sFrame.delta = std::min(sFrame.unscaledDelta, kLongestFrame) * sFrame.scale;
    sFrame.now += sFrame.delta;
    sFrame.fixedBacklog += sFrame.delta;
}

bool Time::NextFixedStep()
{
    // The call that returns false also switches Delta back to the frame's value, so a loop must
    // run until then.
    sFrame.inFixedStep = sFrame.fixedBacklog >= kFixedStep;
    if (sFrame.inFixedStep)
        sFrame.fixedBacklog -= kFixedStep;
    return sFrame.inFixedStep;
}

} // namespace engine
