/*
 * Keeps the account's balances, records and daily counts, and moves them to and from the local
 * save. Adding or spending gems and consuming a ticket raise events for listeners. _Status gathers
 * the fields, with parts from the player, the message client and the auctions, into one
 * GameSave::Status; SaveStatus and SaveStatusInBackground write it, and Save also sends a check-in
 * to the server. _RestoreStatus is the way back, so a field that must outlive the session has to
 * appear in both.
 */
#include "profile/UserData.h"

#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/GoldUnit.h"
#include "clubs/AuctionsManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Reversed.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "profile/ProfileSupport.h"
#include "screens/battle/GamePanel.h"
#include "store/occasions/LocalCurrencyManager.h"
#include "store/sales/SalesManager.h"
#include "ui/PopupOperations.h"
#include "ui/text/TextFilters.h"

#include <algorithm>

using Profile::Add;
using Quorvane::Auctions::AuctionsManager;

namespace {

/// The session counter that a change of gems belongs to, if any.
int* GemCounter(int amount, RewardSource source)
{
    MetricsData& metrics = SessionMetrics();
    if (amount < 1)
        return &metrics.mCoinsSpent;
    switch (source) {
    case RewardSource::Purchase:
    case RewardSource::Fairy: return &metrics.mCoinsPurchased;
    case RewardSource::Achievement:
    case RewardSource::Quest:
    case RewardSource::Chest:
    case RewardSource::Ladder:
    case RewardSource::Admin:
    case RewardSource::DailyLogin: return &metrics.mFreeCoins;
    default: return nullptr;
    }
}

void StoreAuctions(GameSave::Status& status)
{
    const AuctionsManager& auctions = *AuctionsManager::self;
    for (const auto& auction : auctions.mAuctionList)
        status.mAllAuctions.push_back(*auction);
    // With no current auctions the earlier ones are written instead, or the save would lose them.
    if (status.mAllAuctions.empty())
        status.mAllAuctions = auctions.mOldAuctionList;
    for (const auto& [id, auction] : auctions.mActiveAuctions)
        status.mActiveAuctions.push_back(*auction);
    status.mAuctionPoints = auctions.mAuctionPoints;
    status.mAuctionPointsWithheld = auctions.mAuctionPointsWithheld;
}

} // namespace

UserData::UserData(Player& player) : mPlayer(&player) {}

// The event comes before the change, so listeners get the old balance: 100 held and 20 added
// report 100 and 20. A change of 0 raises none.
void UserData::AddGems(int amount, kRewardSource source)
{
    if (amount != 0)
        sOnModifyGems.Raise(*this, mGems, amount, source);
    if (int* counter = GemCounter(amount, source))
        *counter = Add(*counter, amount);
    mGems = Add(mGems, amount);
}

// Does not refuse a price that is too high: 30 held and 50 spent leaves 0, while the event still
// reports 50. Unlike in AddGems, the event comes after the change.
void UserData::SpendGems(int amount, kSpendTarget target, int targetID, int targetQuantity)
{
    mGems = std::max(Add(mGems, Profile::Negated(amount)), 0);
    sOnSpendGems.Raise(*this, amount, target, targetID, targetQuantity);
    if (GamePanel::self)
        GamePanel::self->RefreshGems();
}

void UserData::ConsumeTicket()
{
    mTickets = Add(mTickets, -1);
    sOnConsumeTicket.Raise(*this);
    ++SessionMetrics().mNumberOfTicketsUsed;
}

void UserData::SetNetCurrency(int currencyId, int currencyAmount)
{
    mRemoteCurrencyNetAmounts[currencyId] = currencyAmount;
}

void UserData::SetTotalCurrency(int currencyId, int currencyAmount)
{
    mRemoteCurrencyTotalAmounts[currencyId] = currencyAmount;
}

void UserData::AddCurrency(int currencyId, int currencyAmount)
{
    SetNetCurrency(currencyId, Add(mRemoteCurrencyNetAmounts[currencyId], currencyAmount));
    SetTotalCurrency(currencyId, Add(mRemoteCurrencyTotalAmounts[currencyId], currencyAmount));
}

// An amount whose currency the manager does not know reads as 0 but stays in the map and in the
// save, so it counts again once the currency exists.
int UserData::GetLocalCurrencyAmount(const std::string& name) const
{
    const int* amount = FindValue(mLocalCurrencyAmounts, name);
    return amount && LocalCurrencyManager::self->Exists(name) ? *amount : 0;
}

// An empty name changes no balance but still reloads the sales. During the tutorial the balance
// changes without a toast.
void UserData::AddLocalCurrencyAmount(const std::string& name, int amount)
{
    if (!name.empty()) {
        int& held = mLocalCurrencyAmounts[name];
        held = Add(held, amount);
    }
    SalesManager::self->LoadSales();
    if (TutorialManager::self->IsActive())
        return;
    if (const LocalCurrency* currency = LocalCurrencyManager::self->GetLocalCurrency(name)) {
        OperationsManager::self->Enqueue<ToastOperation>(Format("{0} +{1}", currency->LocalisedName(), amount),
                                                         currency->m_CurrencySprite);
    }
}

// A quantity of 0 or less is erased, not stored: 2 held and -3 added leaves no entry, which
// QtyPowerup reads as 0.
void UserData::ModifyPowerupQty(int id, int amount)
{
    if (const int quantity = Add(QtyPowerup(id), amount); quantity > 0)
        mPowerups[id] = quantity;
    else
        mPowerups.erase(id);
}

int UserData::QtyPowerup(int id) const
{
    const int* quantity = FindValue(mPowerups, id);
    return quantity ? *quantity : 0;
}

// Works in two steps: the points give the VIP level, and that level, not the points, gives the
// extra tickets on top of kBaseTicketCap.
void UserData::SetPoints(int points)
{
    const auto [level, beyond] = Profile::StandingIn(mAcctVIPlvls, points);
    mAcctPoints = points;
    mAcctVIP = level;
    mAccountVipPointsToNextLevel = beyond;
    mTicketCap = kBaseTicketCap + Profile::StandingIn(mTicketCaplvls, level).level;
}

bool UserData::HasFeature(kFeatures id) const
{
    return AuctionsManager::self->mFeatures.contains(id);
}

// The player's own entry in the guild list holds a second copy of the icon, so it is updated too.
void UserData::SetIconID(std::uint64_t iconId)
{
    mIconId = iconId;
    UpdatePlayerIcon(GameValues::self->m_UserID, iconId);
}

void UserData::UpdatePlayerIcon(std::uint64_t playerId, std::uint64_t iconId)
{
    if (GuildMember* member = FindValue(mGuildMembers, playerId))
        member->mIconID = iconId;
}

void UserData::OnWebSetName(const WebRequest& webRequest, const std::string& username)
{
    // The name changes here only after the server has accepted it.
    if (webRequest.IsOK()) {
        GameValues::self->SetUsername(username);
        return;
    }
    Profile::ShowApiErrors(webRequest);
    LogManager::InfoFormat(LogTypes::Web, "{0} - {1}, {2}", HERE, webRequest.Code(), webRequest.ErrorMessage());
}

std::string UserData::FilterName(const std::string& name)
{
    return TextFilters::self->GetFilter<BadWordFilter>(TextFilters::kChatFilter)->Filter(name);
}

void UserData::SetHighestRound(int round)
{
    // A lower round leaves the record as it was.
    mHighestRound = std::max(mHighestRound, round);
}

void UserData::SetHighestPrestigeRound(int round)
{
    mHighestPrestigeRound = std::max(mHighestPrestigeRound, round);
}

DateTime UserData::_UnixTimeStampToDateTime(std::int64_t seconds)
{
    return DateTime::FromUnixSeconds(static_cast<double>(seconds));
}

void UserData::ClearMatchData()
{
    mHost4.clear();
    mHost6.clear();
    mPort = 0;
    mKey.clear();
    mMatchTime = {};
    // Saved at once so that the old match does not come back at the next start; Save does nothing
    // while there is no Level.
    Save();
}

// Takes over the gold, the match connection and the rounds only; gems and tickets stay. The rounds
// are copied even when they are lower than the present ones, and nothing is saved here.
void UserData::Import(const UserData& other)
{
    mGold = other.mGold;
    mHost4 = other.mHost4;
    mHost6 = other.mHost6;
    mPort = other.mPort;
    mKey = other.mKey;
    mMatchTime = other.mMatchTime;
    mStartingRound = other.mStartingRound;
    mHighestPrestigeRound = other.mHighestPrestigeRound;
    mHighestRound = other.mHighestRound;
}

// Without a Level nothing is written or sent, and the callback is not passed on. FinishAll comes
// first so that what it changes is part of the saved status.
void UserData::Save(std::function<void(const WebRequest*)> checkinCallback)
{
    if (!Level::self)
        return;
    GoldUnit::FinishAll();
    SaveStatus();
    WebAPI::self->SendCheckin(std::move(checkinCallback));
}

void UserData::SaveStatus()
{
    GameSave::Save(_Status());
}

std::uint64_t UserData::SaveStatusInBackground()
{
    return GameSave::SaveInBackground(_Status());
}

GameSave::Status UserData::_Status() const
{
    GameSave::Status status;
    status.mGold = mGold;
    // No player is saved as not ready.
    status.mIsReady = mPlayer && mPlayer->IsReady();
    status.mHost4 = mHost4;
    status.mHost6 = mHost6;
    status.mPort = mPort;
    status.mKey = mKey;
    status.mMatchTime = GameSave::StoreTime(mMatchTime);
    if (MessageClient::self)
        status.mLastMessage = MessageClient::self->LastMsg();
    status.mGuildGiftIds = mGiftIds;
    status.mGiftsReceivedIds = mGiftsReceived;
    status.mTransactions = mPendingTransactions;
    StoreAuctions(status);
    status.mDailyPowerups = mDailyPowerups;
    status.mDailyTickets = mDailyTickets;
    status.mDailyFairyGems = mDailyFairyGems;
    status.mDailyFairyAds = mDailyFairyAds;
    status.mDailyPremiumFairyAds = mDailyPremiumFairyAds;
    status.mDailyAds = mDailyAds;
    status.mLastDailyUpdate = GameSave::StoreTime(mLastDailyUpdate);
    status.mStoreOpened = mStoreOpened;
    status.mStoreFirstRun = mStoreFirstRun;
    status.mCompletedBCPT = mCompletedBCPT;
    status.mSixthHeroId = mSixthHeroId;
    for (const auto& [name, amount] : mLocalCurrencyAmounts)
        status.mCurrencyAmounts.push_back({name, amount});
    return status;
}

// With restoreBattle off, the gold, the ready flag and the match connection keep their present
// values. With it on there must be a player, as mPlayer is used unchecked.
void UserData::_RestoreStatus(const GameSave::Status& status, bool restoreBattle)
{
    if (restoreBattle) {
        // A device that has never saved knows nothing of the gold: the server's figure stands.
        if (GameSave::Exists())
            mGold = status.mGold;
        mPlayer->SetIsReady(status.mIsReady);
        mHost4 = status.mHost4;
        mHost6 = status.mHost6;
        mPort = status.mPort;
        mKey = status.mKey;
        mMatchTime = GameSave::RestoreTime(status.mMatchTime);
    }
    // A saved id of 0 or less leaves the present one.
    if (status.mSixthHeroId > 0)
        mSixthHeroId = status.mSixthHeroId;
    mLastGuildMsg = status.mLastMessage;
    mGiftIds = status.mGuildGiftIds;
    mGiftsReceived = status.mGiftsReceivedIds.value_or(std::vector<std::string>());
    // A save written before received gifts were kept has no list: it loads with none, which is all there is to do.
    // The warning keeps the wording that the game has always logged for such a save.
    if (!status.mGiftsReceivedIds)
        Log::Warning("TODO: Properly fix the loading of JSON data when we add new items to save (GIFTS_RECEIVED)");
    mDailyAds = status.mDailyAds;
    mDailyFairyGems = status.mDailyFairyGems;
    mLastDailyUpdate = GameSave::RestoreTime(status.mLastDailyUpdate);
    mStoreOpened = status.mStoreOpened;
    mStoreFirstRun = status.mStoreFirstRun;
    mCompletedBCPT = status.mCompletedBCPT;
    _RestoreAuctions(status);

    mPendingTransactions = status.mTransactions;
    // Taken by reference, since the loop changes the loaded copies: the last transmission saved by
    // an earlier session is replaced.
    for (auto& transaction : mPendingTransactions) {
        LogManager::InfoFormat(LogTypes::IAP, "Loading transaction {0} of type {1}", transaction.mId,
                               transaction.mProductID);
        transaction.mLastTransmission = -1;
    }

    // Cleared first, or currencies missing from the save would keep their old amounts.
    mLocalCurrencyAmounts.clear();
    // Read backwards so that the first of two entries with one name wins: 5 and then 9 in the save
    // leaves 5.
    for (const auto& saved : Reversed(status.mCurrencyAmounts))
        mLocalCurrencyAmounts[saved.mName] = saved.mAmount;
}
