#pragma once

#include "app/Prelude.h"

#include "clubs/Auction.h"
#include "profile/RewardSource.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quorvane::Auctions {

/// The auction state and the account's feature flags, which outlive any one account record. `UserData` has the rules.
struct AuctionsManager {
    static inline Lazy<AuctionsManager> self;

    static constexpr int kPointsPerBid = 5;
    static constexpr int kPointsAuctionWin = 5;

    int mAuctionsRequiringAction = 0;
    /// The player's own auction and those bid on, until dismissed. A listed one is the list's own record.
    OrderedMap<std::string, std::shared_ptr<Auction>> mActiveAuctions;
    /// The list as the last run left it, which tells what is new.
    std::vector<Auction> mOldAuctionList;
    std::vector<std::shared_ptr<Auction>> mAuctionList;
    std::set<AccountFeature> mFeatures;
    bool mHasAuctionList = false;
    DateTime mAuctionCooldown;
    std::string mOwnedAuctionId;
    int mAuctionPoints = 0; ///< Withheld ones included.
    int mAuctionPointsWithheld = 0;
};

} // namespace Quorvane::Auctions
