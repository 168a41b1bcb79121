#pragma once

#include "app/Operation.h"
#include "profile/RewardSource.h"
#include "ui/PopupOperations.h"

/// Gives the local player gold or gems that the server has granted, or takes them away.
class ResourceOperation final : public Operation {
public:
    /// Tickets need no operation: the message client changes them directly.
    enum class kResource { Gold, Gems, Tickets };

    ResourceOperation(double quantity, kResource resource, RewardSource source)
        : mQuantity(quantity), mResource(resource), mRewardSource(source)
    {
    }

    void Execute() override { Grant(); }
    void Update(float /*deltaTime*/) override { Grant(); }

private:
    void Grant();

    double mQuantity;
    kResource mResource;
    RewardSource mRewardSource;
};

/// Changes the player's own club rank, and announces it as a promotion or a demotion.
class GuildRankOp final : public ToastOperation {
public:
    explicit GuildRankOp(std::uint8_t rank) : mRank(rank) {}

    void Execute() override;
    std::string Text() const override;

private:
    std::uint8_t mRank;
    int mOldRank = 0;
};
