#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The soulstones of one hero that the player has offered in a bid.
struct Bid {
    int mHeroId = 0;
    int mQuantity = 0;
};

/// A club member's auction of one hero's soulstones, as far as the local player knows it.
struct Auction {
    std::string mAuctionId;
    std::uint64_t mUserId = 0; ///< The owner.
    int mHeroId = 0;
    int mQuantity = 0;
    int mBidQuantity = 0;         ///< The highest bid, in soulstones.
    std::int64_t mExpiration = 0; ///< Unix seconds.
    int mLastBid = 0;             ///< The local player's own last bid.
    bool mIsWinner = false;
    bool mIsNew = false;
    bool mIsFinished = false;
    bool mHasCalculatedBid = false; ///< The owner's points have been worked out.
    std::vector<Bid> mBids{};

    void AddBid(int heroId, int quantity) { mBids.push_back({heroId, quantity}); }
    void ClearBids() { mBids.clear(); }
};
