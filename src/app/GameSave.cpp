/*
 * Turns a user's status into JSON text among the preferences and back again. Each record lists its
 * fields once, in a VisitFields overload, and both Write and Read walk that list, recursing into
 * optionals, lists and nested records. Saving puts the text in place through Keep and then flushes
 * the preferences, either at once or in the background. The key is built from the user ID in
 * GameValues, which must therefore be set before a record is loaded, saved or looked for.
 */
#include "app/GameSave.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "platform/Preferences.h"

namespace Preferences = platform::Preferences;

namespace {

// Ignores const, so one VisitFields overload takes the const record that Write passes and the
// mutable one that Read fills.
template <class Record, class Plain>
concept Is = std::same_as<std::remove_const_t<Record>, Plain>;

// The stored fields of each record, in their stored order, for both writing and reading.
#define FIELD(name) visit(#name, record.name)

// FIELD uses the member's name as the JSON key. Renaming a member therefore loses the values
// stored under its former name, and a member left out of its list is not stored.
void VisitFields(Is<GuildMessage> auto& record, auto visit)
{
    FIELD(mSender), FIELD(mContents), FIELD(mTimestamp);
}

void VisitFields(Is<Bid> auto& record, auto visit)
{
    FIELD(mHeroId), FIELD(mQuantity);
}

void VisitFields(Is<Auction> auto& record, auto visit)
{
    FIELD(mAuctionId), FIELD(mUserId), FIELD(mHeroId), FIELD(mQuantity), FIELD(mBidQuantity), FIELD(mExpiration);
    FIELD(mLastBid), FIELD(mIsWinner), FIELD(mIsNew), FIELD(mIsFinished), FIELD(mHasCalculatedBid), FIELD(mBids);
}

void VisitFields(Is<GameSave::Status::CurrencyAmount> auto& record, auto visit)
{
    FIELD(mName), FIELD(mAmount);
}

void VisitFields(Is<GameSave::PendingTransaction> auto& record, auto visit)
{
    FIELD(mStore), FIELD(mId), FIELD(mReceipt), FIELD(mProductID), FIELD(mCurrencyCode), FIELD(mLastTransmission);
    FIELD(mGiftIDs), FIELD(mRulesetId), FIELD(mItemTypeId), FIELD(mItemId);
}

void VisitFields(Is<GameSave::Status> auto& record, auto visit)
{
    FIELD(mGold), FIELD(mIsReady), FIELD(mLastMessage);
    FIELD(mHost4), FIELD(mHost6), FIELD(mPort), FIELD(mKey), FIELD(mMatchTime);
    FIELD(mTransactions), FIELD(mLocale), FIELD(mGiftsReceivedIds);
    FIELD(mAllAuctions), FIELD(mActiveAuctions), FIELD(mAuctionPoints), FIELD(mAuctionPointsWithheld);
    FIELD(mGuildGiftIds), FIELD(mDailyFairyGems), FIELD(mDailyFairyAds), FIELD(mDailyPremiumFairyAds);
    FIELD(mDailyAds), FIELD(mDailyPowerups), FIELD(mDailyTickets), FIELD(mLastDailyUpdate);
    FIELD(mStoreOpened), FIELD(mStoreFirstRun), FIELD(mSixthHeroId), FIELD(mCurrencyAmounts), FIELD(mCompletedBCPT);
}

#undef FIELD

// Picks the form by type, and the order of the branches matters: a string also has begin() and
// would otherwise be written as a list. An empty optional is written as the default of its value
// type, so an unset mGiftsReceivedIds becomes [].
template <class T>
Json Write(const T& value)
{
    if constexpr (std::is_arithmetic_v<T> || Is<T, std::string>) {
        return value;
    } else if constexpr (requires { value.has_value(); }) {
        return Write(value.value_or(typename T::value_type{}));
    } else if constexpr (requires { value.begin(); }) {
        Json list = Json::array();
        for (const auto& entry : value)
            list.push_back(Write(entry));
        return list;
    } else {
        Json object = Json::object();
        VisitFields(value, [&](const char* name, const auto& field) { object[name] = Write(field); });
        return object;
    }
}

/// A value of the wrong kind leaves the field as it is.
template <class T>
void Read(const Json& stored, T& value)
{
    // Must come before the unsigned branch, because bool counts as an unsigned type and would be
    // read as a number.
    if constexpr (Is<T, bool>) {
        value = json::AsBool(stored, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(json::AsDouble(stored, value));
    } else if constexpr (std::is_unsigned_v<T>) {
        value = static_cast<T>(json::AsULong(stored, value));
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(json::AsLong(stored, value));
    } else if constexpr (Is<T, std::string>) {
        value = json::AsString(stored).value_or(value);
    } else if constexpr (requires { value.has_value(); }) {
        // Null leaves the optional alone; anything else first creates a default value and then
        // fills it.
        if (!stored.is_null())
            Read(stored, value.emplace());
    } else if constexpr (requires { value.begin(); }) {
        // Entries are appended, so the list must be empty beforehand, as it is in the fresh Status
        // that Load makes. An entry of the wrong kind still adds an element with its defaults.
        for (std::size_t index = 0; stored.is_array() && index < stored.size(); ++index)
            Read(stored[index], value.emplace_back());
    } else {
        VisitFields(value, [&](const char* name, auto& field) { Read(json::Member(stored, name), field); });
    }
}

/// The record as the log may show it: the log reaches the console and the server.
std::string WithoutSecrets(GameSave::Status status)
{
    // The parameter is a copy, so clearing it does not touch the record being saved. A new field
    // that must stay out of the log has to be cleared here too.
    status.mKey.clear();
    for (GameSave::PendingTransaction& transaction : status.mTransactions)
        transaction.mReceipt.clear();
    return json::Dump(Write(status));
}

// User 42 gets the key "Status42".
std::string CurrentKey()
{
    return Format("Status{0}", GameValues::self->m_UserID);
}

// The value 1 in the top two bits of a 64-bit number.
constexpr std::int64_t kUtcKind = std::int64_t{1} << 62;

} // namespace

bool GameSave::Exists()
{
    // An unreadable record loads as the defaults, which must not pass for saved values.
    const auto stored = json::Parse(Preferences::GetString(CurrentKey()));
    return stored && stored->is_object();
}

GameSave::Status GameSave::Load()
{
    Status status;
    const std::string text = Preferences::GetString(CurrentKey());
    if (text.empty()) {
        Log::Warning("No local save data");
    } else if (const auto stored = json::Parse(text)) {
        // Fields that the stored text lacks keep the defaults of the fresh Status.
        Read(*stored, status);
        LOG_INFO(Game, "{0}\n", WithoutSecrets(status));
    } else {
        // It may hold receipts, so it is kept from being overwritten.
        Preferences::SetString(CurrentKey() + ".unreadable", text);
        LOG_ERROR(Game, "The record {0} cannot be read and has been set aside", CurrentKey());
    }
    return status;
}

void GameSave::Keep(const Status& status)
{
    LOG_INFO(Game, "{0}\n", WithoutSecrets(status));
    Preferences::SetString(CurrentKey(), json::Dump(Write(status)));
}

void GameSave::Save(const Status& status)
{
    Keep(status);
    Preferences::Save();
}

// The record becomes text before this returns, so the caller may change the status while the write
// is still running.
std::uint64_t GameSave::SaveInBackground(const Status& status)
{
    Keep(status);
    return Preferences::SaveInBackground();
}

// Takes the full preference key, such as "Status42", and not a bare user ID.
void GameSave::Delete(const std::string& key)
{
    Preferences::DeleteKey(key);
    Preferences::Save();
}

void GameSave::Delete()
{
    Preferences::DeleteAll();
    Preferences::Save();
}

// Ticks of 5 become 2^62 + 5. The empty time is stored without the mark, so it equals the 0 that
// unset fields hold.
std::int64_t GameSave::StoreTime(DateTime utc)
{
    return utc == DateTime{} ? 0 : utc.ticks | kUtcKind;
}

// The mask drops the two kind bits, so 2^62 + 5 gives 5 again and 0 gives the empty time. The cap
// keeps a damaged number from exceeding the largest time that DateTime allows.
DateTime GameSave::RestoreTime(std::int64_t stored)
{
    return {std::min(stored & (kUtcKind - 1), DateTime::kMaxTicks)};
}
