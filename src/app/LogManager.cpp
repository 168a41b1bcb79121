/*
 * Filters log lines by type, puts the user and round in front of them, and derives short method
 * names from compiler signatures. Write takes user and round from fields that SampleGame fills on
 * the main thread, once a frame and again before a line written there. Lines from other threads
 * carry the latest sample.
 */
#include "app/LogManager.h"

#include "battle/flow/Level.h"
#include "content/design/GameValues.h"

#include <thread>

namespace Quorvane::Logging {
namespace {

// Set during static initialization, which has to run on the main thread for the comparison in
// Write to hold.
const std::thread::id kMainThread = std::this_thread::get_id();

/// The signature without its template arguments, whose blanks and colons would mislead.
std::string WithoutTemplateArguments(std::string_view signature)
{
    std::string plain;
    int depth = 0;
    for (const char letter : signature) {
        // Depth rises before the test and falls after it, so both brackets are dropped: "Foo<A,
        // B>::Bar" becomes "Foo::Bar". A ">" outside brackets is kept and leaves the depth at
        // zero.
        depth += letter == '<';
        if (depth == 0)
            plain += letter;
        depth -= letter == '>' && depth > 0;
    }
    return plain;
}

} // namespace

LogManager::LogManager()
{
    std::ranges::fill(mLogTypes, Switch::On);
    using enum LogTypes;
    for (const LogTypes silent : {LocalCurrencies, Multiplayer, Pyze, Quests, Rewards})
        mLogTypes[ToUnderlying(silent)] = Switch::None;
}

void LogManager::EnableLogType(LogTypes logType)
{
    mLogTypes.at(ToUnderlying(logType)) = Switch::On;
}

void LogManager::DisableLogType(LogTypes logType)
{
    mLogTypes.at(ToUnderlying(logType)) = Switch::Off;
}

void LogManager::EnableAllLogTypes()
{
    SetAll(Switch::On);
}

void LogManager::DisableAllLogTypes()
{
    SetAll(Switch::Off);
}

void LogManager::SetAll(Switch value)
{
    for (auto& entry : mLogTypes) {
        // Types set to None stay silent when all are enabled; EnableLogType can still turn one on
        // by itself.
        if (entry != Switch::None)
            entry = value;
    }
}

bool LogManager::IsEnabled(LogTypes logType) const
{
    return mLogTypes.at(ToUnderlying(logType)) == Switch::On;
}

void LogManager::SampleGame()
{
    mUserId = GameValues::self ? GameValues::self->m_UserID : 0;
    mHasUser = static_cast<bool>(GameValues::self);
    mRound = Level::self ? Level::self->Round() : 0;
    mHasLevel = static_cast<bool>(Level::self);
}

void LogManager::Write(Log::Severity severity, LogTypes logType, std::string_view text)
{
    if (!IsEnabled(logType))
        return;
    // Other threads skip the sampling, so they do not reach into GameValues or Level while the
    // main thread may be changing them.
    if (std::this_thread::get_id() == kMainThread)
        SampleGame();
    const std::string user = mHasUser ? std::to_string(mUserId) : "None";
    // Rounds count from zero, so round 0 is shown as 1.
    const std::string round = mHasLevel ? Format("Round: {0}, ", mRound + 1) : "";
    Log::Write(severity, Format("({0}) User Id: {1}, {2}{3}", logType, user, round, text));
}

std::string LogCaller::Name() const
{
    return LogManager::MethodName(mSignature);
}

// Reduces "void Quorvane::Logging::LogManager::Write(int)" to "LogManager::Write" by cutting the
// arguments, the return type and the outer scopes in turn. The anonymous namespace goes first,
// because its bracket would end the name too early.
std::string LogManager::MethodName(std::string_view signature)
{
    // Inside a lambda the signature goes on after the enclosing function's arguments, so the first "(" ends the name.
    std::string name = WithoutTemplateArguments(ReplaceAll(signature, "(anonymous namespace)::", ""));
    // Without a bracket find gives npos, which erase would reject by throwing; the size erases
    // nothing.
    name.erase(std::min(name.find('('), name.size()));
    name.erase(0, name.find_last_of(" *&") + 1);
    const std::size_t method = name.rfind("::");
    const std::size_t owner = method == std::string::npos ? method : name.rfind("::", method - 1);
    // A name with fewer than two "::" has no outer scope to cut and is returned whole.
    return owner == std::string::npos ? name : name.substr(owner + 2);
}

} // namespace Quorvane::Logging
