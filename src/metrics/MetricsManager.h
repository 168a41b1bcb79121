#pragma once

#include "app/Prelude.h"

#include "metrics/MetricsCollector.h"
#include "metrics/MetricsData.h"

#include <memory>
#include <string>

namespace Quorvane::Metrics {

/// Owns the session counters, sends them through every collector each five minutes, and polls for in-app messages.
class MetricsManager : public Tracked {
public:
    static inline Lazy<MetricsManager> self;

    MetricsManager();

    /// Starts the collectors and the count of exceptions. Never called for an age-restricted player.
    void Init();
    void Update(float timeDelta);
    /// The current record. Every send replaces it.
    MetricsData& GetMetricsData() { return mMetricsData; }
    void SendEvents();
    void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction);
    void ClearData() { mMetricsData = {}; }
    /// Asks the engagement service for new in-app messages and shows each in a popup.
    void TestingCustomInterface();
    /// The engine log's hook: an exception counts into the current record, any other line is ignored.
    void HandleLog(Log::Severity type, std::string_view logString);

    /// The time of the latest login (UTC).
    DateTime mSessionStartTime;

private:
    static constexpr float mDurationBetweenSendingEvents = 300;
    static constexpr float mInAppMessageDuration = 60;

    bool mInitialized = false;
    OrderedMap<std::string, std::shared_ptr<IMetricsCollector>> mCollectors;
    MetricsData mMetricsData;
    Log::Subscription mLogHook;
    double mLastTimeEventsSent;
    double mLastInAppMessageTime = -1;
};

} // namespace Quorvane::Metrics

using Quorvane::Metrics::MetricsManager;

/// The counters of the current send window: `++SessionMetrics().mTapCount`.
inline MetricsData& SessionMetrics()
{
    return MetricsManager::self->GetMetricsData();
}
