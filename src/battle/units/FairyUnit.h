#pragma once

#include "app/Prelude.h"
#include "battle/units/Unit.h"

/// The blimp that drifts across the field now and then and gives a reward when it is touched.
class FairyUnit : public Unit {
public:
    enum class kState {
        Move,
        MoveUp,
        Dead,
    };

    static constexpr float kPosZ = -6;
    static constexpr float kMoveUpTime = 2;

    /// The touch point on the blimp's plane.
    using OnTouched = Event<Vec3>;
    using OnDied = Event<>;
    using OnSpawned = Event<FairyUnit*>;

    static inline OnSpawned Spawned;

    /// Null while the tutorial keeps fairies away. The blimp carries no gold of its own.
    static FairyUnit* Spawn(kType type, double gold);
    static FairyUnit* TutorialSpawn(kType type, double gold);

    explicit FairyUnit(kType type);

    void Die() override;
    void FixedUpdate() override;
    void CheckTouch(Vec3 screenPos);

    void Loop(bool loop) { mIsLooping = loop; }
    void Freeze() { SetFrozen(true); }
    void UnFreeze() { SetFrozen(false); }
    void ActivateUIBlocker() { ShowUIBlocker(true); }
    void DeactivateUIBlocker() { ShowUIBlocker(false); }
    void ActivateHand() { ShowHand(true); }
    void DeactivateHand() { ShowHand(false); }

    OnTouched Touched;
    OnDied Died;

private:
    void SetState(kState state);
    void Drift();
    void SetFrozen(bool frozen);
    void ShowUIBlocker(bool show);
    void ShowHand(bool show);

    kState mState = kState::Move;
    float mStateTime = 0;
    Ref<Node> mBodyT;
    Vec3 mTargetPos{0, 0, kPosZ};
    bool mIsLooping = false;
    bool mIsFrozen = false;
    Ref<Node> mUIBlocker;
};
