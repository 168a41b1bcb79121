#pragma once

#include "app/Prelude.h"
#include "clubs/Auction.h"
#include "online/GuildMessage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Sales {
class ISalesEvent;
}

/// Keeps, for each user, the client state that must outlive a restart without waiting for the server.
class GameSave {
public:
    /// A purchase that the game server has not validated yet.
    struct PendingTransaction {
        std::string mStore;
        std::string mId; ///< Empty until the receipt arrives.
        std::string mReceipt;
        std::string mProductID;
        std::string mCurrencyCode;
        engine::Decimal mLocalPrice; ///< Not stored.
        float mLastTransmission = 0; ///< Real time of the last sending; -1 means send at once.
        std::vector<std::uint64_t> mGiftIDs;
        std::shared_ptr<Quorvane::Sales::ISalesEvent> mSalesEvent; ///< Not stored.
        int mRulesetId = 0;
        int mItemTypeId = 0;
        int mItemId = 0;
    };

    struct Status {
        struct CurrencyAmount {
            std::string mName;
            int mAmount = 0;
        };

        double mGold = 0;
        bool mIsReady = false;
        std::optional<GuildMessage> mLastMessage;
        std::string mHost4;
        std::string mHost6;
        std::uint16_t mPort = 0;
        std::vector<std::uint8_t> mKey;
        std::int64_t mMatchTime = 0; ///< See StoreTime.
        std::vector<PendingTransaction> mTransactions;
        std::string mLocale = "en-US";
        std::optional<std::vector<std::string>> mGiftsReceivedIds;
        std::vector<Auction> mAllAuctions;
        std::vector<Auction> mActiveAuctions;
        int mAuctionPoints = 0;
        int mAuctionPointsWithheld = 0;
        std::vector<std::uint64_t> mGuildGiftIds;
        int mDailyFairyGems = 0;
        int mDailyFairyAds = 0;
        int mDailyPremiumFairyAds = 0;
        int mDailyAds = 0;
        std::uint8_t mDailyPowerups = 0;
        std::uint8_t mDailyTickets = 0;
        std::int64_t mLastDailyUpdate = 0; ///< See StoreTime.
        bool mStoreOpened = true;
        bool mStoreFirstRun = false;
        int mSixthHeroId = 0;
        std::vector<CurrencyAmount> mCurrencyAmounts;
        bool mCompletedBCPT = false;
    };

    /// Whether the current user has a record.
    static bool Exists();
    /// The current user's record; the defaults when there is none.
    static Status Load();
    /// Replaces the current user's record, and flushes the preferences.
    static void Save(const Status& status);
    /// Saves as Save does, but writes on a thread of its own; the number tells Preferences::IsSaved of the write.
    static std::uint64_t SaveInBackground(const Status& status);
    static void Delete(const std::string& key);
    /// Removes every preference, the records of all users among them.
    static void Delete();

    /// The stored form of a UTC time: its ticks, with the kind in the top two bits. The empty time is 0.
    static std::int64_t StoreTime(DateTime utc);
    static DateTime RestoreTime(std::int64_t stored);

private:
    /// Puts the record among the preferences, unsaved.
    static void Keep(const Status& status);
};
