/*
 * Splits each event into parts that fit the social network's limit, most of them opened by the
 * header again. The session and social events have fixed part sizes, while the roster, item and
 * powerup events are filled until the next addition would not fit or the part is full. Part names
 * differ from event to event, so reports that read them depend on the numbering in each method.
 */
#include "metrics/AnalyticsEvents.h"
#include "metrics/MetricsCollectors.h"
#include "platform/services/Social.h"

namespace {

using namespace Quorvane::Metrics;
namespace Events = AnalyticsEvents;

const Registry<IMetricsCollector>::Entry<MetricsCollectorFacebook> kEntry("MetricsCollectorFacebook");

/// A powerup adds this many parameters.
constexpr std::size_t kPowerupParameters = 5;

void Send(const std::string& name, const EventParameters& parameters)
{
    // The event has no value of its own, only its parameters.
    platform::SocialSdk::Get().LogAppEvent(name, std::nullopt, parameters);
}

EventParameters Header()
{
    return Events::Header(Dialect::SocialNetwork);
}

} // namespace

void MetricsCollectorFacebook::SendSessionEvent()
{
    const std::string name = Events::kSession;
    // Parts of 21, 19 and 6 rows cover 46. A part of 21 leaves 4 of its 25 places for the header.
    Events::SendInParts(Header(), Events::SessionRows(Dialect::SocialNetwork),
                        {{name + "1", true, 21}, {name + "2", true, 19}, {name + "3", false, 6}}, Send);
}

void MetricsCollectorFacebook::SendHeroRosterEvent()
{
    EventParameters parameters = Header();
    int part = 1;
    for (auto& row : Events::HeroRosterRows()) {
        parameters.push_back(std::move(row));
        if (parameters.size() == kMostParameters) {
            Send(Format("{0}{1}", Events::kHeroRoster, part++), parameters);
            // Each new part starts from a fresh header. With a header of 4, a part holds 21
            // heroes, so 30 heroes go out as 21 in part 1 and 9 in part 2.
            parameters = Header();
        }
    }
    Send(Format("{0}{1}", Events::kHeroRoster, part), parameters);
}

void MetricsCollectorFacebook::SendItemsEquippedEvent()
{
    EventParameters parameters = Header();
    int part = 0;
    for (auto& row : Events::ItemsEquippedRows()) {
        // The check comes before the row is added, so a full part is sent only when another row is
        // waiting. Full parts are numbered from 0 and the last one has the plain name.
        if (parameters.size() == kMostParameters) {
            Send(Format("{0}{1}", Events::kItemsEquipped, part++), parameters);
            parameters = Header();
        }
        parameters.push_back(std::move(row));
    }
    Send(Events::kItemsEquipped, parameters);
}

void MetricsCollectorFacebook::SendSocialEvent()
{
    const std::string name = Events::kSocial;
    Events::SendInParts(Header(), Events::SocialRows(), {{name + "1", true, 21}, {name + "2", true, 13}}, Send);
}

void MetricsCollectorFacebook::SendMonetizationEvent()
{
    Send(Format("{0}1", Events::kMonetization),
         Events::WithHeader(Dialect::SocialNetwork, Events::MonetizationFixedRows()));
    // The first part of powerups has no header, since the fixed rows had it.
    EventParameters parameters;
    int part = 2;
    for (const EventParameters& group : Events::PowerupRows()) {
        // A powerup's five parameters are never split between parts. Without a header 5 powerups
        // fit; with a header of 4 only 4 do, since 24 + 5 exceeds 25. Twelve powerups thus go out
        // as 5 in part 2, 4 in part 3 and 3 under the plain name.
        if (parameters.size() + kPowerupParameters > kMostParameters) {
            Send(Format("{0}{1}", Events::kMonetization, part++), parameters);
            parameters = Header();
        }
        parameters.insert(parameters.end(), group.begin(), group.end());
    }
    Send(Events::kMonetization, parameters);
}

void MetricsCollectorFacebook::SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction)
{
    platform::SocialSdk::Get().LogPurchase(pendingTransaction.mLocalPrice.ToFloat(), pendingTransaction.mCurrencyCode,
                                           Events::PurchaseAttributes(pendingTransaction));
}
