#pragma once

#include <cstdint>
#include <string>

/// Club news from the message server that waits for its turn on the main thread.
struct EventMessage {
    enum class kMsgType { Join, Leave, Rank, AuctionCreate, AuctionUpdate, AuctionEnd };

    kMsgType mType = kMsgType::Join;
    /// The member concerned, or the owner of a new auction.
    std::uint64_t mAccountID = 0;
};

/// A member joined, left or changed rank.
struct GuildEventMessage : EventMessage {
    GuildEventMessage(kMsgType type, std::uint64_t accountId) : EventMessage{type, accountId} {}

    std::uint64_t mIconID = 0;
    std::uint8_t mRank = 0;
    std::string mUsername;
    std::uint32_t mAccountVip = 0;
    std::uint32_t mGuildVip = 0;
    std::int64_t mLastCheckin = 0;
};

/// An auction opened, got a bid or closed.
struct AuctionEventMessage : EventMessage {
    explicit AuctionEventMessage(kMsgType type) : EventMessage{type} {}

    int mHeroId = 0;
    /// The soulstones on offer, the highest bid, or the final bid (-1 when unknown).
    int mQuantity = 0;
    std::string mAuctionId;
    std::int64_t mExpiration = 0;
    std::uint32_t mWinnerId = 0;
};
