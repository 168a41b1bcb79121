/*
 * Builds the parameter lists of the analytics events as ordered pairs of name and value, read from
 * the session's counters, the account, the roster and the pending purchase. Each row function
 * gathers one subject; where services differ, a dialect decides the name, a -1 or the absence of a
 * row. The header identifies user, device and session and goes in front. SendInParts cuts a long
 * list into events by position, so the order of the rows decides where each one lands. The metrics
 * manager must exist before a header is built.
 */
#include "metrics/AnalyticsEvents.h"

#include "content/design/GameValues.h"
#include "engine/core/Reversed.h"
#include "metrics/MetricsManager.h"
#include "platform/net/Crypto.h"
#include "profile/Roster.h"
#include "store/sales/ISalesEvent.h"

#include <algorithm>

namespace Quorvane::Metrics::AnalyticsEvents {
namespace {

constexpr int kGearsetTiers = 8;
// Stands for a value that is not measured. It is text, unlike the number Int(-1), so the two
// differ in type until a list goes through AsText.
constexpr const char* kPlaceholder = "-1";

// Widens counts, ids and flags to one 64-bit integer type, so a bool goes out as 1 or 0.
EventValue Int(std::int64_t number)
{
    return number;
}

/// The device id is the account's only login credential, so the services get its digest instead.
std::string HiddenDeviceId()
{
    const std::string id = MetricsData::GetDeviceID();
    // A missing id stays -1; hashed, it would look like one real device shared by many players.
    if (id == kPlaceholder)
        return id;
    const auto bytes = std::as_bytes(std::span(id));
    const auto digest = platform::Sha256({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    std::string hex;
    // Two hex digits for each byte, with a leading zero where needed: 10 becomes 0a. The 32 bytes
    // of SHA-256 give 64 characters.
    for (const std::uint8_t byte : digest)
        hex += Format("{0:x2}", byte);
    return hex;
}

// One bit for each dialect, at the position of its enum value, so that a row can name several
// services in one mask.
enum Dialects : unsigned {
    kNone = 0,
    kAttribution = 1U << static_cast<unsigned>(Dialect::Attribution),
    kEngagement = 1U << static_cast<unsigned>(Dialect::Engagement),
    kSocialNetwork = 1U << static_cast<unsigned>(Dialect::SocialNetwork),
    kEngineAnalytics = 1U << static_cast<unsigned>(Dialect::EngineAnalytics),
};

// Tests the dialect's bit; kNone has no bit set and so matches no dialect.
bool In(unsigned dialects, Dialect dialect)
{
    return (dialects & (1U << static_cast<unsigned>(dialect))) != 0;
}

/// One parameter of the session event, with the dialects that send -1 in its place or leave it out.
struct SessionRow {
    const char* name;
    EventValue value;
    unsigned minusOneIn = kNone;
    unsigned absentIn = kNone;
    /// The name in the attribution and engine-analytics services, where it differs.
    const char* otherName = nullptr;
};

// Lists the session event's rows in sending order. The table is built anew on each call, so
// counters and settings are taken as they stand at that moment.
std::vector<SessionRow> SessionTable()
{
    const MetricsData& d = SessionMetrics();
    using M = MetricsData;
    // Rows with this mask carry their real value only in the engagement service.
    constexpr unsigned kAllButEngagement = kAttribution | kSocialNetwork | kEngineAnalytics;
    // The same two services that use otherName; the coin and subscription rows are left out for
    // them.
    constexpr unsigned kUnsplit = kAttribution | kEngineAnalytics;
    // The names go out exactly as spelled here, so changing a spelling makes it a different
    // parameter for the service that receives it.
    return {
        {"Supercharges", Int(d.mSupercharges)},
        {"LoginsBeforeFirstSuperchage", Int(d.mLoginsUntilFirstSupercharge)},
        {"LoginAfterFirstSupercharge", Int(d.mDidLoginAfterFirstSupercharge), kUnsplit, kNone,
         "LoginsAfterFirstSupercharge"},
        {"InClub", Int(M::IsPlayerInClub())},
        {"AccountAgeInMilliseconds", M::AccountAgeInMilliseconds()},
        {"JoinedClub", Int(d.mJoinedAClub)},
        {"LeftClub", Int(d.mLeftAClub)},
        {"TicketsUsed", Int(d.mNumberOfTicketsUsed)},
        {"SuperchageAvailable", Int(M::IsSuperchargeAvailable())},
        {"StartRound", Int(d.mStartingRound)},
        {"EndRound", Int(M::GetEndingRoundNumber())},
        {"PassiveProgressionTime", d.mPassiveProgressionTime},
        {"EarnedXP", d.mXpEarned},
        {"SpentXP", d.mXpSpent},
        {"Crashes", Int(0)},
        {"HighestSuperchargedRound", Int(d.mHighestSuperchargeRound)},
        {"ClubID", M::GetClubID()},
        {"HeroesUnlocked", Int(M::GetUnlockedHeroesCount())},
        {"TotalStartClubVIP", Int(d.mStartingClubVIP), kAllButEngagement},
        {"TotalEndClubVIP", Int(M::GetClubVIP()), kAllButEngagement},
        {"TournamentTier", Int(M::GetClubTournamentTier())},
        {"ClubMembersOnline", Int(d.mClubHighestOnlinePlayerCount)},
        {"LocalNotificationFreeCaseEnabled", Int(M::IsFreeCaseNotifEnabled())},
        {"LocalNotificationSeasonEndEnabled", Int(M::IsSeasonEndNotifEnabled())},
        {"LocalNotificaitonClubPlaytimeEnabled", Int(M::IsClubPlaytimeNotifEnabled())},
        {"LocalNotificationSuperchargeEnabled", Int(M::IsPrestigeNotifEnabled())},
        {"LocalNotificationAuctionCooldownEnabled", Int(M::IsAuctionNotifEnabled())},
        {"MusicEnabled", Int(M::IsMusicEnabled())},
        {"SfxEnabled", Int(M::IsSfxEnabled())},
        {"TeamTextEnabled", Int(M::IsTeamTextFxEnabled())},
        {"EnemyTextEnabled", Int(M::IsEnemyTextFxEnabled())},
        {"TapTextEnabled", Int(M::IsTapTextFxEnabled())},
        {"ClubMessagesSent", Int(d.mClubMessagesSent)},
        {"UsedHeroAbility", Int(d.mAbilitiesUsed), kAllButEngagement},
        {"PlayersAge", M::AccountAgeInMilliseconds(), kAllButEngagement},
        // The exception counters are kept but not sent.
        {"ExceptionCount", Int(-1)},
        {"FirstExceptionTime", Int(-1)},
        {"FirstExceptionString", std::string()},
        {"LastExceptionTime", Int(-1)},
        {"LastExceptionString", std::string()},
        {"StartCoins", Int(d.mStartingCoins), kNone, kUnsplit},
        {"EndCoins", Int(M::GetCurrentGemCount()), kNone, kUnsplit},
        {"FreeCoinsRecieved", Int(d.mFreeCoins), kNone, kUnsplit},
        {"CoinsPurchased", Int(d.mCoinsPurchased), kNone, kUnsplit},
        {"CoinsSpent", Int(d.mCoinsSpent), kNone, kUnsplit},
        {"HasSubscription", Int(M::IsPlayerSubscriber()), kNone, kUnsplit},
    };
}

} // namespace

// Dates need their own branch because they bring their own text form; the other types go through
// the general formatter.
std::string TextOf(const EventValue& value)
{
    return std::visit(
        []<class T>(const T& held) -> std::string {
            if constexpr (std::is_same_v<T, DateTime>)
                return held.ToGeneralString();
            else
                return Format("{0}", held);
        },
        value);
}

// Works on its own copy of the list, so the caller's typed values stay as they are. Names and
// order are kept, and each value becomes its text.
EventParameters AsText(EventParameters parameters)
{
    for (auto& [name, value] : parameters)
        value = TextOf(value);
    return parameters;
}

// Only the name of the user id depends on the dialect. These four parameters count toward any
// limit a service puts on an event.
EventParameters Header(Dialect dialect)
{
    return {
        {dialect == Dialect::Attribution ? "af_customer_user_id" : "UserID", Int(MetricsData::GetUserID())},
        {"DeviceID", HiddenDeviceId()},
        {"SessionStart", MetricsManager::self->mSessionStartTime},
        {"SessionEnd", MetricsData::GetSessionEndTime()},
    };
}

EventParameters WithHeader(Dialect dialect, const EventParameters& rows)
{
    EventParameters parameters = Header(dialect);
    parameters.insert(parameters.end(), rows.begin(), rows.end());
    return parameters;
}

// Turns the table into one service's rows. LoginAfterFirstSupercharge, for example, reaches the
// attribution service as LoginsAfterFirstSupercharge with -1, but the engagement service under its
// first name with the real flag.
EventParameters SessionRows(Dialect dialect)
{
    const bool usesOtherName = dialect == Dialect::Attribution || dialect == Dialect::EngineAnalytics;
    EventParameters rows;
    for (SessionRow& row : SessionTable()) {
        // Left out altogether, so the rows after it move up; positions in the result differ
        // between dialects.
        if (In(row.absentIn, dialect))
            continue;
        const char* name = usesOtherName && row.otherName ? row.otherName : row.name;
        // The table is a temporary of this loop, so its values can be moved out instead of copied.
        rows.emplace_back(name, In(row.minusOneIn, dialect) ? Int(-1) : std::move(row.value));
    }
    return rows;
}

// Lists the selected team by slot, then the unlocked heroes who are not on it. Without a roster
// the list is empty; without a selected team all unlocked heroes are listed.
EventParameters HeroRosterRows()
{
    const Roster* roster = MetricsData::GetLocalPlayerRoster();
    if (!roster)
        return {};
    const Roster::Team* team = roster->GetSelectedTeam();
    // An empty slot is sent as -1, so the team's later slots keep their numbers.
    const auto idOf = [](const Roster::Hero* hero) { return Int(hero ? hero->Values().Id : -1); };
    EventParameters rows;
    if (team) {
        for (std::size_t slot = 0; slot < team->HeroList().size(); ++slot)
            rows.emplace_back(Format("ActiveHero{0}", slot), idOf(team->HeroList()[slot]));
    }
    // The number is the place in the roster, not a running count: if the second of three heroes is
    // on the team, UnlockedHero0 and UnlockedHero2 are sent.
    for (std::size_t position = 0; position < roster->UnlockedHeroes().size(); ++position) {
        const Roster::Hero* hero = roster->UnlockedHeroes()[position];
        if (!team || std::ranges::find(team->HeroList(), hero) == team->HeroList().end())
            rows.emplace_back(Format("UnlockedHero{0}", position), idOf(hero));
    }
    return rows;
}

EventParameters WholeHeroRoster(Dialect dialect)
{
    // The limit includes the four header parameters, which leaves room for 95 hero rows.
    constexpr std::size_t kMostParameters = 99;
    EventParameters parameters = WithHeader(dialect, HeroRosterRows());
    // Cuts from the end, so the last unlocked heroes go first and header and team stay longest.
    // The minimum keeps a shorter list from being padded with empty pairs.
    parameters.resize(std::min(parameters.size(), kMostParameters));
    return parameters;
}

EventParameters ItemsEquippedRows()
{
    const MetricsData& d = SessionMetrics();
    const MetricsData::Tally& built = d.ConstructedItemCountsByRarity();
    EventParameters rows;
    for (const auto& [rarity, count] : built)
        rows.emplace_back(Format("Used Tier{0} Fragments", rarity), Int(count));
    for (const auto& [rarity, pieces] : d.ItemFragmentCountsByRarity()) {
        const int* used = FindValue(built, rarity);
        // The pieces include those already built in: 12 pieces with 5 used leave 7. A rarity with
        // nothing built counts as 0 used.
        rows.emplace_back(Format("Unused Tier {0} Fragments", rarity), Int(pieces - (used ? *used : 0)));
    }
    // Tiers count from 1 and the last one is included, which gives eight rows, even for tiers no
    // hero has reached.
    for (int tier = 1; tier <= kGearsetTiers; ++tier)
        rows.emplace_back(Format("HeroesInGearset{0}", tier), Int(MetricsData::GetNumberOfHeroesInGearset(tier)));
    rows.emplace_back("GearsetsCompleted", Int(d.GearsetsCompleted));
    return rows;
}

// Values that are not measured keep their row with the placeholder, so the number and order of the
// rows stay fixed for a caller that splits them by position.
EventParameters SocialRows()
{
    const MetricsData& d = SessionMetrics();
    const std::string none = kPlaceholder;
    return {
        {"TicketsUsed", Int(d.mNumberOfTicketsUsed)},
        {"TicketsRemaining", Int(MetricsData::GetRemainingTickets())},
        {"TicketCap", Int(MetricsData::GetTicketCap())},
        {"BossID", Int(MetricsData::GetCurrentBossID())},
        {"DifficultyStart", none},
        {"DifficultyEnd", none},
        {"GamesPlayed", Int(d.mMultiplayerGamesPlayed)},
        {"HostVictories", Int(d.mMultiplayerGamesWon)},
        {"HostDefeats", Int(d.mMultiplayerGamesLost)},
        {"AverageMatchTime", none},
        {"RewardTierChosen", Int(d.MultiplayerRewardChosenMostOften())},
        {"NonEventHeroFragments", none},
        {"EventHeroFragments", none},
        {"LeastRecieveditemCount", Int(d.mMultiplayerLeastReceivedItemCount)},
        {"LeastRecievedItemId", Int(d.mMultiplayerLeastReceivedItemID)},
        {"MostRecievedItemCount", Int(d.mMultiplayerMostReceivedItemCount)},
        {"MostRecievedItemId", Int(d.mMultiplayerMostReceivedItemID)},
        {"MinimumRealPlayersAsHost", none},
        {"AveragePlayerLobbyTime", d.GetAverageLobbyTime()},
        {"ClubPointsEarned", Int(d.mMultiplayerPointsEarned)},
        {"AuctionsCreated", Int(d.mAuctionsCreated)},
        {"FirstHeroAuctionedID", none},
        {"ShardsPutUpForAcution", Int(d.mAuctionTotalShardsPutUpForAuction)},
        {"MaxBidOfPlayersCompletedAuction", none},
        {"UniqueAuctionsBiddedOn", none},
        {"AuctionsWon", none},
        {"AuctionsLost", none},
        {"AuctionsBoughtOut", none},
        {"AuctionsRebid", none},
        {"AuctionCaseOpened", none},
        {"PlayersKicked", Int(d.mNumberOfPlayersKicked)},
        {"AverageLastLoginTimeForPlayersKicked", none},
        {"AverageLadderPoitnsForPlayersKicked", none},
        {"TTMSComplete", none},
    };
}

// Returns one group of five parameters for each powerup, last table row first, so that a caller
// can keep a powerup's figures together. Without the game values there are no groups.
std::vector<EventParameters> PowerupRows()
{
    if (!GameValues::self)
        return {};
    const MetricsData& d = SessionMetrics();
    std::vector<EventParameters> groups;
    const std::vector<SQL::Powerups> rows = GameValues::self->GetPowerups(true);
    for (const SQL::Powerups& row : Reversed(rows)) {
        // The fairy's ads are counted under the powerup's type, not under the row.
        groups.push_back({
            {row.Name + "UsedFromInventory", Int(d.GetPowerupUseFromInventory(row.Id))},
            {row.Name + "Unused", Int(MetricsData::GetCurrentPowerupQuantity(row.Id))},
            {row.Name + "UsedFromBossAds", Int(d.GetPowerupUseFromBossAdds(row.Id))},
            {row.Name + "WhaleAdsOffered", Int(d.GetWhaleAdsOffered(row.PowerupTypeId))},
            {row.Name + "WhaleAdsRecieved", Int(d.GetWhaleAdsRecieved(row.PowerupTypeId))},
        });
    }
    return groups;
}

EventParameters MonetizationFixedRows()
{
    const MetricsData& d = SessionMetrics();
    const std::string none = kPlaceholder;
    return {
        {"LoginAdsWatched", none},
        {"CoolCasesPurchased", Int(d.mCoolCasesPurchased)},
        {"SuperCasesPurchased", Int(d.mSuperCasesPurchased)},
        {"LuxuryCasesPurchased", Int(d.mLuxuryCasesPurchased)},
        {"ClubCasesPurchased", Int(d.mClubCasesPurchased)},
        {"ClubCasePurchasedRepeat", none},
        {"EventCasesPurchased", none},
        {"TicketsPurchased", Int(d.mTicketsPurchased)},
        {"TicketsMaximumCost", Int(d.mMaxTicketPurchasedCost)},
        {"GiftingChange", Int(d.mChangedAGiftCheckbox)},
        {"GiftsToLeader", none},
        {"GiftsToOfficers", none},
        {"GiftsToMembers", none},
        {"GiftsReceivedDuringSession", Int(d.mGiftsReceived)},
        {"RealMoneyPurchasesAttempted", Int(d.mRealMoneyPurchaseAttempts)},
        {"RealMoneyPurchaseSuccesses", Int(d.mRealMoneyPurchaseSuccess)},
        {"AdsClicked", none},
        {"AdsFailed", none},
    };
}

// Joins the powerup groups and the fixed rows into one flat list. The powerups come first, so the
// place of the fixed rows shifts by five for each powerup in the table.
EventParameters MonetizationRows()
{
    EventParameters rows;
    for (const EventParameters& group : PowerupRows())
        rows.insert(rows.end(), group.begin(), group.end());
    const EventParameters fixed = MonetizationFixedRows();
    rows.insert(rows.end(), fixed.begin(), fixed.end());
    return rows;
}

namespace {

/// The sale and the gift recipients, which close both forms of the purchase.
void AddSaleAndGifts(EventParameters& parameters, const GameSave::PendingTransaction& transaction)
{
    // Without a sale both parameters are missing; they are not sent as a placeholder.
    if (transaction.mSalesEvent) {
        parameters.emplace_back("salesEvent", std::to_string(transaction.mSalesEvent->Id()));
        parameters.emplace_back("salesEventRuleset", std::to_string(transaction.mRulesetId));
    }
    // Gift numbers start at 1: two recipients give giftId1 and giftId2, and a purchase without
    // gifts adds nothing.
    for (std::size_t index = 0; index < transaction.mGiftIDs.size(); ++index)
        parameters.emplace_back(Format("giftId{0}", index + 1), std::to_string(transaction.mGiftIDs[index]));
}

} // namespace

// Sends ids and price as text, like the strings beside them. The amount is the local price, so it
// means nothing without the currency next to it.
EventParameters PurchaseAttributes(const GameSave::PendingTransaction& transaction)
{
    EventParameters attributes{
        {"storeId", transaction.mStore},
        {"storeProductId", transaction.mProductID},
        {"itemTypeId", std::to_string(transaction.mItemTypeId)},
        {"itemId", std::to_string(transaction.mItemId)},
        {"currency", transaction.mCurrencyCode},
        {"amount", transaction.mLocalPrice.ToString()},
        {"receipt", transaction.mReceipt},
    };
    AddSaleAndGifts(attributes, transaction);
    return attributes;
}

// Carries the same facts as PurchaseAttributes under the attribution service's names, plus the
// user id. Item type, item, store and product go into numbered parameters, so their order must not
// change; the sale and gift names are the same in both forms.
EventParameters AttributionPurchase(const GameSave::PendingTransaction& transaction)
{
    EventParameters parameters{
        {"af_revenue", transaction.mLocalPrice.ToString()},
        {"af_currency", transaction.mCurrencyCode},
        {"af_customer_user_id", std::to_string(MetricsData::GetUserID())},
        {"af_param_1", std::to_string(transaction.mItemTypeId)},
        {"af_param_2", std::to_string(transaction.mItemId)},
        {"af_param_3", transaction.mStore},
        {"af_param_4", transaction.mProductID},
        {"af_receipt_id", transaction.mReceipt},
    };
    AddSaleAndGifts(parameters, transaction);
    return parameters;
}

// Sends one event for each part, taking the rows in order. Parts of 5 and 5 over 7 rows send 5 and
// then 2. Rows beyond the sum of all parts are not sent, so the sizes must grow with the list.
void SendInParts(const EventParameters& header, const EventParameters& rows, const std::vector<Part>& parts,
                 const std::function<void(const std::string&, const EventParameters&)>& send)
{
    auto next = rows.begin();
    for (const Part& part : parts) {
        EventParameters parameters = part.withHeader ? header : EventParameters{};
        // Limited to the rows still left, so the end can't pass the list. Once they run out, a
        // part is still sent, with its header alone or with no parameters.
        const auto end = next + static_cast<std::ptrdiff_t>(std::min<std::size_t>(part.rows, rows.end() - next));
        parameters.insert(parameters.end(), next, end);
        // The next part starts where this one stopped, so no row is sent twice.
        next = end;
        send(part.name, parameters);
    }
}

} // namespace Quorvane::Metrics::AnalyticsEvents
