/*
 * Cuts the session and hero-roster events into numbered parts that fit the engine service's limit,
 * and reports purchases as transactions. Only the opening part of an event has the header, so
 * later parts have the full limit for rows. Events that are not overridden do nothing, through the
 * base class.
 */
#include "metrics/AnalyticsEvents.h"
#include "metrics/MetricsCollectors.h"

namespace {

using namespace Quorvane::Metrics;
namespace Events = AnalyticsEvents;
using platform::EngineAnalytics;

const Registry<IMetricsCollector>::Entry<MetricsCollectorEngineAnalytics> kEntry("MetricsCollectorEngineAnalytics");

void Send(const std::string& name, const EventParameters& parameters)
{
    EngineAnalytics::Get().CustomEvent(name, parameters);
}

} // namespace

void MetricsCollectorEngineAnalytics::SendSessionEvent()
{
    const std::string name = Events::kSession;
    // The sizes cover 40 rows in all. The first part takes 6, which leaves 4 of its 10 places for
    // the header. A row added to the session event needs a place here.
    Events::SendInParts(Events::Header(Dialect::EngineAnalytics), Events::SessionRows(Dialect::EngineAnalytics),
                        {{name + "1", true, 6},
                         {name + "2", false, 10},
                         {name + "3", false, 10},
                         {name + "4", false, 10},
                         {name + "5", false, 4}},
                        Send);
}

void MetricsCollectorEngineAnalytics::SendHeroRosterEvent()
{
    // Only the first part carries the header.
    EventParameters parameters = Events::Header(Dialect::EngineAnalytics);
    // With a header of 4 and 20 heroes, part 1 takes 6 heroes, part 2 takes 10, and the last 4 go
    // out under the plain name.
    int part = 1;
    for (auto& row : Events::HeroRosterRows()) {
        parameters.push_back(std::move(row));
        // Equality is enough because rows are added one at a time to a header shorter than the
        // limit.
        if (parameters.size() == kMostParameters) {
            Send(Format("{0}{1}", Events::kHeroRoster, part++), parameters);
            parameters.clear();
        }
    }
    Send(Events::kHeroRoster, parameters);
}

void MetricsCollectorEngineAnalytics::SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction)
{
    const EngineAnalytics::Purchase purchase{
        .transactionContext = pendingTransaction.mProductID,
        .price = pendingTransaction.mLocalPrice.ToFloat(),
        .itemId = std::to_string(pendingTransaction.mItemId),
        .itemType = std::to_string(pendingTransaction.mItemTypeId),
        .level = {},
        .transactionId = pendingTransaction.mReceipt,
    };
    EngineAnalytics::Get().Transaction(purchase, Events::PurchaseAttributes(pendingTransaction));
}
