#pragma once

#include "app/Operation.h"
#include "app/Prelude.h"
#include "battle/units/GoldUnit.h"

/// Throws a batch of equal pickups in front of the local team, as soon as the world has a place for them.
class SpawnGoldOperation : public Operation {
public:
    SpawnGoldOperation(int coins, double coinValue, Vec3 startPos, GoldUnit::kCoinType coinType);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    void Throw();

    int mCoins;
    double mCoinValue;
    Vec3 mStartPos;
    GoldUnit::kCoinType mCoinType;
};
