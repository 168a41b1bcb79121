/*
 * Posts each event whole to the engagement service, keeping the values in their own types. Most
 * rows get the engagement header in SendWithHeader; the roster and purchases are posted directly
 * because their parameters are already complete.
 */
#include "app/LogManager.h"
#include "metrics/AnalyticsEvents.h"
#include "metrics/MetricsCollectors.h"

namespace Quorvane::Metrics {
namespace {

namespace Events = AnalyticsEvents;
using platform::EngagementAnalytics;

// The registry finds the collector by this string, so it has to match the name used for the
// lookup.
const Registry<IMetricsCollector>::Entry<MetricsCollectorPyze> kEntry("MetricsCollectorPyze");

void SendWithHeader(const std::string& name, const EventParameters& rows)
{
    EngagementAnalytics::Get().PostCustomEvent(name, Events::WithHeader(Dialect::Engagement, rows));
}

} // namespace

void MetricsCollectorPyze::Init()
{
    // The application root has already started the service with its key.
    LOG_CALL(Analytics);
}

void MetricsCollectorPyze::SendSessionEvent()
{
    SendWithHeader(Events::kSession, Events::SessionRows(Dialect::Engagement));
}

void MetricsCollectorPyze::SendHeroRosterEvent()
{
    // WholeHeroRoster puts the header in and keeps to its own parameter limit, so a second header
    // would both repeat parameters and exceed that limit.
    EngagementAnalytics::Get().PostCustomEvent(Events::kHeroRoster, Events::WholeHeroRoster(Dialect::Engagement));
}

void MetricsCollectorPyze::SendItemsEquippedEvent()
{
    SendWithHeader(Events::kItemsEquipped, Events::ItemsEquippedRows());
}

void MetricsCollectorPyze::SendSocialEvent()
{
    SendWithHeader(Events::kSocial, Events::SocialRows());
}

void MetricsCollectorPyze::SendMonetizationEvent()
{
    SendWithHeader(Events::kMonetization, Events::MonetizationRows());
}

void MetricsCollectorPyze::SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction)
{
    // Product, price and currency are arguments of the service's purchase call, with the remaining
    // details as attributes.
    EngagementAnalytics::Get().PostBuyItem(pendingTransaction.mProductID, pendingTransaction.mLocalPrice.ToFloat(),
                                           pendingTransaction.mCurrencyCode,
                                           Events::PurchaseAttributes(pendingTransaction));
}

} // namespace Quorvane::Metrics
