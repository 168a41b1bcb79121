/*
 * Creates shots and carries them from launch to impact. Weapon::Fire looks up a row and calls
 * Spawn, which hands the new unit to the unit manager; FixedUpdate then drives it through Pattern,
 * if it has one, Move, Dying and Dead. SetState is where a change takes effect, from hiding the
 * shot to hitting the target. A server expires shots, runs trigger scripts and marks the dead for
 * removal, while a pure client flies its copy and reports arrivals. Both leave the velocity in
 * mVel, which Unit::FixedUpdate applies in the following step.
 */
#include "battle/units/ShotUnit.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Ability.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/PatternMovement.h"
#include "battle/units/UnitMan.h"
#include "battle/units/UnitScript.h"
#include "battle/units/Weapon.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "ui/Gfx.h"
#include "ui/GfxSpriteAnim.h"

namespace {

// Added to distances, so that a shot on its target still has a direction.
constexpr float kLeastDistance = 0.00001f;

} // namespace

Weapon::Weapon(Unit::kType shotType, UnitData* data) : mShotType(shotType), mData(data) {}

void Weapon::SetAnimGroup(const Node& animObj)
{
    mAnimGroup = animObj.Get<GfxSpriteAnimGroup>();
}

ShotUnit* Weapon::Fire(Vec3 fromPos, const TargetData& targetData, const std::string& name) const
{
    if (!mData)
        return nullptr;
    const ShotRow* row = mData->GetShot(name);
    if (!row || !row->m_Prefab) {
        LOG_WARNING(Shooting, "ShotUnit:Fire unknown: {0}", name);
        return nullptr;
    }
    ShotUnit* shot = ShotUnit::Spawn(*row, fromPos, mShotType);
    if (!shot) {
        LOG_ERROR(Shooting, "Shot unit failed to spawn");
        return nullptr;
    }

    shot->SetName(name);
    // Only the speed lasts: Steer soon turns the velocity towards the target, keeping its length.
    // A row velocity of 10 starts at 2.
    shot->SetVel({row->m_Velocity * 0.2f, 0, 0});
    shot->SetTarget(targetData);
    if (!row->m_AnimName.empty()) {
        shot->SetAnimGroup(mAnimGroup);
        shot->PlayAnim(row->m_AnimName);
    }
    return shot;
}

ShotUnit* ShotUnit::Spawn(const ShotRow& shot, Vec3 pos, kType type)
{
    if (shot.m_Prefab->Name() == "Hold" && TutorialManager::self->FreezeEnemyHold())
        return nullptr;
    const auto unit = std::make_shared<ShotUnit>(shot, pos, type);
    UnitMan::self->Add(unit);
    ShotUnitSpawned.Raise(unit.get());
    if (const Ref<Camera> camera = Camera::Main(); camera && unit->mTapObjT)
        unit->mTapObjT->SetRotation(camera->GetNode().Rotation());
    return unit.get();
}

ShotUnit::ShotUnit(const ShotRow& data, Vec3 pos, kType type)
    : Unit(nullptr, type), mData(data), mLifeTime(data.m_LifeTime), mEndless(data.m_LifeTime == 0),
      mTriggerTimer(data.m_TriggerTime)
{
    const Ref<Node> obj = data.m_Prefab->Clone();
    // Named as its row already, so that those who hear of its spawning know which shot it is.
    obj->SetName(data.m_Name.empty() ? data.m_Prefab->Name() : data.m_Name);
    // SetT comes after the naming, since it copies the node's name for logs, and before SetPos,
    // which needs the node.
    SetT(obj);
    SetPos(pos);
    SetGravity(data.m_Gravity);

    if (const std::vector<Vec2> points = data.Pattern(); points.size() >= 2) {
        // PatternMovement moves the node itself, so Unit::FixedUpdate must not add velocity until
        // SetState switches to Move.
        mMove = false;
        mPattern = obj->Add<PatternMovement>();
        mPattern->StartPatternMovement(points, data.m_PatStartVel, data.m_PatMidVel, data.m_PatRepeat);
        mState = kState::Pattern;
    }

    mSpriteT = obj->TryFind("Sprite") ? obj->Find("Sprite") : obj->Find("Drill/Sprite");
    if (mSpriteT) {
        mRenderer = mSpriteT->Get<SpriteRenderer>();
        mSpriteT->SetLocalRotation(Euler(kSpriteRotX, 0, 0));
    }
    mPtl = obj->GetInChildren<ParticleSystem>();
    // Needs mRenderer, whose bounds give the indicator its size.
    if (data.m_Interact != ShotInteract::None)
        CreateIndicator();

    if (Contains(data.m_Prefab->Name(), "Hold"))
        mUIBlocker = obj->TryFind("HoldProgressBar(Clone)/cvsShurikenUI/UIBlocker");
    if (!mUIBlocker)
        mUIBlocker = obj->TryFind("cvsShurikenUI/UIBlocker");
}

ShotUnit::~ShotUnit() = default;

void ShotUnit::SetTarget(const TargetData& target)
{
    mTargetData = target;
    mNextTap = kTapPace;
}

void ShotUnit::SetAnimGroup(const Ref<GfxSpriteAnimGroup>& group)
{
    if (!mAnim)
        mAnim = std::make_unique<GfxSpriteAnim>(mRenderer);
    mAnim->SetAnimGroup(group);
}

void ShotUnit::PlayAnim(const std::string& name)
{
    if (mAnim)
        mAnim->PlayAnim(name, true);
}

void ShotUnit::SetDir(float dir)
{
    mVel = Gfx::DirToVec3(dir) * mData.m_Velocity;
    SetRot(GfxExt::ToDir(mVel));
}

void ShotUnit::SetInvisible(bool invisible)
{
    mIsInvisible = invisible;
    if (mT)
        mT->SetActive(!invisible);
}

void ShotUnit::ServerFrameUpdate()
{
    if (mAnim && !Field::IsSuspended())
        mAnim->FrameUpdate();
}

void ShotUnit::ClientFrameUpdate()
{
    if (mAnim)
        mAnim->FrameUpdate();
}

void ShotUnit::FixedUpdate()
{
    Unit::FixedUpdate();
    if (IsDead())
        return;
    if (mNextTap < kTapPace)
        mNextTap += Time::Delta();
    mStateTime += Time::Delta();

    if (Field::IsServer())
        _ServerFixedUpdate();
    else if (Field::IsClient())
        _ClientFixedUpdate();
}

void ShotUnit::_ServerFixedUpdate()
{
    // SetState restarts mStateTime, so Pattern and Move each get the whole life time: with 3, a
    // shot may live up to about 6. An expired shot does no damage.
    const bool canExpire = mState == kState::Pattern || (mState == kState::Move && !mEndless);
    if (canExpire && mStateTime >= mLifeTime) {
        mDamageTargetOnDeath = false;
        SetState(kState::Dead);
        if (mPattern)
            mPattern->SetEnabled(false);
        return;
    }

    switch (mState) {
    case kState::Move: ServerMove(); break;
    case kState::Pattern:
        if (IsPatternFinished())
            SetState(kState::Move);
        UpdateTriggerTimer();
        break;
    case kState::Dying:
        // The slowest player may still break the shot.
        if (static_cast<float>(Time::Now()) - mBeganDying > PlayerMan::self->HighestLatency())
            SetState(kState::Dead);
        break;
    // Removal waits for the step after the change to Dead, so the state change goes out while the
    // unit still exists.
    case kState::Dead: mDie = true; break;
    }
}

void ShotUnit::ServerMove()
{
    TrackTarget();
    // Taken before SetPos snaps the shot to its target, after which no direction would be left for
    // Steer.
    const Vec3 toTarget = mTargetPos - Pos();
    const TutorialManager& tutorial = *TutorialManager::self;
    if (!tutorial.OverrideShotUnitDeath()) {
        // When the client judges the hit, the shot stays in Move here, and _ClientFixedUpdate
        // reports the arrival through ShotHitTarget.
        if (HasArrived() && !IsHitJudgedByClient()) {
            SetPos(mTargetPos);
            mLifeTime = 0;
            mDamageTargetOnDeath = true;
            SetState(kState::Dying);
        } else {
            UpdateTriggerTimer();
        }
    }
    Steer(toTarget, tutorial.OverrideShotUnitRotation());
}

// A game server leaves a shot at one human's hero to that human's client, which sees it without delay.
bool ShotUnit::IsHitJudgedByClient()
{
    const Player* owner = mTargetData.mTargetUnit ? mTargetData.mTargetUnit->GetPlayer() : nullptr;
    return !Field::IsClient() && ClientNetPlayers().size() <= 1 && mTargetData.mCasterUnit.As<Enemy>() && owner &&
           !owner->IsAI();
}

void ShotUnit::_ClientFixedUpdate()
{
    if (mState == kState::Pattern) {
        if (IsPatternFinished())
            SetState(kState::Move);
    } else if (mState == kState::Move) {
        TrackTarget();
        if (HasArrived()) {
            UnitMan::self->ShotHitTarget(*this, true);
            SetState(kState::Dying);
        }
        Steer(mTargetPos - Pos(), false);
    }
}

bool ShotUnit::IsPatternFinished() const
{
    // The component disables itself at the end of its path; one that repeats goes on until the
    // server finds the life time over.
    return !mPattern || !mPattern->IsEnabled();
}

void ShotUnit::TrackTarget()
{
    // A dead or vanished target leaves mTargetPos as it was, so the shot flies to where the target
    // last stood.
    if (mTargetData.mTargetT && mTargetData.mTargetUnit && !mTargetData.mTargetUnit->IsDead())
        mTargetPos = mTargetData.mTargetT->Position();
}

bool ShotUnit::HasArrived() const
{
    // The reach grows to two steps of travel so that a fast shot cannot jump over its target:
    // speed 30 with steps of 0.02 gives 1.2.
    return glm::distance(mTargetPos, Pos()) + kLeastDistance < std::max(0.5f, 2 * Time::Delta() * glm::length(mVel));
}

void ShotUnit::Steer(Vec3 toTarget, bool turnDrill)
{
    const float speed = glm::length(mVel) + Time::Delta() * mData.m_Accel;
    // Turns fully towards the target in each step, with no limit on the turn: an offset of (3, 4,
    // 0) at speed 10 becomes (6, 8, 0).
    mVel = toTarget * (speed / (glm::length(toTarget) + kLeastDistance));

    if (mData.m_RotVelocity != 0) {
        mSpriteRot += Time::Delta() * mData.m_RotVelocity;
        if (mSpriteT)
            mSpriteT->SetLocalRotation(Euler(kSpriteRotX, 0, -mSpriteRot));
    } else if (const Ref<Node> turned = turnDrill && mT ? mT->TryFind("Drill") : mT; turned && speed > 0) {
        turned->SetLocalRotation(Gfx::DirToQuat(GfxExt::ToDir(mVel)));
    }
}

void ShotUnit::UpdateTriggerTimer()
{
    if (mData.m_TriggerTime <= 0)
        return;
    mTriggerTimer -= Time::Delta();
    if (mTriggerTimer <= 0) {
        _RunScript(mData.m_TriggerAbility);
        // Time past zero is dropped: a trigger time of 1 with steps of 0.3 fires at 1.2 and 2.4.
        mTriggerTimer = mData.m_TriggerTime;
    }
}

void ShotUnit::_RunScript(const std::string& scriptText)
{
    if (scriptText.empty())
        return;
    const Ref<AbilityUnit> caster = mTargetData.mCasterUnit;
    if (!caster || caster->IsDead()) {
        // A shot that has a script to run does not outlast its caster. An empty script returns
        // earlier and leaves the shot flying.
        mDie = true;
        return;
    }
    const Ref<Enemy> enemy = caster.As<Enemy>();
    if (enemy)
        enemy->SetShotPos(Pos());
    UnitScript(scriptText, *caster, enemy ? GetTargetTeam() : -1).Run();
}

void ShotUnit::SetState(kState state)
{
    if (state == mState)
        return;
    mState = state;
    mStateTime = 0;

    if (state == kState::Move) {
        mMove = true;
    } else if (state == kState::Dying) {
        // Hidden, but the hit is still to come: Interacted accepts input in Dying, so a late break
        // can prevent the damage.
        SetInvisible(true);
        mBeganDying = static_cast<float>(Time::Now());
        ShowDeathParticle();
    } else if (state == kState::Dead) {
        if (mDamageTargetOnDeath)
            HitTarget();
        ShowDeathParticle();
        if (mPtl)
            mPtl->Stop();
        mMove = false;
    }
    if (!ClientNetPlayers().empty())
        UnitMan::self->UpdateShotState(*this, state);
}

void ShotUnit::HitTarget()
{
    const Ref<AbilityUnit>& target = mTargetData.mTargetUnit;
    if (!target || target->IsDead())
        return;
    if (mTargetData.mAbility)
        mTargetData.mAbility->Use(mTargetData);
    // The ability may have removed the target, hence the second check; negative damage heals, so
    // anything but 0 goes through.
    if (target && mTargetData.mDamage != 0)
        target->TryDamage(mTargetData);
}

void ShotUnit::ShowDeathParticle()
{
    // Dying and Dead both call this, and the flag lets the particle play once. exchange stands
    // last so that the flag is set only when it plays.
    if (Field::IsClient() && mT && !std::exchange(mDeathParticlePlayed, true))
        Field::StartParticle(mData.m_DeathParticle, Pos());
}
