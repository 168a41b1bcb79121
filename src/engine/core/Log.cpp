#include "engine/core/Log.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::recursive_mutex mutex;
    std::map<int, Log::Listener> listeners;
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

} // namespace

Log::Subscription::Subscription(Listener listener)
{
    const std::scoped_lock lock(State().mutex);
    mId = ++State().lastId;
    State().listeners.emplace(mId, std::move(listener));
}

Log::Subscription::~Subscription()
{
    const std::scoped_lock lock(State().mutex);
    State().listeners.erase(mId);
}

void Log::Write(Severity severity, std::string_view line)
{
    static constexpr const char* kLabels[] = {"info", "warning", "error", "exception", "missing"};
    LogState& state = State();
    const std::scoped_lock lock(state.mutex);
    if (severity >= state.consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", kLabels[static_cast<int>(severity)], static_cast<int>(line.size()),
                     line.data());

    // A listener that logs does not hear itself.
    if (std::exchange(state.dispatching, true))
        return;
    for (const auto& [id, listener] : state.listeners)
        Contained([&, &hear = listener] { hear(severity, line); });
    state.dispatching = false;
}

void Log::Missing(std::string_view kind, std::string_view name)
{
    Write(Severity::Missing, fmt::format("No {} \"{}\"", kind, name));
}

void Log::CurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        Write(Severity::Exception, error.what());
    } catch (...) {
        Write(Severity::Exception, "Unknown exception");
    }
}

void Log::SetConsoleLevel(Severity severity)
{
    const std::scoped_lock lock(State().mutex);
    State().consoleLevel = severity;
}

} // namespace engine
