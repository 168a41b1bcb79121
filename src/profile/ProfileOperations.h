#pragma once

#include "app/Prelude.h"

#include "app/Operation.h"

#include <cstdint>
#include <functional>
#include <string>

class Player;

/// A change to the local player's heroes that waits until no match is running, so that no team changes mid-fight.
class RosterOperation : public Operation {
public:
    void Execute() override;
    void Update(float deltaTime) override;

protected:
    virtual void Apply(Player& player) = 0;

private:
    void _TryApply();
};

/// Grants a hero.
class UnlockHeroOperation : public RosterOperation {
public:
    using OnUnlockHeroOperationCompleted = std::function<void(int heroId)>;

    UnlockHeroOperation(int heroId, OnUnlockHeroOperationCompleted callback, bool isFromAdmin);

private:
    void Apply(Player& player) override;

    int mHeroId;
    bool mIsFromAdmin;
    OnUnlockHeroOperationCompleted mOnUnlockHeroOperationCompleted;
};

/// Takes a hero away; with `lockPlayer`, off the battlefield too.
class LockHeroOperation : public RosterOperation {
public:
    LockHeroOperation(int heroId, bool lockPlayer, bool isFromAdmin);

private:
    void Apply(Player& player) override;

    int mHeroId;
    bool mLockPlayer;
    bool mIsFromAdmin;
};

/// Takes a hero off the battlefield and out of the selected team.
class RemoveHeroOperation : public Operation {
public:
    explicit RemoveHeroOperation(int id);
    void Execute() override;

private:
    int mId;
};

/// Tells the player of a gift from a club member. The server has already granted it.
class GiftOperation : public Operation {
public:
    GiftOperation(std::string id, int typeId, int resourceId, double quantity, std::uint32_t senderId);
    void Execute() override;

private:
    std::string mId;
    int mTypeId;
    int mResourceId;
    double mQuantity;
    std::uint32_t mSenderId;
};
