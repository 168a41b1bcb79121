/*
 * Buffers engine log entries and turns the oldest of them into one CL_LOG message at a time.
 * Entries move from mLogEntries to mPendingLogs when a batch is taken, and stay there until the
 * batch is dropped or requeued. Until then TakeBatch yields nothing, so each batch has to be
 * settled by one of the two.
 */
#include "online/RemoteLog.h"

#include "engine/core/Time.h"
#include "online/wire/Protocols.h"

using engine::Log;

namespace {

/// A batch stops growing here, well below the largest frame; the rest goes with the next one.
constexpr std::size_t kBatchBytes = Message::kMaxLength / 2;
// A batch may overshoot its limit by one entry. With texts cut to a quarter and an eighth of the
// maximum, the counted size stays below 1/2 + 1/4 + 1/8 = 7/8 of it, plus the allowance per entry.
constexpr std::size_t kLongestLine = Message::kMaxLength / 4;
constexpr std::size_t kLongestStackTrace = Message::kMaxLength / 8;
// Allowance for what is written besides the two texts, such as the kind and the timestamp.
constexpr std::size_t kBytesAroundLine = 20;

const char* KindName(Log::Severity severity)
{
    switch (severity) {
    case Log::Severity::Info: return "Log";
    case Log::Severity::Warning: return "Warning";
    case Log::Severity::Exception: return "Exception";
    default: return "Error";
    }
}

} // namespace

void RemoteLog::SetCollecting(bool collecting)
{
    if (!collecting)
        mSubscription.reset();
    else if (!mSubscription)
        mSubscription.emplace(std::bind_front(&RemoteLog::OnLog, this));
}

void RemoteLog::OnLog(Log::Severity type, std::string_view condition, std::string_view stackTrace)
{
    const std::scoped_lock lock(mLock);
    mLogEntries.push_back({std::string(condition.substr(0, kLongestLine)),
                           std::string(stackTrace.substr(0, kLongestStackTrace)), type,
                           engine::Time::UtcNow().UnixSeconds()});
}

std::optional<Message> RemoteLog::TakeBatch()
{
    const std::scoped_lock lock(mLock);
    if (mLogEntries.empty() || !mPendingLogs.empty())
        return std::nullopt;

    auto end = mLogEntries.begin();
    // The size is tested before an entry is added, so the first one is always taken and a batch is
    // never empty.
    for (std::size_t bytes = 0; end != mLogEntries.end() && bytes < kBatchBytes; ++end)
        bytes += end->mCondition.size() + end->mStacktrace.size() + kBytesAroundLine;
    mPendingLogs.assign(std::move_iterator(mLogEntries.begin()), std::move_iterator(end));
    mLogEntries.erase(mLogEntries.begin(), end);

    Message batch(Protocols::MessageServer::CL_LOG);
    batch.WriteVarUlong(mPendingLogs.size());
    for (const LogEntry& entry : mPendingLogs) {
        batch.WriteString(entry.mCondition).WriteString(entry.mStacktrace).WriteString(KindName(entry.mType));
        batch.WriteTimestamp(entry.mTimestamp);
    }
    return batch;
}

bool RemoteLog::HasPendingBatch() const
{
    const std::scoped_lock lock(mLock);
    return !mPendingLogs.empty();
}

void RemoteLog::DropPendingBatch()
{
    const std::scoped_lock lock(mLock);
    mPendingLogs.clear();
}

void RemoteLog::RequeuePendingBatch()
{
    const std::scoped_lock lock(mLock);
    mLogEntries.insert(mLogEntries.begin(), mPendingLogs.begin(), mPendingLogs.end());
    mPendingLogs.clear();
}
