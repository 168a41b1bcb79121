#pragma once

#include "engine/core/Log.h"
#include "online/wire/Message.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

/// Collects the engine log for the message server and hands it out in batches, one at a time.
/// It has a lock of its own: the log calls it while holding the log's lock, which the client takes under its own.
class RemoteLog {
public:
    /// Main thread.
    void SetCollecting(bool collecting);
    bool IsCollecting() const { return mSubscription.has_value(); }

    /// The request that carries all collected entries; none while there are none or a batch awaits its reply.
    std::optional<Message> TakeBatch();
    bool HasPendingBatch() const;
    void DropPendingBatch();
    /// Puts the batch back in front of what has been collected since.
    void RequeuePendingBatch();

private:
    struct LogEntry {
        std::string mCondition;
        std::string mStacktrace;
        engine::Log::Severity mType;
        std::int64_t mTimestamp;
    };

    void OnLog(engine::Log::Severity type, std::string_view condition, std::string_view stackTrace);

    mutable std::mutex mLock;
    std::vector<LogEntry> mLogEntries;
    std::vector<LogEntry> mPendingLogs;
    std::optional<engine::Log::Subscription> mSubscription;
};
