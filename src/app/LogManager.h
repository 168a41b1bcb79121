#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"

#include <array>
#include <atomic>
#include <string>
#include <string_view>

namespace Quorvane::Logging {

enum class LogTypes {
    AbilitySpawning,
    Ads,
    AiMultiplayer,
    Analytics,
    AnimationEffects,
    Application,
    Audio,
    Cameras,
    Editor,
    Enemy,
    EnemySpawning,
    FileManager,
    Game,
    Guilds,
    Hero,
    HeroSwapping,
    IAP,
    Level,
    LocalCurrencies,
    Locale,
    Login,
    Manager,
    Matchmaker,
    Message,
    Multiplayer,
    Operations,
    PassiveProgression,
    Player,
    Powerup,
    Pyze,
    Quests,
    Relics,
    Rewards,
    Roster,
    Sales,
    Server,
    Store,
    Shooting,
    SQLite,
    TeachingMoments,
    TextFilters,
    Tutorial,
    UI,
    Weapons,
    Web
};

/// The game's logger: it writes lines of the categories that are switched on to the engine log, with the user id and
/// the round in front. Any thread may log.
class LogManager : public Tracked {
public:
    static inline Lazy<LogManager> self;

    LogManager();

    static void Info(LogTypes logType, std::string_view strLog) { self->_Info(logType, strLog); }
    static void Warning(LogTypes logType, std::string_view strLog) { self->_Warning(logType, strLog); }
    static void Error(LogTypes logType, std::string_view strLog) { self->_Error(logType, strLog); }

    template <class... Args>
    static void InfoFormat(LogTypes logType, std::string_view strLog, const Args&... args)
    {
        Info(logType, Format(strLog, args...));
    }
    template <class... Args>
    static void WarningFormat(LogTypes logType, std::string_view strLog, const Args&... args)
    {
        Warning(logType, Format(strLog, args...));
    }
    template <class... Args>
    static void ErrorFormat(LogTypes logType, std::string_view strLog, const Args&... args)
    {
        Error(logType, Format(strLog, args...));
    }

    void EnableLogType(LogTypes logType);
    void DisableLogType(LogTypes logType);
    /// These two pass over the categories that have never been given a switch.
    void EnableAllLogTypes();
    void DisableAllLogTypes();
    bool IsEnabled(LogTypes logType) const;

    /// Copies the user id and the round for the lines of other threads, which must not look at the game. Main thread.
    void SampleGame();

    /// "Class::Method" from a compiler's full signature of a function; see HERE.
    static std::string MethodName(std::string_view signature);

private:
    enum class Switch : unsigned char { None, Off, On };
    static constexpr std::size_t kLogTypeCount = static_cast<std::size_t>(LogTypes::Web) + 1;

    void _Info(LogTypes logType, std::string_view strLog) { Write(Log::Severity::Info, logType, strLog); }
    void _Warning(LogTypes logType, std::string_view strLog) { Write(Log::Severity::Warning, logType, strLog); }
    void _Error(LogTypes logType, std::string_view strLog) { Write(Log::Severity::Error, logType, strLog); }
    void Write(Log::Severity severity, LogTypes logType, std::string_view text);
    void SetAll(Switch value);

    std::array<std::atomic<Switch>, kLogTypeCount> mLogTypes;
    std::atomic<bool> mHasUser = false;
    std::atomic<std::uint64_t> mUserId = 0;
    std::atomic<bool> mHasLevel = false;
    std::atomic<int> mRound = 0;
};

} // namespace Quorvane::Logging

using Quorvane::Logging::LogManager;
using Quorvane::Logging::LogTypes;

/// The "Class::Method" of the enclosing function, as a std::string.
#define HERE LogManager::MethodName(__PRETTY_FUNCTION__)
/// The enclosing function as a LogCaller, for a shared step whose lines name it.
#define HERE_CALLER LogCaller(__PRETTY_FUNCTION__)

/// Logs "Class::Method" alone.
#define LOG_CALL(type) LogManager::Info(LogTypes::type, HERE)

/// LOG_INFO(Game, "Level: {0}\n", level) logs "Class::Method", a line break and the formatted text.
#define LOG_INFO(type, ...) LogManager::Info(LogTypes::type, HERE + '\n' + engine::Format(__VA_ARGS__))
#define LOG_WARNING(type, ...) LogManager::Warning(LogTypes::type, HERE + '\n' + engine::Format(__VA_ARGS__))
#define LOG_ERROR(type, ...) LogManager::Error(LogTypes::type, HERE + '\n' + engine::Format(__VA_ARGS__))
