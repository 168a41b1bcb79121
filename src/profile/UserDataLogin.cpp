// How the account record is filled from the login data.

#include "profile/UserData.h"

#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "clubs/AuctionsManager.h"
#include "content/design/GameValues.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetMan.h"
#include "online/LoginOperation.h"
#include "online/WebAPI.h"
#include "online/services/SocialNetworkManager.h"
#include "profile/Inventory.h"
#include "profile/ProfileSupport.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "screens/meta/LoadPanelMB.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/sales/SalesManager.h"

#include <algorithm>

using Profile::ForEachById;
using Profile::HasNumber;
using Profile::HasValue;
using Quorvane::Auctions::AuctionsManager;

namespace {

// One number that the login data must carry. The meaning is the wording for the error log, and
// whenReconnecting tells whether a reconnect needs the number too.
struct RequiredNumber {
    std::string_view key;
    std::string_view meaning;
    bool whenReconnecting;
};

// Gold and the two round numbers are not demanded of a reconnect, because _ReadAccount leaves
// those values alone then. A member that _ReadAccount starts or stops reading on a reconnect needs
// its flag here changed to match.
constexpr RequiredNumber kRequiredNumbers[] = {
    {"gems", "gems", true},
    {"gold", "gold", false},
    {"round", "starting round", false},
    {"highest_round", "highest round", false},
    {"tickets", "ticket count", true},
    {"auction_points", "auction points", true},
    {"prestige_count", "prestige count", true},
    {"vip_points", "vip points", true},
};

/// What the login data must have and lacks, if anything.
std::optional<std::string_view> FindFault(const Json& data, bool reconnecting)
{
    // Stops at the first missing number, so the log names one fault even when several members are
    // absent.
    for (const RequiredNumber& required : kRequiredNumbers) {
        if ((required.whenReconnecting || !reconnecting) && !HasNumber(data, required.key))
            return required.meaning;
    }
    // SetFullData hands the roster its data on a full login only, so a reconnect may come without
    // it. The inventory is replaced both times and is therefore checked both times.
    if (!reconnecting && !Roster::IsValidData(data))
        return "roster data";
    if (!Inventory::IsValidData(data))
        return "inventory data";
    return std::nullopt;
}

// True when this is not the first login and the tutorial manager holds an old record marked
// postLogin. SetFullData asks this for a reconnect only, and then reports success without checking
// or applying the data.
bool IsKeptByRelog()
{
    const auto& kept = TutorialManager::self->OldUserData();
    return !LoginOperation::sFirstLogin && kept && kept->postLogin;
}

// Success needs no work here, because _ReadIcon stores the new id before it sends the request. A
// failure is shown and logged, and the stored id stays as it is.
void _OnIconChoiceWeb(const WebRequest& request)
{
    if (request.IsOK())
        return;
    Profile::ShowError(request.GetErrorText(LocaleIds::kStrings::Account_IconChangeFailed));
    Log::Info(Format("Icon Change failed: Code {0}", request.Code()));
}

/// Analytics and the social network start only for a player who is old enough.
void ReadAgeRestriction(const Json& data)
{
    const bool restricted = json::Int(data, "coppa") != 0;
    if (!restricted) {
        MetricsManager::self->Init();
        SocialNetworkManager::self->Init();
    }
    GameValues::self->m_IsCoppaRestricted = restricted;
}

void ReadFeatures(const Json& data, Player& player)
{
    // The set belongs to AuctionsManager, not to the account record. It is emptied first so that a
    // feature the server no longer lists disappears, and the player is refreshed from the finished
    // set.
    auto& features = AuctionsManager::self->mFeatures;
    features.clear();
    for (const Json& feature : json::Array(data, "features"))
        features.insert(static_cast<AccountFeature>(json::AsInt(feature)));
    player.RefreshFeatures(features);
}

void ReadGuidance(const Json& data)
{
    if (HasValue(data, "tutorial")) {
        const Json& modules = json::Member(data, "tutorial");
        TutorialManager::self->PopulateData(modules);
        Log::Warning("STARTING TUTORIAL");
        TutorialManager::self->Init(modules);
        if (!TutorialManager::self->IsActive())
            AudioManager::self->LoadSettings(false);
    }
    if (HasValue(data, "moments")) {
        // The presence of this member is enough; its value is not read. It is looked at only when
        // the data also holds moments.
        if (json::Has(data, "TutSkip"))
            TeachingMomentsManager::self->SetSkipTeachingMoments(true);
        TeachingMomentsManager::self->PopulateData(json::Member(data, "moments"));
    }
}

} // namespace

// Works in two phases: FindFault may still refuse the data, but after it nothing returns false.
// The readers then run in a fixed order, with roster and inventory filled before SetClientData,
// and the combat stats worked out once both are in place.
bool UserData::SetFullData(const Json& data, bool reconnecting)
{
    if (reconnecting && IsKeptByRelog())
        return true;
    // Checked before anything is applied, so that a broken answer cannot leave half a profile behind.
    if (const auto fault = FindFault(data, reconnecting)) {
        LOG_ERROR(Player, "Failed to parse {0}", *fault);
        return false;
    }
    // A content reload makes a new local player, who takes over the record that the relog kept.
    if (Profile::LocalAccount() == this)
        mPlayer = Profile::LocalPlayer();

    _ReadAccount(data, reconnecting);
    _ReadIcon(data);
    _ReadGuild(data);
    _ReadSubscription(data);
    _ReadTimers(data);
    if (!reconnecting)
        mPlayer->GetRoster()->SetData(data);
    mPlayer->GetInventory()->SetData(data);
    SetClientData(data, reconnecting);
    // The loading panel may not exist at this point, so its progress is optional.
    if (LoadPanelMB::self) {
        LoadPanelMB::self->SetLoginDone(true);
        LoadPanelMB::self->UpdateLoadingBar();
    }
    _ReadGifts(data);
    // The relics came in after the heroes.
    mPlayer->GetRoster()->CalcAllRosterCombatStats();
    mPlayer->GearChanged();
    return true;
}

// On a reconnect the gold and the rounds keep their running values, while gems, tickets, auction
// points and the prestige count are taken from the server again.
void UserData::_ReadAccount(const Json& data, bool reconnecting)
{
    mSixthHeroId = json::Int(data, "tm_hero", mSixthHeroId);
    mGems = json::Int(data, "gems");
    SessionMetrics().mStartingCoins = mGems;
    if (!reconnecting) {
        const int round = json::Int(data, "round");
        mGold = json::Double(data, "gold");
        mHighestPrestigeRound = json::Int(data, "highest_round");
        // With round 12 and highest_round 40, the highest round becomes 40 and the starting round
        // 11. With round 45 instead, the highest round is 45 while the highest prestige round
        // stays 40.
        mHighestRound = std::max(round, mHighestPrestigeRound);
        mStartingRound = Profile::Add(round, -1);
        Log::Warning(Format("StartingRound [WEB]: {0}", mStartingRound));
    }
    mTickets = json::Int(data, "tickets");
    // These points are held by AuctionsManager. SetClientData later passes the points from the
    // status save to _SettleAuctions.
    AuctionsManager::self->mAuctionPoints = json::Int(data, "auction_points");
    mPrestigeCount = json::Int(data, "prestige_count");
}

void UserData::_ReadIcon(const Json& data)
{
    mIconId = json::ULong(data, "icon_id");
    // An id of 0 or an icon that is not enabled is replaced by the default, which is also sent to
    // the server. If there is no default icon, the received id stays.
    if (mIconId != 0 && GameValues::self->IsIconEnabled(mIconId))
        return;
    if (const auto icon = GameValues::self->GetDefaultIcon(true)) {
        mIconId = icon->Id;
        WebAPI::self->UpdateAccountIcon(_OnIconChoiceWeb, mIconId);
    }
}

void UserData::_ReadSubscription(const Json& data)
{
    // Without an end time, both the time and the flag keep their earlier values; nothing here ends
    // a subscription.
    if (HasNumber(data, "subscribed_until")) {
        mSubscriptionTime = _UnixTimeStampToDateTime(json::Long(data, "subscribed_until"));
        mIsSubscribed = true;
    }
    if (const Json& rewards = json::Member(data, "subscription_rewards"); rewards.is_object()) {
        const int gems = json::Int(rewards, "gems");
        // The amounts are assigned, not added, so reading the same rewards again does not raise
        // them.
        mSubRewards[Store::REWARD_TYPE_TICKETS] = json::Int(rewards, "tickets");
        mSubRewards[Store::REWARD_TYPE_GEMS] = gems;
        SessionMetrics().mCoinsPurchased = Profile::Add(SessionMetrics().mCoinsPurchased, gems);
        mHasSubRewards = true;
    }
}

void UserData::_ReadTimers(const Json& data)
{
    // Timers are replaced chest by chest; a chest that the data does not list keeps its timer.
    ForEachById(json::Member(data, "free_pull"), [this](int chestId, const Json& time) {
        mFreePullTimers[chestId] = _UnixTimeStampToDateTime(json::AsLong(time));
    });
    const Json& passive = json::Member(json::Member(data, "passive"), "data");
    mPassiveGold = HasNumber(passive, "gold") ? json::Double(passive, "gold") : 0;
    mPassiveRounds = json::Int(passive, "rounds");
}

void UserData::_ReadGifts(const Json& data)
{
    for (const auto& member : json::Object(data, "gifts").items()) {
        const std::string& id = member.key();
        const Json& gift = member.value();
        Log::Info("Gift ID: " + id);
        // A gift is queued only if its id is neither among those already received nor in the
        // queue, so repeated login data does not show it twice.
        const bool known = std::ranges::count(mGiftsReceived, id) > 0 || std::ranges::count(mGifts, id, &Gift::mId) > 0;
        if (!known && gift.is_object()) {
            mGifts.push_back({id, json::Int(gift, "reward_type_id"), json::Int(gift, "resource_id"),
                              json::Double(gift, "quantity"),
                              static_cast<std::uint32_t>(json::ULong(gift, "sender_id"))});
        }
    }
    // The remembered ids are needed until the loop has compared them; clearing them earlier would
    // queue received gifts again. When the data has no gifts member, they are kept for the next
    // comparison.
    if (HasValue(data, "gifts"))
        mGiftsReceived.clear();
}

// The order matters: the status save is restored first, then the daily reset runs, and only then
// are the server's values read over the result. Counters missing from the data thus keep their
// restored or reset values.
void UserData::SetClientData(const Json& data, bool reconnecting)
{
    if (const auto country = json::AsString(json::Member(data, "country")))
        GameValues::self->m_Country = *country;
    _ReadRemoteCurrencies(json::Array(data, "oc"));
    ReadAgeRestriction(data);

    // Loaded once and held in a local, because _SettleAuctions needs the saved points after the
    // daily reset may have rewritten the save.
    const GameSave::Status status = GameSave::Load();
    _RestoreStatus(status, !reconnecting);
    // A new day rewrites the save, so all of it must have been restored by now.
    CheckDailyReset();

    ReadFeatures(data, *mPlayer);
    SetPoints(json::Int(data, "vip_points"));
    // Must follow SetPoints, which works out the VIP level recorded here.
    SessionMetrics().mStartingAccountVIP = mAcctVIP;
    ReadGuidance(data);
    _ReadAchievements(json::Member(json::Member(data, "achievements"), "data"));
    QuestManager::self->LoadUserQuests(json::Member(data, "quests"));
    _ReadPowerups(json::Member(data, "powerups"));
    _ReadCounters(data);
    // A missing or unreadable date becomes the present time, so the lock has no time left to run.
    SetPrestigeLock(DateTime::Parse(json::String(data, "prestige_lock")).value_or(Time::UtcNow()));

    // Reward data from an earlier login is dropped even when this login brings none.
    mLadderData.reset();
    if (HasValue(data, "ladder_rewards"))
        SetLadderRewardData(json::Member(json::Member(data, "ladder_rewards"), "data"));
    _SettleAuctions(data, status.mAuctionPoints);

    SalesManager::self->SetJoPlayerSalesData(json::Member(data, "sales"));
    SalesManager::self->LoadSales();
    SessionMetrics().SetDidPlayerLoginAfterFirstSupercharge();
    PurchasingManager::self->Init();
}

void UserData::_ReadRemoteCurrencies(const Json& currencies)
{
    for (const Json& currency : currencies) {
        if (!currency.is_object())
            continue;
        // The amounts stand second and third, for a server that calls them something else.
        const auto amount = [&currency](std::string_view name, std::size_t position) {
            return json::AsInt(json::Has(currency, name) ? json::Member(currency, name) : json::At(currency, position));
        };
        // An entry with id 7 whose second and third members are 30 and 90 under other names gives
        // currency 7 a net amount of 30 and a total of 90. The id itself is found by name only.
        const int id = json::Int(currency, "id");
        SetNetCurrency(id, amount("a", 1));
        SetTotalCurrency(id, amount("e", 2));
    }
}

void UserData::_ReadAchievements(const Json& achievements)
{
    ForEachById(achievements, [this](int id, const Json& progress) {
        if (!HasNumber(progress, "quantity"))
            return;
        const int quantity = json::Int(progress, "quantity");
        const int last = json::Int(progress, "last");
        const auto degree = GetNextAchievementDegree(id, last);
        // If the last claimed degree was 10, the next is 25 and the quantity is 30, the
        // achievement can be claimed. With no further degree, next is 0 and the achievement is
        // completed; the test for 0 keeps it from also counting as claimable.
        const int next = degree ? degree->Quantity : 0;
        mAchievements[id] = {quantity, last, next, next != 0 && quantity >= next, next == 0};
    });
}

void UserData::_ReadPowerups(const Json& powerups)
{
    // ModifyPowerupQty changes a quantity by an amount, so the old quantities must go first or a
    // second login would add to them. During a multiplayer match the list is left empty.
    mPowerups.clear();
    if (Profile::InMultiplayerMatch())
        return;
    ForEachById(powerups, [this](int id, const Json& powerup) {
        ModifyPowerupQty(id, json::Int(powerup, "qty"));
        // A missing duration reads as -1 and starts nothing; only a positive one is handed to the
        // player as a startup powerup.
        if (const int duration = json::Int(powerup, "duration", -1); duration > 0)
            mPlayer->AddStartupPowerup(id, duration);
    });
}

void UserData::_ReadCounters(const Json& data)
{
    mLoginCount = static_cast<std::uint32_t>(json::ULong(data, "logins"));
    mLoginStreak = json::Int(data, "incentive_count", mLoginStreak);
    // Only ever switched on here, so a reward still waiting is not lost when later data does not
    // mention it.
    mHasLoginRewards |= HasValue(data, "incentive_reward");
    SetDailyPowerups(json::Int(data, "powerups_day", mDailyPowerups));
    SetDailyTickets(json::Int(data, "tickets_day", mDailyTickets));
    mDailyFairyAds = json::Int(data, "ads_day", mDailyFairyAds);
    mDailyPremiumFairyAds = json::Int(data, "premium_ads_day", mDailyPremiumFairyAds);
    mDailyManualAds = json::Int(data, "manual_ads_day", mDailyManualAds);

    // Trunks and boss progressions are replaced by id; entries that the data does not list stay,
    // and those without an id are skipped.
    for (const Json& trunk : json::Array(data, "trunks")) {
        if (HasNumber(trunk, "id"))
            mEventTrunks[json::Int(trunk, "id")] = {json::Int(trunk, "day"), json::Int(trunk, "total")};
    }
    for (const Json& progression : json::Array(json::Member(data, "progressions"), "data")) {
        if (HasNumber(progression, "boss_id")) {
            mProgressions[static_cast<std::uint32_t>(json::ULong(progression, "boss_id"))] =
                static_cast<std::uint32_t>(json::ULong(progression, "level"));
        }
    }
}
