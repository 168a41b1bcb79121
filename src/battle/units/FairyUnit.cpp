/*
 * Runs a touchable blimp from its pooled node to its end. It starts in Move, where FixedUpdate
 * lets it drift until its animation has played through; a touch in that time gives the reward and
 * sends it up, and after kMoveUpTime it is dead. All changes of state pass through SetState, which
 * restarts the state's clock. Die hands the node back by switching it off.
 */
#include "battle/units/FairyUnit.h"

#include "app/Game.h"
#include "app/ObjectPoolMgr.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "battle/units/Field.h"
#include "battle/units/UnitMan.h"
#include "engine/animation/Animator.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"

namespace {

constexpr float kTouchRadius = 6;
const Vec3 kRiseVelocity{0, 50, 0};

} // namespace

// Counts the spawn in the session's metrics; TutorialSpawn, called directly, skips both the count
// and the tutorial's veto.
FairyUnit* FairyUnit::Spawn(kType type, double gold)
{
    if (TutorialManager::self->DisableFairy())
        return nullptr;
    ++SessionMetrics().mWhalesSpawned;
    return TutorialSpawn(type, gold);
}

// The returned pointer is not owning: the fairy lives on through the reference given to UnitMan.
// Listeners of Spawned hear of it after it was added.
FairyUnit* FairyUnit::TutorialSpawn(kType type, double /*gold*/)
{
    const auto fairy = std::make_shared<FairyUnit>(type);
    UnitMan::self->Add(fairy);
    AudioManager::self->PlayRandomFx(AudioManager::FairySource(), "WhaleSpawn");
    Spawned.Raise(fairy.get());
    return fairy.get();
}

FairyUnit::FairyUnit(kType type) : Unit(nullptr, type)
{
    // The node has to be set first, as the position and the lookups below work on it. The blocker
    // is optional, the body is not.
    SetT(ObjectPoolMgr::self->GetObject("Units/Fairies/Blimp"));
    SetPos(mTargetPos);
    mBodyT = mT->Find("Body");
    mUIBlocker = mT->TryFind("Body/cvsBlimpUI/UIBlocker");
    // The pool may hand out one that was frozen when it left.
    UnFreeze();
}

void FairyUnit::Die()
{
    DeactivateUIBlocker();
    // Clearing mT makes a second call harmless to a node that the pool may have given out again.
    if (const Ref<Node> pooled = std::exchange(mT, nullptr))
        pooled->SetActive(false);
}

void FairyUnit::FixedUpdate()
{
    Unit::FixedUpdate();
    if (IsDead())
        return;
    mStateTime += Time::Delta();
    if (mState == kState::Move) {
        // A normalized time of 1 means one full pass of the animation. A looping fairy stays until
        // it is touched.
        if (!mIsLooping && mBodyT->Get<Animator>()->NormalizedTime() >= 1)
            SetState(kState::Dead);
        Drift();
    } else if (mState == kState::MoveUp && mStateTime >= kMoveUpTime) {
        SetState(kState::Dead);
    }
}

// The animator carries the body across the screen; the unit itself only rises and sinks.
void FairyUnit::Drift()
{
    // Picks a new height about 0.8 times a second: with a step of 0.02 s the chance is 1.6 %. A
    // frozen fairy keeps its last target but still eases towards it.
    if (!mIsFrozen && Random::Value() < Time::Delta() * 0.8f)
        mTargetPos.y = Random::Range(-15.0f, 2.5f);
    SetPos(Lerp(Pos(), mTargetPos, Time::Delta() * 0.7f));
}

void FairyUnit::SetState(kState state)
{
    // Ignoring a repeated state keeps Died from being raised twice.
    if (state == mState)
        return;
    mState = state;
    mStateTime = 0;
    if (state == kState::MoveUp) {
        mVel = kRiseVelocity;
        SetIsMoveUpdate(true);
    } else if (state == kState::Dead) {
        mDie = true;
        Died.Raise();
    }
}

void FairyUnit::CheckTouch(Vec3 screenPos)
{
    // Just a drifting fairy can be touched, so a second tap while it rises earns nothing.
    if (mState != kState::Move || IsDead() || !mBodyT)
        return;
    const auto touch = Field::TouchPoint(screenPos, mBodyT->Position().z);
    if (!touch || glm::distance(*touch, mBodyT->Position()) > kTouchRadius)
        return;

    // The touch lifts the freeze of the whole game, whether or not this fairy was frozen itself.
    if (Game::self->Frozen()) {
        Game::self->SetFrozen(false);
        if (std::exchange(mIsFrozen, false))
            mBodyT->Get<Animator>()->Play("FairyAnim");
    }
    SetState(kState::MoveUp);
    ++SessionMetrics().mWhalesTapped;
    AudioManager::self->PlayRandomFx(AudioManager::FairySource(), "WhalePoof");
    if (!TutorialManager::self->IsRunning())
        Game::self->GetPlayer()->GiveFairyReward(mBodyT);
    // Raised last, when the fairy is already rising and any reward has been given.
    Touched.Raise(*touch);
}

// Without an animator nothing changes, and mIsFrozen keeps its value.
void FairyUnit::SetFrozen(bool frozen)
{
    if (const Ref<Animator> animator = mBodyT ? mBodyT->Get<Animator>() : nullptr) {
        animator->SetEnabled(!frozen);
        mIsFrozen = frozen;
    }
}

void FairyUnit::ShowUIBlocker(bool show)
{
    if (mUIBlocker && mUIBlocker->IsActiveSelf() != show)
        mUIBlocker->SetActive(show);
}

void FairyUnit::ShowHand(bool show)
{
    const Ref<Node> hand = mBodyT ? mBodyT->TryFind("cvsBlimpUI/HandPointer") : nullptr;
    if (!hand)
        return;
    hand->SetActive(show);
    if (const Ref<Animator> animator = hand->Get<Animator>())
        animator->SetEnabled(show);
}
