#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace engine {

/// The engine log. Lines may be written from any thread.
class Log {
public:
    enum class Severity {
        Info,
        Warning,
        Error,
        Exception, ///< Left a hook, a listener or a routine.
        Missing,   ///< A failed lookup of a template, child, sprite, sound, trigger or text.
    };
    using Listener = std::function<void(Severity, std::string_view line)>;
    /// Also hears the calls that led to the line, as StackTrace gives them, without the log's own.
    using TracedListener = std::function<void(Severity, std::string_view line, std::string_view stackTrace)>;

    /// Hears every line, on the writer's thread, until it is destroyed.
    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(Listener listener);
        /// Lines are traced only while a subscription of this kind exists, because tracing is costly.
        explicit Subscription(TracedListener listener);
        Subscription(Subscription&& other) noexcept : mId(std::exchange(other.mId, 0)) {}
        Subscription& operator=(Subscription&& other) noexcept
        {
            std::swap(mId, other.mId);
            return *this;
        }
        ~Subscription();

    private:
        int mId = 0;
    };

    static void Write(Severity severity, std::string_view line);
    static void Info(std::string_view line) { Write(Severity::Info, line); }
    static void Warning(std::string_view line) { Write(Severity::Warning, line); }
    static void Error(std::string_view line) { Write(Severity::Error, line); }

    /// Records a failed lookup, such as Missing("sprite", path). Whole-game tests fail on it.
    static void Missing(std::string_view kind, std::string_view name);

    /// Logs the exception that is being handled.
    static void CurrentException();

    /// Whether a frame of a stack trace is one of the log's own calls.
    static bool NamesLogCall(std::string_view frame);

    /// Lines from this severity up are printed to the standard error stream. The default is Warning, or Info when the
    /// environment variable PELORIN_VERBOSE is set.
    static void SetConsoleLevel(Severity severity);
};

/// Runs game code so that an exception in it is logged and the frame goes on.
template <class F>
void Contained(F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        Log::CurrentException();
    }
}

} // namespace engine
