/*
 * Forwards each analytics event to the attribution service as one call. The rows come from
 * AnalyticsEvents, get the attribution header and pass through Send, which turns every value into
 * text. Init has to run first, since it starts the service and subscribes to logins, from which
 * the service learns the user id.
 */
#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "metrics/AnalyticsEvents.h"
#include "metrics/MetricsCollectors.h"
#include "online/LoginResponse.h"
#include "platform/ApplicationId.h"
#include "screens/meta/LoginPanel.h"

namespace Quorvane::Metrics {
namespace {

namespace Events = AnalyticsEvents;
using platform::AttributionAnalytics;

// Constructing this static entry registers the class, so the string must stay the name by which
// the collector is looked up.
const Registry<IMetricsCollector>::Entry<MetricsCollectorAppsFlyer> kEntry("MetricsCollectorAppsFlyer");

/// The service's callbacks go to a receiver of this name.
constexpr const char* kCallbackReceiver = "AttributionCallbacks";

void Send(const std::string& name, const EventParameters& parameters)
{
    AttributionAnalytics::Get().LogEvent(name, Events::AsText(parameters));
}

EventParameters WithHeader(const EventParameters& rows)
{
    return Events::WithHeader(Dialect::Attribution, rows);
}

} // namespace

void MetricsCollectorAppsFlyer::Init()
{
    LOG_CALL(Analytics);
    // Subscribed before the service starts, so that a login during the start is heard too.
    LoginPanel::sOnLogin.Add(this, &MetricsCollectorAppsFlyer::AppsFlyer_Login);
    AttributionAnalytics& service = AttributionAnalytics::Get();
    service.SetDebug(false);
    service.SetAppId(std::string(platform::kApplicationId));
    service.Start(GameVersion::AttributionDeveloperKey(), kCallbackReceiver);
}

void MetricsCollectorAppsFlyer::AppsFlyer_Login(const LoginResponse& response)
{
    LOG_CALL(Analytics);
    // A failed login leaves the customer id as it was.
    if (response.Success && GameValues::self)
        AttributionAnalytics::Get().SetCustomerUserId(std::to_string(GameValues::self->m_UserID));
}

void MetricsCollectorAppsFlyer::SendSessionEvent()
{
    Send(Events::kSession, WithHeader(Events::SessionRows(Dialect::Attribution)));
}

void MetricsCollectorAppsFlyer::SendHeroRosterEvent()
{
    // The whole roster already contains its header, so adding one here would send those parameters
    // twice.
    Send(Events::kHeroRoster, Events::WholeHeroRoster(Dialect::Attribution));
}

void MetricsCollectorAppsFlyer::SendItemsEquippedEvent()
{
    Send(Events::kItemsEquipped, WithHeader(Events::ItemsEquippedRows()));
}

void MetricsCollectorAppsFlyer::SendSocialEvent()
{
    Send(Events::kSocial, WithHeader(Events::SocialRows()));
}

void MetricsCollectorAppsFlyer::SendMonetizationEvent()
{
    Send(Events::kMonetization, WithHeader(Events::MonetizationRows()));
}

void MetricsCollectorAppsFlyer::SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction)
{
    // Goes past Send, so the parameters reach the service just as AttributionPurchase built them.
    AttributionAnalytics::Get().LogEvent("af_revenue", Events::AttributionPurchase(pendingTransaction));
}

} // namespace Quorvane::Metrics
