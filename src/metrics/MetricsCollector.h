#pragma once

#include "app/GameSave.h"

namespace Quorvane::Metrics {

/// Sends the game's analytics events to one service. Collectors are found in their registry by class name.
class IMetricsCollector {
public:
    virtual ~IMetricsCollector() = default;

    virtual void SendSessionEvent() = 0;
    virtual void SendHeroRosterEvent() = 0;
    virtual void SendItemsEquippedEvent() = 0;
    virtual void SendSocialEvent() = 0;
    virtual void SendMonetizationEvent() = 0;
    virtual void SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction) = 0;
    virtual void Init() = 0;
    virtual void Update(float timeDelta) = 0;
};

/// A collector that sends nothing, so that each service overrides only the events that it supports.
class MetricsCollector : public IMetricsCollector {
public:
    void Init() override {}
    void Update(float) override {}
    void SendSessionEvent() override {}
    void SendHeroRosterEvent() override {}
    void SendItemsEquippedEvent() override {}
    void SendSocialEvent() override {}
    void SendMonetizationEvent() override {}
    void SendPurchaseEvent(const GameSave::PendingTransaction&) override {}
};

} // namespace Quorvane::Metrics
