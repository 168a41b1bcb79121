#pragma once

#include "app/Prelude.h"

#include "app/GameSave.h"
#include "clubs/Auction.h"
#include "content/design/SQL.h"
#include "online/GuildMessage.h"
#include "profile/RewardSource.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Player;
class WebRequest;
namespace Quorvane::Sales {
class ISalesEvent;
}

/// A player's account: currencies, rounds, daily counters, achievements, club state and pending purchases.
///
/// The server is the authority. The record is filled from the login data, changed by reward objects and by the
/// operations below, and kept between runs in the status save. Its duties are defined in one file each: those named
/// `UserData*.cpp` here, in clubs and in store.
class UserData : public Tracked {
public:
    using kRewardSource = RewardSource;
    using kFeatures = AccountFeature;
    enum class kSpendTarget { Tickets, Chest, Powerups };

    /// Progress of one achievement toward its next degree.
    struct AchievementInfo {
        int mQuantity = 0;
        int mLastQuantity = 0; ///< Of the degree last claimed.
        int mNextQuantity = 0; ///< Of the next degree; 0 when there is none.
        bool mCheckedInAsRedeemable = false;
        bool mIsCompleted = false;
    };

    /// Trunks earned today and during the whole occasion.
    struct TrunkData {
        int mDay = 0;
        int mTotal = 0;
    };

    /// A gift from a club member that has yet to be shown.
    struct Gift {
        std::string mId;
        int mTypeId = 0;
        int mResourceId = 0;
        double mQuantity = 0;
        std::uint32_t mSenderId = 0;
    };

    /// A current or former member of the player's club.
    struct GuildMember {
        std::string mUsername;
        std::uint8_t mRank = 0;
        int mPoints = 0;
        bool mIsOnline = false;
        std::uint64_t mIconID = 0;
        std::uint32_t mAccountVip = 0;
        std::uint32_t mGuildVip = 0;
        std::int64_t mLastCheckin = 0;
    };
    using MemberMap = OrderedMap<std::uint64_t, GuildMember>;

    /// One club on the ladder. Clubs with equal points share a rank.
    struct GuildLadder {
        std::string mName;
        int mPoints = 0;
        int mRank = 0;
        /// The club's id, which tells the player's own club from others of the same name.
        std::string mId{};
    };

    using AuctionPtr = std::shared_ptr<Auction>;
    using BidStones = OrderedMap<int, int>; ///< Hero id to soulstones offered.
    using JsonPtr = std::shared_ptr<const Json>;
    using Applications = OrderedMap<std::int64_t, JsonPtr>; ///< By applicant.

    static constexpr int kTransactionTimeout = 90;
    static constexpr int kMaxFairyAds = std::numeric_limits<int>::max();
    static constexpr int kMaxPremiumFairyAds = 5;
    static constexpr int kBuyoutFactor = 10;
    static constexpr int kBaseTicketCap = 2;
    static constexpr int kBonusPoints = 10;

    static constexpr std::array mAcctVIPlvls{50, 150, 300, 600, 1000, 1500, 2250, 3750, 7500, 15000, 37500};
    static constexpr std::array mVIP2NextLvl{50, 100, 150, 300, 400, 500, 750, 1500, 3750, 7500, 22500};
    static constexpr std::array mTicketCaplvls{3, 6, 7, 9, 10, 11};
    static constexpr std::array mGuildVIPlvls{4500,   9000,   13500,  18000,  31500,  36000,  45000,
                                              54000,  63000,  76500,  120000, 138000, 156000, 180000,
                                              204000, 228000, 252000, 288000, 324000, 360000, 396000};

    static inline Event<UserData&, int /*current*/, int /*delta*/> sOnModifyAuctionPoints;
    static inline Event<UserData&, int /*current*/, int /*delta*/, kRewardSource> sOnModifyGems;
    static inline Event<UserData&, int /*id*/, bool /*complete*/> sOnRemoveQuest;
    static inline Event<UserData&> sOnConsumeTicket;
    static inline Event<UserData&, int /*degree*/, int /*achievement*/, int /*quantity*/, int /*tier*/> sOnAchievement;
    static inline Event<UserData&, const std::string&, int /*heroID*/, int /*quantity*/> sOnAuctionCreate;
    static inline Event<UserData&, const std::string&, const BidStones&, bool /*buyout*/> sOnAuctionBid;
    static inline Event<UserData&, const std::string&> sOnAuctionClose;
    static inline Event<UserData&, const GameSave::PendingTransaction&> sOnInAppPurchase;
    static inline Event<UserData&, int /*amount*/, kSpendTarget, int /*targetID*/, int /*quantity*/> sOnSpendGems;

    explicit UserData(Player& player);

    // Login, rewards and saving

    /// Applies the login data. False, with the record untouched, when a required member is missing or mistyped.
    bool SetFullData(const Json& data, bool reconnecting);
    /// Applies every grant of a reward object and queues its popups. `iconID` names the chest animation.
    bool SetRewardData(const Json& data, kRewardSource source, const std::string& iconID, bool showFanfare);
    /// Collects flying coins, writes the status save and checks in. Does nothing without a battle level.
    void Save(std::function<void(const WebRequest*)> checkinCallback = {});
    void SaveStatus();
    /// Saves the status as SaveStatus does, but writes it on a thread of its own; the number tells
    /// Preferences::IsSaved of the write.
    std::uint64_t SaveStatusInBackground();
    void ClearMatchData();
    /// Takes the gold, the match endpoint and the rounds of another record.
    void Import(const UserData& other);
    static DateTime _UnixTimeStampToDateTime(std::int64_t seconds);

    // Currencies

    double Gold() const { return mGold; }
    void SetGold(double gold) { mGold = gold; }
    int Gems() const { return mGems; }
    /// A negative amount is a payment; the balance has no floor.
    void AddGems(int amount, kRewardSource source);
    void SpendGems(int amount, kSpendTarget target, int targetID, int targetQuantity);
    int Tickets() const { return mTickets; }
    void SetTickets(int tickets) { mTickets = tickets; }
    int TicketCap() const { return mTicketCap; }
    void SetTicketCap(int cap) { mTicketCap = cap; }
    void ConsumeTicket();
    void SetNetCurrency(int currencyId, int currencyAmount);
    void SetTotalCurrency(int currencyId, int currencyAmount);
    void AddCurrency(int currencyId, int currencyAmount);
    int GetLocalCurrencyAmount(const std::string& name) const;
    void AddLocalCurrencyAmount(const std::string& name, int amount);
    void ModifyPowerupQty(int id, int amount);
    int QtyPowerup(int id) const;

    // Account

    int Points() const { return mAcctPoints; }
    /// Also works out the VIP level and the ticket cap.
    void SetPoints(int points);
    int AccountVIP() const { return mAcctVIP; }
    /// The points gathered beyond the threshold of the current level.
    int AccountVipPointsToNextVip() const { return mAccountVipPointsToNextLevel; }
    static constexpr const auto& levels() { return mAcctVIPlvls; }
    bool HasFeature(kFeatures id) const;
    std::uint64_t IconID() const { return mIconId; }
    void SetIconID(std::uint64_t iconId);
    void UpdatePlayerIcon(std::uint64_t playerId, std::uint64_t iconId);
    static void OnWebSetName(const WebRequest& webRequest, const std::string& username);
    /// The name as other players may see it, with bad words masked.
    static std::string FilterName(const std::string& name);
    std::uint32_t LoginCount() const { return mLoginCount; }
    int DailyLoginStreak() const { return mLoginStreak; }
    bool HasLoginRewards() const { return mHasLoginRewards; }
    void SetHasLoginRewards(bool waiting) { mHasLoginRewards = waiting; }
    int SixthHeroId() const { return mSixthHeroId; }
    void SetSixthHeroId(int heroId) { mSixthHeroId = heroId; }

    // Rounds

    int StartingRound() const { return mStartingRound; }
    int HighestRound() const { return mHighestRound; }
    /// Only ever raises it.
    void SetHighestRound(int round);
    int HighestPrestigeRound() const { return mHighestPrestigeRound; }
    /// Only ever raises it.
    void SetHighestPrestigeRound(int round);
    int PrestigeCount() const { return mPrestigeCount; }
    void SetPrestigeCount(int count) { mPrestigeCount = count; }
    double PassiveGold() const { return mPassiveGold; }
    void SetPassiveGold(double gold) { mPassiveGold = gold; }
    int PassiveRounds() const { return mPassiveRounds; }
    void SetPassiveRounds(int rounds) { mPassiveRounds = rounds; }
    /// Boss id to the player's progression level on that boss.
    std::map<std::uint32_t, std::uint32_t>& BossProgressions() { return mProgressions; }

    // Gifts and the subscription

    std::vector<std::uint64_t>& GiftIds() { return mGiftIds; }
    void SetGiftIds(std::vector<std::uint64_t> ids) { mGiftIds = std::move(ids); }
    std::vector<Gift>& Gifts() { return mGifts; }
    void AddGiftsReceived(const std::string& id) { mGiftsReceived.push_back(id); }
    DateTime SubscriptionTime() const { return mSubscriptionTime; }
    void SetSubscriptionTime(DateTime end) { mSubscriptionTime = end; }
    bool Subscribed() const { return mIsSubscribed; }
    void SetSubscribed(bool subscribed) { mIsSubscribed = subscribed; }
    bool HasSubRewards() const { return mHasSubRewards; }
    void SetHasSubRewards(bool waiting) { mHasSubRewards = waiting; }
    /// Reward type id to amount.
    std::map<int, int>& SubRewards() { return mSubRewards; }

    // Daily counters, timers and trunks

    void CheckDailyReset();
    std::uint8_t DailyPowerups() const { return mDailyPowerups; }
    void SetDailyPowerups(int count) { mDailyPowerups = static_cast<std::uint8_t>(count); }
    std::uint8_t DailyTickets() const { return mDailyTickets; }
    void SetDailyTickets(int count) { mDailyTickets = static_cast<std::uint8_t>(count); }
    int DailyAds() const { return mDailyAds; }
    int DailyManualAds() const { return mDailyManualAds; }
    void SetDailyManualAds(int count) { mDailyManualAds = count; }
    int AvailableDailyFairyAds();
    int AvailableDailyPremiumFairyAds() const;
    void ConsumeFairyAd(bool premium);
    void VerifiedAd();
    void SetFreePullTimer(int id, int minutes);
    DateTime GetFreePullTimer(int id) const;
    bool CanFreePull() const;
    DateTime PrestigeLock() const { return mPrestigeLock; }
    void SetPrestigeLock(DateTime until);
    void IncrementEvent(int id, int amount);
    TrunkData GetUserTrunkData(int id) { return mEventTrunks[id]; }

    // Achievements

    void IncrementAchievement(int id, int quantity, float autoCloseTime = 4.0f, bool showHandPointer = false);
    /// Moves on to the next degree once the degree of this quantity has been claimed.
    void UpdateAchievementInfo(int id, int quantity);
    bool HasAchievement(int id) const { return mAchievements.contains(id); }
    int GetAchievementQuantity(int id) const;
    int GetLastAchievementQuantity(int id) const;
    static std::optional<SQL::AchievementDegrees> GetNextAchievementDegree(int achievementID, int lastQuantity);
    static std::optional<SQL::AchievementDegrees> GetCurrentAchievementDegree(int achievementID, int currentQuantity);
    static int GetCurrentAchievementTier(int achievementID, int currentQuantity);
    bool HasAchievements() const { return mFinishedAchievements > 0; }
    /// Changes the number of achievements waiting to be claimed, never below 0, and returns it.
    int FinishedAchievements(int modification);

    // Purchases awaiting validation

    void OpenTransaction(const std::string& productID, const std::vector<std::uint64_t>& giftIDs,
                         std::shared_ptr<Quorvane::Sales::ISalesEvent> salesEvent, int rulesetId, int itemTypeId,
                         int itemId);
    bool UpdateTransaction(const std::string& productID, const std::string& store, const std::string& transactionID,
                           const std::string& payload);
    std::optional<GameSave::PendingTransaction> CloseTransactionByID(const std::string& id);
    bool CloseTransactionByProduct(const std::string& productID);
    void ClientFrameUpdate();
    void OnValidateTransaction(const WebRequest& request);

    // Club membership

    const std::optional<std::string>& GuildID() const { return mGuildID; }
    void SetGuildID(std::optional<std::string> id);
    /// The filtered name; none outside a club.
    const std::optional<std::string>& GuildName() const { return mFilteredGuildName; }
    void SetGuildName(std::optional<std::string> name);
    int GuildRank() const { return mGuildRank; }
    void SetGuildRank(int rank) { mGuildRank = rank; }
    int GuildLanguageID() const { return mGuildLanguageID; }
    void SetGuildLanguageID(int id) { mGuildLanguageID = id; }
    int GuildJoinMode() const { return mGuildJoinMode; }
    void SetGuildJoinMode(int mode) { mGuildJoinMode = mode; }
    const std::optional<std::string>& GuildMessageOfTheDay() const { return mGuildMessageOfTheDay; }
    void SetGuildMessageOfTheDay(std::optional<std::string> text) { mGuildMessageOfTheDay = std::move(text); }
    int GuildPlaytimeIndex() const { return mGuildPlaytimeIndex; }
    void SetGuildPlaytimeIndex(int utcHour) { mGuildPlaytimeIndex = utcHour; }
    DateTime GuildPlaytime() const { return mGuildPlaytime; }
    void SetGuildPlaytime(DateTime next);
    std::int64_t GuildSeasonTimer() const { return mGuildSeasonTime; }
    void SetGuildSeasonTimer(std::int64_t unixSeconds);
    std::int64_t GuildJoinCooldownTimer() const { return mGuildJoinCooldown; }
    void SetGuildJoinCooldownTimer(std::int64_t unixSeconds) { mGuildJoinCooldown = unixSeconds; }
    int GuildVipPoints() const { return mGuildVipPoints; }
    void SetGuildVipPoints(int points);
    int GuildVIPRank() const { return mGuildVipRank; }
    int GuildVipPointsSinceLast() const { return mGuildVipPointsSinceLast; }
    /// The width of the current club VIP level; -1 at the top.
    int GuildVipPointsForNext() const;
    void LeftGuild();

    // Club members

    MemberMap GuildMembers() const { return mGuildMembers; }
    MemberMap FormerGuildMembers() const { return mFormerMembers; }
    MemberMap& GuildMemberList() { return mGuildMembers; }
    /// Online members first, then by rank, points, last check-in and name, all descending.
    std::vector<std::pair<std::uint64_t, GuildMember>> GuildMembersSorted() const;
    /// A current or former member, or null. Good until the members next change.
    const GuildMember* GetGuildMember(std::uint64_t id) const;
    std::string GuildMemberUsername(std::uint64_t id) const;
    bool HasMemberList() const { return mHasMemberList; }
    void SetHasMemberList(bool has) { mHasMemberList = has; }
    void PullMemberList();
    void AddGuildMember(std::uint64_t accountID, std::uint64_t iconID, std::uint8_t rank, const std::string& username,
                        std::uint32_t accountVip, std::uint32_t guildVip, std::int64_t lastLogin);
    void RemoveGuildMember(std::uint64_t id);
    void ChangeGuildMemberRank(std::uint64_t id, std::uint8_t rank);
    void GuildMemberOnline(std::uint64_t id, bool isOnline);
    void UpdateGuildMemberPoints(const std::map<std::uint32_t, int>& updates);
    void ClearGuildMembersOnline();
    void ClearMemberList();

    // Club invitations, applications and chat

    const JsonPtr& GuildInvitesData() const { return mGuildInvitesData; }
    void SetGuildInvitesData(const Json& invites);
    bool NeedGuildInvites() const { return mNeedsToPullInvites; }
    void SetNeedGuildInvites(bool need) { mNeedsToPullInvites = need; }
    Applications& GuildApplicationsData() { return mGuildApplicationsData; }
    void SetGuildApplicationsData(Applications applications);
    bool NeedGuildApplications() const { return mNeedsToPullApplications; }
    void SetNeedGuildApplications(bool need) { mNeedsToPullApplications = need; }
    /// The newest chat message that the player has seen.
    const std::optional<GuildMessage>& LastMessage() const { return mLastGuildMsg; }
    void SetLastMessage(std::optional<GuildMessage> message) { mLastGuildMsg = std::move(message); }

    // Club ladder

    int GuildTier() const { return mGuildTier; }
    int GuildLadderPoints() const { return mGuildLadderPoints; }
    void SetGuildLadderPoints(int points) { mGuildLadderPoints = points; }
    DateTime LadderTimer() const { return mLadderPullTimer; }
    void SetLadderTimer(DateTime pulled) { mLadderPullTimer = pulled; }
    const std::vector<GuildLadder>& LadderList() const { return mLadderList; }
    const std::optional<GuildLadder>& PlayerLadder() const { return mLadderForPlayer; }
    void SetLadderData(const Json& rows);
    void ClearLadderData();
    bool HasLadderReward() const { return mHasLadderReward; }
    void SetLadderRewardData(const Json& data);
    /// Grants the pending season reward and shows its popup.
    void ParseLadderRewardData();
    /// The club's final rank in the pending season reward, or -1.
    int GetLadderRank() const;

    // Club auctions

    /// The points that can be spent, which leaves out those withheld until the owner has seen an auction's end.
    int AuctionPoints() const;
    void ModifyAuctionPoints(int amount);
    void AuctionReleasePoints();
    DateTime AuctionCooldown() const;
    void SetAuctionCooldown(DateTime until);
    void SetAuctionCooldown(double hours);
    OrderedMap<std::string, AuctionPtr>& ActiveAuctions();
    bool HasActiveAuction(const std::string& id) const;
    AuctionPtr GetActiveAuction(const std::string& id) const;
    AuctionPtr GetOwnedAuction() const;
    void AddActiveAuction(const AuctionPtr& auction, int bid, const BidStones& bidStones, bool myBid);
    void RemoveActiveAuction(const std::string& auctionId);
    /// Applies the server's acceptance of the player's new auction; its record comes with the creation event.
    void AuctionCreated(const Json& reward, int heroId, int quantity);
    /// Applies the server's acceptance of the player's bid.
    void AuctionBidPlaced(const AuctionPtr& auction, int stones, const BidStones& bidStones);
    void AddAuction(const std::string& auctionId, std::uint64_t userId, int heroId, int quantity, int bidQuantity,
                    std::int64_t expiration);
    void UpdateAuction(const std::string& auctionId, int quantity);
    /// `msgQuantity` is the final bid, or -1 when the event carries none.
    void AuctionEnded(const std::string& auctionId, std::uint64_t winnerId, int msgQuantity);
    /// The club's running auctions: active ones first, then new ones, then those that end soonest.
    const std::vector<AuctionPtr>& AuctionList();
    bool HasAuctions() const;
    void SetHasAuctions(bool requested);
    void GetAuctions();
    bool HasActionableAuctions() const;
    void IncrementAcionableAuctions(int i);
    void ClearAcionableAuctions();
    void ClearAuctions();

    // The game server of the running match; port 0 means that there is none.
    std::string mHost4;
    std::string mHost6;
    std::uint16_t mPort = 0;
    std::vector<std::uint8_t> mKey;
    DateTime mMatchTime;

    int mDailyFairyGems = 0;
    std::map<int, int> mRemoteCurrencyNetAmounts;
    std::map<int, int> mRemoteCurrencyTotalAmounts;
    std::vector<GameSave::PendingTransaction> mPendingTransactions;
    bool mStoreOpened = true;
    bool mStoreFirstRun = false;
    bool mCompletedBCPT = false;
    /// A relog keeps this record, so the login data that follows is not applied to it.
    bool postLogin = false;

private:
    void _ReadAccount(const Json& data, bool reconnecting);
    void _ReadIcon(const Json& data);
    void _ReadGuild(const Json& data);
    void _ReadSubscription(const Json& data);
    void _ReadTimers(const Json& data);
    void _ReadGifts(const Json& data);
    void SetClientData(const Json& data, bool reconnecting);
    GameSave::Status _Status() const;
    void _RestoreStatus(const GameSave::Status& status, bool restoreBattle);
    void _ReadRemoteCurrencies(const Json& currencies);
    void _ReadCounters(const Json& data);
    void _ReadAchievements(const Json& achievements);
    void _ReadPowerups(const Json& powerups);
    void _RestoreAuctions(const GameSave::Status& status);
    void _SettleAuctions(const Json& data, int savedPoints);

    struct Grant;
    void _GrantCurrencies(const Json& amounts, const Grant& grant);
    void _GrantGold(double gold, const Grant& grant);
    void _GrantGems(int gems, const Grant& grant);
    void _GrantTickets(int tickets, const Grant& grant);
    void _GrantPowerup(int id, int quantity, const Grant& grant);
    void _GrantAuctionPoints(int points, const Grant& grant);

    void _ApplyPurchase(const GameSave::PendingTransaction& transaction, const Json& rewards);
    void _SpecialRewards(const std::string& productID);

    void _OnGuildListWeb(const WebRequest& request);
    void _PopulateGuildMemberList(const Json& data);
    void _OnAuctionListWeb(const WebRequest& request);
    void _PopulateAuctionList(const Json& listData);
    void _AdoptOwnAuction(const AuctionPtr& listed);
    /// Negative to take them. False when the roster lacks the hero.
    bool _AddSoulstones(int heroId, int count);
    void _WinAuction(Auction& auction, int finalBid);
    void _CloseOwnAuction(Auction& auction, int finalBid);

    Ref<Player> mPlayer;

    double mGold = 0;
    int mGems = 0;
    int mTickets = 0;
    int mTicketCap = 0;
    OrderedMap<int, int> mPowerups;
    OrderedMap<std::string, int> mLocalCurrencyAmounts;

    int mAcctPoints = 0;
    int mAcctVIP = 0;
    int mAccountVipPointsToNextLevel = 0;
    std::uint64_t mIconId = 0;
    std::uint32_t mLoginCount = 0;
    int mLoginStreak = 0;
    bool mHasLoginRewards = false;
    int mSixthHeroId = 0;

    int mStartingRound = 0;
    int mHighestRound = 0;
    int mHighestPrestigeRound = 0;
    int mPrestigeCount = 0;
    double mPassiveGold = 0;
    int mPassiveRounds = 0;
    std::map<std::uint32_t, std::uint32_t> mProgressions;

    std::vector<std::uint64_t> mGiftIds;
    std::vector<Gift> mGifts;
    std::vector<std::string> mGiftsReceived;
    DateTime mSubscriptionTime;
    bool mIsSubscribed = false;
    bool mHasSubRewards = false;
    std::map<int, int> mSubRewards;

    DateTime mLastDailyUpdate;
    float mDailyResetTime = 0;
    std::uint8_t mDailyPowerups = 0;
    std::uint8_t mDailyTickets = 0;
    int mDailyFairyAds = 0;
    int mDailyPremiumFairyAds = 0;
    int mDailyManualAds = 0;
    int mDailyAds = 0;
    DateTime mPrestigeLock;
    std::map<int, DateTime> mFreePullTimers;
    std::map<int, TrunkData> mEventTrunks;
    std::map<int, AchievementInfo> mAchievements;
    int mFinishedAchievements = 0;

    std::optional<std::string> mUnfilteredGuildName;
    std::optional<std::string> mFilteredGuildName;
    std::optional<std::string> mGuildID;
    std::optional<std::string> mGuildMessageOfTheDay;
    int mGuildLanguageID = 1;
    int mGuildRank = 0;
    int mGuildJoinMode = 0;
    int mGuildVipRank = 0;
    int mGuildVipPoints = 0;
    int mGuildVipPointsSinceLast = 0;
    std::int64_t mGuildSeasonTime = 0;
    std::int64_t mGuildJoinCooldown = 0;
    DateTime mGuildPlaytime;
    int mGuildPlaytimeIndex = 0;
    MemberMap mGuildMembers;
    MemberMap mFormerMembers;
    bool mHasMemberList = false;
    std::optional<GuildMessage> mLastGuildMsg;
    JsonPtr mGuildInvitesData;
    bool mNeedsToPullInvites = true;
    Applications mGuildApplicationsData;
    bool mNeedsToPullApplications = true;

    int mGuildTier = 0;
    int mGuildLadderPoints = 0;
    std::vector<GuildLadder> mLadderList;
    std::optional<GuildLadder> mLadderForPlayer;
    DateTime mLadderPullTimer;
    JsonPtr mLadderData;
    bool mHasLadderReward = false;
};
