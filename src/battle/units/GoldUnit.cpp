/*
 * Throws pickups onto the field and credits them to the player. SpawnGoldOperation waits for the
 * world's team slot and then spawns the coins. Each flies in an arc, waits on the ground, moves to
 * a counter of the battle screen and is credited by Finish. FinishAll cuts this short for all the
 * pickups at once, and mIsCredited keeps the two ways from paying twice.
 */
#include "battle/units/GoldUnit.h"

#include "app/Game.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/World.h"
#include "battle/units/Field.h"
#include "battle/units/SpawnGoldOperation.h"
#include "battle/units/UnitMan.h"
#include "engine/animation/Animator.h"
#include "screens/battle/GamePanel.h"
#include "ui/Gfx.h"

namespace {

// The points of the world that lie behind the battle screen's two counters.
const Vec3 kGoldCounter{88.9f, 65.4f, -4};
const Vec3 kGemCounter{101.8f, 65.4f, -4};
constexpr float kTouchRadius = 2.56f;

// The counter may be missing or not yet initialized; the pop is then left out.
void Pop(const Ref<Animator>& counter)
{
    if (counter && counter->IsInitialized())
        counter->SetTrigger("Pop");
}

} // namespace

GoldUnit* GoldUnit::Spawn(Vec3 startPos, Vec3 targetPos, kCoinType coinType, double amount)
{
    const auto unit = std::make_shared<GoldUnit>(startPos, targetPos, coinType, amount);
    UnitMan::self->Add(unit);
    return unit.get();
}

// Credits every listed pickup, whatever state it is in, without waiting for its flight.
void GoldUnit::FinishAll()
{
    if (!UnitMan::self)
        return;
    for (const auto& pickup : UnitMan::self->UnitsOf<GoldUnit>(kType::Item)) {
        pickup->Finish();
        pickup->Die();
    }
}

GoldUnit::GoldUnit(Vec3 startPos, Vec3 targetPos, kCoinType coinType, double amount)
    : Unit(nullptr, kType::Item), mCoinType(coinType), mAmount(amount), mTargetPos(targetPos),
      mMoveTime(Random::Range(0.8f, kMoveTime))
{
    SetT(Gfx::Load(Format("Units/Misc/{0}", coinType)));
    SetPos(startPos);
    // Solves the throw for a landing after mMoveTime. Gravity adds g/2 * t² to the height, so the
    // start speed takes off g/2 * t: with g = -10, t = 1 and a rise of 3, it is 3 + 5 = 8, and 8 -
    // 5 lands at 3.
    mVel = (targetPos - startPos) / mMoveTime;
    mVel.y -= kGoldGravity / 2 * mMoveTime;
    mSpriteT = mT->TryFind("Sprite");
}

void GoldUnit::FixedUpdate()
{
    Unit::FixedUpdate();
    if (IsDead())
        return;
    mStateTime += Time::Delta();
    if (mState == kState::Move) {
        mVel.y += kGoldGravity * Time::Delta();
        if (mStateTime >= mMoveTime)
            SetState(kState::Wait);
    } else if (mState == kState::Wait && mStateTime >= kWaitTime) {
        SetState(kState::MoveUp);
    } else if (mState == kState::MoveUp && mStateTime >= kMoveUpTime) {
        SetState(kState::Dead);
    }
}

// Touches count while the pickup waits, not in flight. The reach grows with the sprite: at a world
// scale of 0.5 it is 1.28.
void GoldUnit::CheckTouch(Vec3 screenPos)
{
    if (mState != kState::Wait || IsDead())
        return;
    if (!mSpriteT)
        return SetState(kState::Dead);
    const Vec3 center = mSpriteT->Position();
    const auto touch = Field::TouchPoint(screenPos, center.z);
    if (touch && glm::distance(*touch, center) < kTouchRadius * mSpriteT->WorldScale().x) {
        AudioManager::self->PlayRandomFx(AudioManager::GeneralFxSource(), "CoinPickup");
        SetState(kState::MoveUp);
    }
}

void GoldUnit::SetState(kState state)
{
    if (state == mState)
        return;
    mState = state;
    mStateTime = 0;
    // Velocity moves the pickup again on its way to the counter, but not while it waits.
    mMove = state == kState::MoveUp;
    // The flight is summed up in steps and may end slightly off, so the landing sets the exact
    // target.
    if (state == kState::Wait)
        SetPos(mTargetPos);
    else if (state == kState::MoveUp)
        mVel = ((mCoinType == kCoinType::Gem ? kGemCounter : kGoldCounter) - Pos()) / kMoveUpTime;
    else if (state == kState::Dead && mSpriteT)
        Finish();
}

// Pays out once, however often it is called. A missing battle screen costs the animation, not the
// gold or gems.
void GoldUnit::Finish()
{
    mDie = true;
    // A finished pickup stays listed until the next fixed step, and two saves can come before that.
    if (std::exchange(mIsCredited, true))
        return;

    const Ref<GamePanel> screen = GamePanel::self;
    switch (mCoinType) {
    case kCoinType::Gem:
        Pop(screen ? screen->GemAnim() : nullptr);
        Game::self->GetPlayer()->AddClientGems(ToInt(mAmount), RewardSource::Fairy);
        break;
    case kCoinType::Gold:
        Pop(screen ? screen->XPAnim() : nullptr);
        Game::self->GetPlayer()->AddClientGold(mAmount);
        break;
    // A chest adds nothing to the player here; the screen just refreshes its display.
    case kCoinType::Chest:
        if (screen)
            screen->RefreshChests();
        break;
    }
}

SpawnGoldOperation::SpawnGoldOperation(int coins, double coinValue, Vec3 startPos, GoldUnit::kCoinType coinType)
    : mCoins(coins), mCoinValue(coinValue), mStartPos(startPos), mCoinType(coinType)
{
}

void SpawnGoldOperation::Execute()
{
    Throw();
}

// Tries again until the slot exists; mIsDone then stops further throws.
void SpawnGoldOperation::Update(float /*deltaTime*/)
{
    if (!mIsDone)
        Throw();
}

void SpawnGoldOperation::Throw()
{
    const Ref<Node> middleSlot = World::self ? World::self->GetTeamSpawnTOrNull(0, 2) : nullptr;
    if (!middleSlot)
        return;
    mIsDone = true;
    for (int i = 0; i < mCoins; ++i) {
        // Coins scatter around the middle slot, and those further to the side land deeper: z is 2
        // to 3 at x = 0 and 9.5 to 10.5 at x = 15 or -15.
        const float x = Random::Range(-15.0f, 15.0f);
        const float y = Random::Range(9.0f, 10.0f) + 2.5f;
        const float z = Random::Range(2.0f, 3.0f) + std::abs(x * 0.5f);
        // Each coin carries the full mCoinValue, so 5 coins of 20 are worth 100 together.
        GoldUnit::Spawn(mStartPos, middleSlot->Position() + Vec3(x, y, z), mCoinType, mCoinValue);
    }
}
