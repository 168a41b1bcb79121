#pragma once

#include "app/Prelude.h"
#include "metrics/MetricsCollector.h"

struct LoginResponse;

namespace Quorvane::Metrics {

/// Sends each event whole to the attribution service, every value as text.
/// It hears of each login, for the user id.
class MetricsCollectorAppsFlyer : public MetricsCollector, public Tracked {
public:
    void Init() override;
    void Update(float) override {}
    void SendSessionEvent() override;
    void SendHeroRosterEvent() override;
    void SendItemsEquippedEvent() override;
    void SendSocialEvent() override;
    void SendMonetizationEvent() override;
    void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction) override;

    void AppsFlyer_Login(const LoginResponse& response);
};

/// Sends each event whole to the engagement service, with typed values.
class MetricsCollectorPyze : public MetricsCollector {
public:
    void Init() override;
    void SendSessionEvent() override;
    void SendHeroRosterEvent() override;
    void SendItemsEquippedEvent() override;
    void SendSocialEvent() override;
    void SendMonetizationEvent() override;
    void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction) override;
};

} // namespace Quorvane::Metrics

/// Sends every event to the social network in parts of at most 25 parameters.
class MetricsCollectorFacebook : public Quorvane::Metrics::MetricsCollector {
public:
    static constexpr std::size_t kMostParameters = 25;

    void SendSessionEvent() override;
    void SendHeroRosterEvent() override;
    void SendItemsEquippedEvent() override;
    void SendSocialEvent() override;
    void SendMonetizationEvent() override;
    void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction) override;
};

/// Sends the session and hero-roster events to the engine's service in parts of at most 10 parameters, and purchases.
class MetricsCollectorEngineAnalytics : public Quorvane::Metrics::MetricsCollector {
public:
    static constexpr std::size_t kMostParameters = 10;

    void SendSessionEvent() override;
    void SendHeroRosterEvent() override;
    void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction) override;
};
