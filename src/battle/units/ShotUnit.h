/*
 * Holds a shot's row, flight state and interaction progress in one object, which the fixed step
 * and the players' input both change. Both can end a shot through SetState; on Dead,
 * mDamageTargetOnDeath decides whether the target is hit.
 */
#pragma once

#include "app/Prelude.h"
#include "battle/units/InputData.h"
#include "battle/units/TargetData.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitData.h"
#include "battle/units/UnitStates.h"

#include <set>

namespace engine {
class ParticleSystem;
class SpriteRenderer;
} // namespace engine
class GfxSpriteAnim;
class GfxSpriteAnimGroup;
class PatternMovement;

/// A projectile. It may follow a pattern, then flies at its target and uses its ability there, unless a player breaks
/// it.
class ShotUnit : public Unit {
public:
    using kState = ShotState;

    static constexpr float kSpriteRotX = 10;

    // Raised by Spawn once the unit manager holds the shot.
    static inline Event<ShotUnit*> ShotUnitSpawned;
    // Raised for each counted tap, before the check for whether it breaks the shot.
    static inline Event<ShotUnit*> ShotUnitTap;
    /// Raised when interaction breaks a shot.
    static inline Event<ShotUnit*> ShotUnitDied;
    // Raised inside the constructor, thus before ShotUnitSpawned.
    static inline Event<Node*> HoldProgressBarSpawned;

    /// Null while the tutorial holds back hold shots.
    static ShotUnit* Spawn(const ShotRow& shot, Vec3 pos, kType type);

    ShotUnit(const ShotRow& data, Vec3 pos, kType type);
    ~ShotUnit() override;

    // Flight (ShotUnit.cpp).
    void FixedUpdate() override;
    void ServerFrameUpdate() override;
    void ClientFrameUpdate() override;
    void SetTarget(const TargetData& target);
    void SetAnimGroup(const Ref<GfxSpriteAnimGroup>& group);
    void PlayAnim(const std::string& name);
    // Lasts until the next Steer, which turns the velocity back to the target.
    void SetDir(float dir);
    // An endless shot ignores this in Move, because mEndless is fixed at construction.
    void SetLifeTime(float time) { mLifeTime = time; }
    void SetInvisible(bool invisible);
    void SetDamageOnDeath() { mDamageTargetOnDeath = true; }
    int GetTargetTeam() const { return mTargetData.mTargetTeam; }
    kState GetState() const { return mState; }
    void SetState(kState state);
    const ShotRow& Data() const { return mData; }

    // Interaction (ShotInteraction.cpp).
    void CheckTouch(const InputData& inputData);
    void CheckEndInteraction(const InputData& inputData);
    void Interacted(float interactLength, bool thisPlayer);
    void SetInteractDie();
    void ActivateUIBlocker();
    void DeactivateUIBlocker();

private:
    /// What a counted tap or touch costs in fixed-step time.
    static constexpr float kTapPace = 0.05f;

    void _ServerFixedUpdate();
    void _ClientFixedUpdate();
    void ServerMove();
    bool IsHitJudgedByClient();
    void TrackTarget();
    bool HasArrived() const;
    void Steer(Vec3 toTarget, bool turnDrill);
    bool IsPatternFinished() const;
    void UpdateTriggerTimer();
    void _RunScript(const std::string& scriptText);
    void HitTarget();
    void ShowDeathParticle();

    void CreateIndicator();
    void CheckSwipe(const InputData& inputData, Vec3 center, Vec3 touch);
    void ShowHoldProgress();
    void ShowTapRing(int number);
    void ShowBurst();

    ShotRow mData;
    kState mState = kState::Move;
    // Since the last change of state, not since the spawn.
    float mStateTime = 0;
    float mLifeTime;
    // True for a row life time of 0; such a shot does not expire in Move.
    bool mEndless;
    float mTriggerTimer;
    Ref<Node> mSpriteT;
    Ref<engine::SpriteRenderer> mRenderer;
    std::unique_ptr<GfxSpriteAnim> mAnim;
    Ref<engine::ParticleSystem> mPtl;
    Ref<PatternMovement> mPattern;
    TargetData mTargetData;
    // The target's last known position, kept when it dies.
    Vec3 mTargetPos{};
    float mSpriteRot = 0;
    Vec3 mSpriteSize{};
    float mSpriteSizeMag = 0;
    float mBeganDying = -1;
    bool mIsInvisible = false;
    // Set on arrival, cleared when the shot expires or is broken.
    bool mDamageTargetOnDeath = false;
    // Held time or count of hits so far; releasing a hold does not reset it.
    float mInteraction = 0;
    std::set<int> mTouches; // The fingers that have counted.
    // Input is refused while this is below kTapPace.
    float mNextTap = 0;
    Ref<Node> mUIBlocker;
    Ref<Node> mTapObjT; // The interaction indicator.
    bool mDeathParticlePlayed = false;
};
