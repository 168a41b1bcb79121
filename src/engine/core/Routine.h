#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

/// Work that is spread over frames. Hand it to Component::StartRoutine, or `co_await` it inside another routine.
/// Take parameters by value, and do not write one as a lambda with captures: neither would outlive the first wait.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::function<bool()> waitIsOver;
        Routine* child = nullptr;
        const bool* stopped = nullptr;
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : mHandle(std::exchange(other.mHandle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        std::swap(mHandle, other.mHandle);
        return *this;
    }
    ~Routine();

    /// Resumes the routine when its wait is over, and tells whether it has ended. Once `stopped` is set, a nested
    /// routine that ends no longer hands back to its caller.
    bool Step(const bool& stopped);

    /// Throws what ended the routine, if anything did.
    void RethrowError() const;

    bool await_ready() const { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const { RethrowError(); }

private:
    explicit Routine(Handle handle) : mHandle(handle) {}

    Handle mHandle;
};

/// Something to `co_await` in a routine. It is tested once a frame.
class [[nodiscard]] Wait {
public:
    explicit Wait(std::function<bool()> isOver) : mIsOver(std::move(isOver)) {}

    bool await_ready() const { return mIsOver(); }
    void await_suspend(Routine::Handle routine) { routine.promise().waitIsOver = std::move(mIsOver); }
    void await_resume() const {}

private:
    std::function<bool()> mIsOver;
};

Wait NextFrame();
/// Scaled time; at least one frame.
Wait Seconds(double seconds);
/// Real time; at least one frame.
Wait RealSeconds(double seconds);
/// Does not wait at all when the condition already holds.
Wait Until(std::function<bool()> condition);

} // namespace engine
