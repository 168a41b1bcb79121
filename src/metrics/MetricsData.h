/*
 * Collects what happens in the game between two sends and offers it to the code that builds the
 * events. Counting goes through the methods where a rule applies, and directly into the public
 * fields where a plain sum is enough. The derived item fields are filled by the Calculate and
 * Setup calls, which must run after the last count and before the fields are read. Averages and
 * lookups are worked out on each call, and the static readers use no state of the record.
 */
#pragma once

#include "app/Prelude.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Only pointers to these types are declared below, so callers need the full headers only when they
// use what is returned.
class Player;
class Roster;
class UserData;

/// The analytics counters of one send window. Each send replaces the record, so fetch it anew for every count.
///
/// The names are those of the analytics: Coins are gems, Xp is gold, a Supercharge is a prestige, a Whale is the fairy,
/// Cases are chests, and shards and stones are soulstones.
class MetricsData {
public:
    using Tally = OrderedMap<int, int>;

    /// One stay in a lobby.
    struct LobbyTime {
        // While a stay is open only this is set; the end and the duration are filled in when it
        // moves to the past stays.
        DateTime mLobbyStartTime;
        DateTime mLobbyEndTime;
        double mDuration = 0; ///< Milliseconds.
    };

    // Counting

    void SetDidPlayerLoginAfterFirstSupercharge();
    void MultiplayerRewardChosen(int index) { ++mMultiplayerRewardChosen[index]; }
    void MultiplayerItemReward(int id, int count);
    // Offered and received ads have separate tallies under the same powerup type id, so the two
    // can be compared id by id.
    void IncrementWhaleAdsOffered(int powerupTypeId) { ++mWhaleAdsOffered[powerupTypeId]; }
    void IncrementWhaleAdsReceived(int powerupTypeId) { ++mWhaleAdsReceived[powerupTypeId]; }
    void IncrementItemTierConstructionCount(int rarity) { ++mContructedItemCountsByRarity[rarity]; }
    // Counts one source of powerups only. The overall mTotalPowerupsUsed is a separate field that
    // this does not raise.
    void IncrementInventoryPowerupUse(int id) { ++mPowerupsUsedFromInventory[id]; }
    void IncrementBossAdPowerupUse(int id) { ++mPowerupsUsedFromBossAd[id]; }
    // Splits the graded chests by grade and leaves the total mCasesPurchased alone.
    void CasesPurchased(int id, int count);
    /// Every purchase is reported here; no event carries them one by one, so nothing is kept.
    void RealTimePurchase(const std::string& /*id*/, int /*count*/, bool /*isRealMoneyPurchase*/) {}
    void ExceptionOccured(const std::string& logString);
    // True opens a stay and false closes it.
    void PlayerLobbyEvent(bool isStart);
    // The flag has the opposite sense to that of PlayerLobbyEvent: true is the end of a match and
    // false its start.
    void MetricsMultiplayerMatchEvent(bool isMultiplayerEnd);
    void MultiplayerStarted(int realPlayerCount);
    void NewPlayerKicked(std::int64_t lastVerified, int ladderPoints);
    void CreatedAuction(int heroID, int stoneCount);
    void BidOnLocalPlayerAuction(int stoneCount);
    // Decides between a new auction and a rebid by the ids already stored, so call it once for
    // each bid.
    void BidOnOtherPlayerAuction(const std::string& id);
    bool DidBidOnAuctionThisSession(const std::string& id) const;
    // Times add up under the name: visits of 2, 3 and 5 leave one entry of 10.
    void UpdatePanelTime(const std::string& panelName, double addedTime) { mPanelTimes[panelName] += addedTime; }
    void UpdatePopupTime(const std::string& popupName, double addedTime) { mPopupTimes[popupName] += addedTime; }
    // Sets a mark instead of counting, so a state completed twice still reads 1.
    void TutorialStateCompleted(const std::string& stateName) { mTutorialStatesCompleted[stateName] = 1; }

    // Worked out just before a send

    /// Sums the fragments held by rarity.
    void CalculateItemCounts();
    // Rewards added later do not update the result until this is called again.
    void SetupMostReceivedItem();
    void SetupLeastReceivedItem();

    // Readers of the record. Times are in milliseconds.

    const Tally& ConstructedItemCountsByRarity() const { return mContructedItemCountsByRarity; }
    const Tally& ItemFragmentCountsByRarity() const { return mItemFragmentCountsByRarity; }
    const Tally& PowerupsUsedFromInventory() const { return mPowerupsUsedFromInventory; }
    const Tally& PowerupsUsedFromBossAdd() const { return mPowerupsUsedFromBossAd; }
    // Gives the index of the reward, not how often it was chosen. It is 0 when nothing was chosen.
    int MultiplayerRewardChosenMostOften() const;
    double GetAverageLobbyTime() const;
    // Gives -1 until a match has ended; one still running is left out.
    double GetAverageMultiplayerMatchTime() const;
    // The average of the values passed to NewPlayerKicked, in their own unit, or -1 when nobody
    // was kicked.
    std::int64_t GetAverageKickedPlayerLastCheckin() const;
    std::int64_t GetAverageKickedPlayerPoints() const;
    // Counts different auctions, since a rebid does not store the id again.
    int GetNumberOfAuctionsBidOn() const { return static_cast<int>(mAuctionsBidOn.size()); }
    int GetPowerupUseFromInventory(int id) const;
    int GetPowerupUseFromBossAdds(int id) const;
    /// -1 until the first fairy ad of the window.
    int GetWhaleAdsOffered(int id) const;
    // Has its own -1, which lasts until the first ad is received, even if ads have already been
    // offered.
    int GetWhaleAdsRecieved(int id) const;

    // Readers of the live game. Most answer -1 while what they read does not exist.

    static UserData* GetUserData();
    static Player* GetLocalPlayer();
    static Roster* GetLocalPlayerRoster();
    static std::uint32_t GetUserID();
    static std::string GetDeviceID();
    static DateTime GetSessionEndTime();
    static double AccountAgeInMilliseconds();
    static double GetTimeUntilPrestige();
    static double GetTeamPower();
    static std::string GetClubID();
    static int IsPlayerCOPPA();
    static int GetEndingRoundNumber();
    static int IsSuperchargeAvailable();
    static int GetCurrentGemCount();
    static int GetAccountVIP();
    static int GetAllTimeMaxRound();
    static int GetTotalSupercharges();
    static int GetRemainingTickets();
    static int GetTicketCap();
    static int GetCurrentPowerupQuantity(int id);
    static int IsPlayerSubscriber();
    static int GetClaimableAchievementCount();
    static int GetClaimableQuestCount();
    static int IsPlayerInClub();
    static int GetPlayerClubRank();
    static int GetClubTournamentTier();
    static int GetClubVIP();
    static int GetCurrentTournamentRank();
    static int GetCurrentBossID();
    static int GetUnlockedHeroesCount();
    static int GetNumberOfHeroesInGearset(int gearsetTier);
    static int GetTeamHeroID(int index);
    static int GetHeroStarStatus(int id);
    static int GetHeroFragments(int id);

    // The preferences, as stored.

    static int IsFreeCaseNotifEnabled();
    static int IsSeasonEndNotifEnabled();
    static int IsClubPlaytimeNotifEnabled();
    static int IsPrestigeNotifEnabled();
    static int IsAuctionNotifEnabled();
    static int IsMusicEnabled();
    static int IsSfxEnabled();
    static int IsTeamTextFxEnabled();
    static int IsEnemyTextFxEnabled();
    static int IsTapTextFxEnabled();

    // Login
    int mStartingCoins = 0;
    int mStartingClubVIP = 0;
    int mStartingAccountVIP = 0;
    int mStartingRound = 0;
    int mDidLoginAfterFirstSupercharge = 0;
    float mPassiveProgressionTime = 0;

    // Battle and prestige
    int mTapCount = 0;
    int mAbilitiesUsed = 0;
    int mLeaveBossButTaps = 0;
    int mLossesToBoss = 0;
    int mBossesDefeated = 0;
    int mGruntsDefeated = 0;
    int mSupercharges = 0;
    int mHighestSuperchargeRound = 0;
    int mLoginsUntilFirstSupercharge = 0;

    // Gold and gems
    double mXpEarned = 0;
    double mXpSpent = 0;
    int mCoinsSpent = 0; ///< A sum of negative amounts.
    int mFreeCoins = 0;
    int mCoinsPurchased = 0;

    // Heroes, items, quests and achievements
    int mHeroesUnlockedThisSession = 0;
    int mTotalHeroStarUps = 0;
    int mHeroFragmentsEarned = 0;
    int mItemsEquipped = 0;
    int GearsetsCompleted = 0;
    int mItemFragmentsEarned = 0;
    int mQuestsClaimed = 0;
    int mAchievementsClaimed = 0;
    int mRerolledQuestID = 0;
    // Keyed by rarity and raised by one for each item built.
    Tally mContructedItemCountsByRarity;
    Tally mItemFragmentCountsByRarity;

    // Powerups, fairies and ads
    int mTotalPowerupsUsed = 0;
    int mSuperMonsterSkipsFromPrestigeAdUsed = 0;
    int mWhalesSpawned = 0;
    int mWhalesTapped = 0;
    int mSuccessfulAdWatches = 0;
    Tally mPowerupsUsedFromInventory;
    Tally mPowerupsUsedFromBossAd;
    // Emptiness has a meaning in both ad tallies, so look ids up without inserting them.
    Tally mWhaleAdsOffered;
    Tally mWhaleAdsReceived;

    // Purchases, chests, tickets and gifts
    int mRealMoneyPurchaseAttempts = 0;
    int mRealMoneyPurchaseSuccess = 0;
    int mCasesPurchased = 0;
    // Raised for ids 11, 14, 17, 20 and 23; the super and luxury grades take the ids one and two
    // higher.
    int mCoolCasesPurchased = 0;
    int mSuperCasesPurchased = 0;
    int mLuxuryCasesPurchased = 0;
    int mClubCasesPurchased = 0;
    int mAuctionCasesOpened = 0;
    int mTicketsPurchased = 0;
    int mMaxTicketPurchasedCost = 0;
    int mNumberOfTicketsUsed = 0;
    int mChangedAGiftCheckbox = 0;
    int mGiftsReceived = 0;

    // Clubs
    int mJoinedAClub = 0;
    int mLeftAClub = 0;
    int mCreatedAClub = 0;
    int mClubHighestOnlinePlayerCount = 0;
    int mClubMessagesSent = 0;
    int mNumberOfPlayersKicked = 0;
    // Has one entry per kick, at the same position as the points below.
    std::vector<std::int64_t> mKickedPlayersLastLoginTimes;
    std::vector<int> mKickedPlayersPoints;

    // Auctions
    int mAuctionsCreated = 0;
    int mAuctionTotalShardsPutUpForAuction = 0;
    // Keeps the first hero of the window; 0 means that no auction has been created.
    int mAuctionFirstHeroAuctioned = 0;
    // Holds the highest bid, not a sum, so lower bids leave it unchanged.
    int mHighestBidOnPlayerAuction = 0;
    // Counts bids, not auctions: three bids on the same auction add 2.
    int mAuctionsRebid = 0;
    int mAuctionsWon = 0;
    int mAuctionsLost = 0;
    int mAuctionsBoughtOut = 0;
    // Each id is stored once, in the order of the first bids.
    std::vector<std::string> mAuctionsBidOn;

    // Matches and lobbies
    int mMultiplayerGamesPlayed = 0;
    int mMultiplayerGamesWon = 0;
    int mMultiplayerGamesLost = 0;
    int mMultiplayerPointsEarned = 0;
    // 0 stands for no match yet, and the first match always replaces it.
    int mMultiplayerMinRealPlayers = 0;
    // This and the next three fields come from mMultiplayerItemRewards through the Setup calls and
    // stay 0 while there are no rewards.
    int mMultiplayerMostReceivedItemID = 0;
    int mMultiplayerMostReceivedItemCount = 0;
    int mMultiplayerLeastReceivedItemID = 0;
    int mMultiplayerLeastReceivedItemCount = 0;
    // Keyed by the index of the chosen reward, while the tally below is keyed by item id.
    Tally mMultiplayerRewardChosen;
    Tally mMultiplayerItemRewards;
    // Set only while a stay is open; an end that finds it empty is ignored.
    std::optional<LobbyTime> mCurrentLobby;
    std::vector<LobbyTime> mPastPlayerLobbyTimes;
    // Guards the start time below, which has a meaning only while this is true.
    bool mInMultiplayerMatch = false;
    DateTime mMultiplayerMatchStartTime;
    // Lengths of finished matches in milliseconds.
    std::vector<double> mMultiplayerMatchTimes;

    // Screens, exceptions and the tutorial
    OrderedMap<std::string, double> mPanelTimes;
    OrderedMap<std::string, double> mPopupTimes;
    int mNumberOfExceptions = 0;
    // The times and texts of exceptions have a meaning only when the count above is not 0.
    DateTime mTimeFirstException;
    DateTime mTimeLatestException;
    std::optional<std::string> mFirstExpectionStr;
    std::optional<std::string> mLatestExpectionStr;
    OrderedMap<std::string, int> mTutorialStatesCompleted;
};
