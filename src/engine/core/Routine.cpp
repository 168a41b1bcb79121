/*
 * Runs coroutines step by step: Step first steps the nested routine, then tests the wait, and
 * resumes the coroutine only when neither holds it back. Waits on a clock are conditions that the
 * promise keeps between steps.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace engine {
namespace {

Wait OnClock(double (*clock)(), double seconds)
{
    // The frame test makes even Seconds(0) last until a later frame, which NextFrame relies on.
    return Wait([clock, end = clock() + seconds, frame = Time::FrameCount()] {
        return Time::FrameCount() > frame && clock() >= end;
    });
}

} // namespace

Routine::~Routine()
{
    if (mHandle)
        mHandle.destroy();
}

bool Routine::Step(const bool& stopped)
{
    if (mHandle.done())
        return true;
    promise_type& promise = mHandle.promise();
    promise.stopped = &stopped;
    if (promise.child && !promise.child->Step(stopped))
        return false;
    if (stopped || (promise.waitIsOver && !promise.waitIsOver()))
        return false;
    // Cleared before resuming, because the coroutine may set a new child or wait as it runs.
    promise.child = nullptr;
    promise.waitIsOver = nullptr;
    mHandle.resume();
    return mHandle.done();
}

void Routine::RethrowError() const
{
    if (mHandle.promise().error)
        std::rethrow_exception(mHandle.promise().error);
}

bool Routine::await_suspend(Handle parent)
{
    const bool& stopped = *parent.promise().stopped;
    // The nested routine starts at once; if it ends without waiting, the parent goes on in the
    // same frame.
    if (Step(stopped) && !stopped)
        return false;
    parent.promise().child = this;
    return true;
}

Wait NextFrame()
{
    return Seconds(0);
}

Wait Seconds(double seconds)
{
    return OnClock(&Time::Now, seconds);
}

Wait RealSeconds(double seconds)
{
    return OnClock(&Time::Real, seconds);
}

Wait Until(std::function<bool()> condition)
{
    return Wait(std::move(condition));
}

} // namespace engine
