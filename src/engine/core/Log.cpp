/*
 * Prints log lines to the standard error stream and hands them to listeners in the order they
 * subscribed. All of it goes through one locked state, in which a subscription is just an id and
 * both kinds of listener are stored in the traced form. Failed lookups and caught exceptions
 * become lines that take the same path through Write.
 */
#include "engine/core/Log.h"

#include "engine/core/StackTrace.h"

#include <fmt/core.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct Listening {
    Log::TracedListener hear;
    bool traced = false;
};

struct LogState {
    // Recursive, because a listener may log while Write still holds the lock on the same thread.
    std::recursive_mutex mutex;
    std::map<int, Listening> listeners;
    /// How many of them want stack traces; read without the lock.
    std::atomic<int> tracing = 0;
    int lastId = 0;
    bool dispatching = false;
    Log::Severity consoleLevel = std::getenv("PELORIN_VERBOSE") ? Log::Severity::Info : Log::Severity::Warning;
};

// Outlives the statics, whose destructors may log.
LogState& State()
{
    static auto* state = new LogState;
    return *state;
}

int Listen(Listening listening)
{
    LogState& state = State();
    const std::scoped_lock lock(state.mutex);
    if (listening.traced)
        ++state.tracing;
    // Ids start at 1, so the 0 of a default or moved-from subscription matches no listener and its
    // destructor changes nothing.
    state.listeners.emplace(++state.lastId, std::move(listening));
    return state.lastId;
}

} // namespace

Log::Subscription::Subscription(Listener listener)
    : mId(Listen({[hear = std::move(listener)](Severity severity, std::string_view line, std::string_view) {
                      hear(severity, line);
                  },
                  false}))
{
}

Log::Subscription::Subscription(TracedListener listener) : mId(Listen({std::move(listener), true})) {}

Log::Subscription::~Subscription()
{
    LogState& state = State();
    const std::scoped_lock lock(state.mutex);
    if (const auto found = state.listeners.find(mId); found != state.listeners.end()) {
        if (found->second.traced)
            --state.tracing;
        state.listeners.erase(found);
    }
}

void Log::Write(Severity severity, std::string_view line)
{
    // Indexed by Severity, so the order must match the enum.
    static constexpr const char* kLabels[] = {"info", "warning", "error", "exception", "missing"};
    LogState& state = State();
    // Outside the lock, and only for a subscription that reads it: the game logs a lot.
    const std::string stackTrace = state.tracing > 0 ? StackTrace(&NamesLogCall) : std::string();
    const std::scoped_lock lock(state.mutex);
    if (severity >= state.consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", kLabels[static_cast<int>(severity)], static_cast<int>(line.size()),
                     line.data());

    // A listener that logs does not hear itself.
    if (std::exchange(state.dispatching, true))
        return;
    // An exception in a listener is logged by Contained through a nested Write, which at most
    // prints it and returns at the flag; the next listener is still called.
    for (const auto& [id, listening] : state.listeners)
        Contained([&, &hear = listening.hear] { hear(severity, line, stackTrace); });
    state.dispatching = false;
}

void Log::Missing(std::string_view kind, std::string_view name)
{
    Write(Severity::Missing, fmt::format("No {} \"{}\"", kind, name));
}

void Log::CurrentException()
{
    // Call this only while an exception is being handled, as Contained does: a bare throw
    // elsewhere ends the program.
    try {
        throw;
    } catch (const std::exception& error) {
        Write(Severity::Exception, error.what());
    } catch (...) {
        Write(Severity::Exception, "Unknown exception");
    }
}

bool Log::NamesLogCall(std::string_view frame)
{
    return frame.starts_with("engine::Log::");
}

void Log::SetConsoleLevel(Severity severity)
{
    const std::scoped_lock lock(State().mutex);
    State().consoleLevel = severity;
}

} // namespace engine
