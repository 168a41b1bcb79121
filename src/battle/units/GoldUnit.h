#pragma once

#include "app/Prelude.h"
#include "battle/units/Unit.h"

/// A coin, gem or chest. It arcs onto the field, waits for a touch, flies to its counter, and is credited only then.
class GoldUnit : public Unit {
public:
    enum class kCoinType {
        Gem,
        Gold,
        Chest,
    };

    enum class kState {
        Move,
        Wait,
        MoveUp,
        Dead,
    };

    static constexpr float kMoveTime = 1;
    static constexpr float kMoveUpTime = 0.3f;
    static constexpr float kWaitTime = 9;
    static constexpr float kGoldGravity = -200;

    static GoldUnit* Spawn(Vec3 startPos, Vec3 targetPos, kCoinType coinType, double amount);
    /// Credits every pickup on the field at once.
    static void FinishAll();

    GoldUnit(Vec3 startPos, Vec3 targetPos, kCoinType coinType, double amount);

    void FixedUpdate() override;
    void CheckTouch(Vec3 screenPos);
    /// Credits the pickup, once, and marks it dead.
    void Finish();
    /// Collecting a pickup at a point credits it as its arrival at the counter does.
    void _Pickup(Vec3 /*position*/) { Finish(); }
    kState GetState() const { return mState; }

private:
    void SetState(kState state);

    kCoinType mCoinType;
    double mAmount;
    Vec3 mTargetPos;
    float mMoveTime;
    kState mState = kState::Move;
    float mStateTime = 0;
    Ref<Node> mSpriteT;
    bool mIsCredited = false;
};
