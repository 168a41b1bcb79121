#pragma once

#include "app/GameSave.h"
#include "platform/services/Analytics.h"

#include <functional>
#include <string>
#include <vector>

namespace Quorvane::Metrics {

using EventValue = platform::AnalyticsValue;
using EventParameters = platform::AnalyticsParameters;

/// The four services hear the same family of events, each with its own differences of naming and detail.
enum class Dialect { Attribution, Engagement, SocialNetwork, EngineAnalytics };

/// The parameters of the analytics events, in the order in which they are sent, built from the current session
/// counters and the live game at the moment of the call.
namespace AnalyticsEvents {

inline constexpr const char* kSession = "kvro_session";
inline constexpr const char* kHeroRoster = "kvro_session_hero_roster";
inline constexpr const char* kItemsEquipped = "kvro_session_items_equipped";
inline constexpr const char* kSocial = "kvro_session_social";
inline constexpr const char* kMonetization = "kvro_session_monetization";

/// The value in the text form of the one culture the game writes in.
std::string TextOf(const EventValue& value);
/// Every value as text, as the attribution service takes them.
EventParameters AsText(EventParameters parameters);

/// User, device (never in the clear), and the start and end of the session.
EventParameters Header(Dialect dialect);
/// The header of the dialect followed by the rows.
EventParameters WithHeader(Dialect dialect, const EventParameters& rows);

/// The session event after its header, without the parameters that the dialect does not send.
EventParameters SessionRows(Dialect dialect);

/// "ActiveHero<slot>" for the selected team, then "UnlockedHero<position>" for the other unlocked heroes. Empty
/// without a local player and roster.
EventParameters HeroRosterRows();
/// The hero-roster event sent whole: the header and as many heroes as fit in 99 parameters.
EventParameters WholeHeroRoster(Dialect dialect);

/// Built items and unused fragments by rarity, then the heroes in each gear-set tier.
EventParameters ItemsEquippedRows();

EventParameters SocialRows();

/// Five parameters for each fairy-tier powerup, from the last row to the first.
std::vector<EventParameters> PowerupRows();
EventParameters MonetizationFixedRows();
/// The whole monetization event after its header: the powerups, then the fixed rows.
EventParameters MonetizationRows();

/// What every service but the attribution one hears of a validated purchase.
EventParameters PurchaseAttributes(const GameSave::PendingTransaction& transaction);
/// The attribution service's own form of it.
EventParameters AttributionPurchase(const GameSave::PendingTransaction& transaction);

/// Sends `rows` in parts of the given sizes, each opened by the header when its flag says so.
struct Part {
    std::string name;
    bool withHeader;
    std::size_t rows;
};
void SendInParts(const EventParameters& header, const EventParameters& rows, const std::vector<Part>& parts,
                 const std::function<void(const std::string&, const EventParameters&)>& send);

} // namespace AnalyticsEvents
} // namespace Quorvane::Metrics
