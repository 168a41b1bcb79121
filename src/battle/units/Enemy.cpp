/*
 * Keeps the enemy's health, state, facing and animation in step between the host, its behaviour
 * graph and the clients. Health and facing live in mNetEnemy, while mState is held here and
 * announced by SetState. ServerFrameUpdate drives the timers, the choice of a living team to face
 * and the step from Dead to Finish; ClientFrameUpdate drives the indicators and ends a turn. What
 * is shown depends on the viewer: FindFacingAnim picks an animation by the facing relative to the
 * local team, both for new animations and when the facing changes.
 */
#include "battle/units/Enemy.h"

#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/Field.h"
#include "battle/units/IndicatorSystem.h"
#include "battle/units/UnitFSMOwner.h"
#include "battle/units/UnitMan.h"
#include "engine/render/SpriteRenderer.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/effects/ParticleEffect.h"

namespace {

// Degrees about y by relative facing, for an enemy without an animation to turn with.
constexpr std::array<float, 4> kFacingDirs{0, 45, 75, -45};

Player* LocalPlayer()
{
    return PlayerMan::self ? PlayerMan::self->LocalPlayer() : nullptr;
}

bool HasAnim(const GfxSpriteAnim* player, std::string_view name)
{
    return player && player->AnimGroup() && player->AnimGroup()->Find(name);
}

// The bar runs from 1 down to 0 over the 45 seconds, so 9 seconds after the start it stands at
// 0.8. Without a start time above 0 it is set to -1.
void PublishBossTimer()
{
    const float start = Level::self ? Level::self->BossTimer() : -1;
    const float elapsed = static_cast<float>(Time::UnscaledNow()) - start;
    if (NetState::self)
        NetState::self->SetBossTimerBar(start > 0 ? 1 - elapsed / Enemy::BOSS_TIMER_TOTAL_SECONDS : -1);
}

} // namespace

double Enemy::Health() const
{
    return mNetEnemy ? mNetEnemy->Health() : 0;
}

double Enemy::MaxHealth() const
{
    return mNetEnemy ? mNetEnemy->MaxHealth() : 0;
}

void Enemy::SetMaxHealth(double maxHealth)
{
    if (mNetEnemy)
        mNetEnemy->SetMaxHealth(maxHealth);
}

void Enemy::SetHealth(double health)
{
    // Only the host has a working value, and an enemy that is still loading has no health to lose.
    if (!Field::IsServer() || MaxHealth() <= 0)
        return;
    AbilityUnit::SetHealth(health);
    // MaxHealth() is 0 without a net enemy, so the check above also guards this pointer.
    mNetEnemy->SetHealth(mHealth);
    if (mFSMOwner)
        mFSMOwner->GetBlackboard().SetValue("HealthPer", HealthFraction());

    // Further hits at zero health must not kill twice. Dead is set before the abilities are
    // triggered, so damage they deal in turn does not come back in here.
    if (mHealth <= 0 && !IsDeadOrFinished() && !TutorialManager::self->EnemyInvincible()) {
        SetState(kState::Dead);
        if (Player* player = LocalPlayer())
            player->TriggerAllAbilities(AbilityTrigger::OnEnemyDeath);
    }
}

Enemy::TempHealthNode Enemy::AddTempHealth(double amount)
{
    const auto node = AbilityUnit::AddTempHealth(amount);
    // The base changes the amount first; publishing earlier would send clients the old total.
    PublishTempHealth();
    return node;
}

void Enemy::RemoveTempHealth(TempHealthNode node)
{
    AbilityUnit::RemoveTempHealth(node);
    PublishTempHealth();
}

double Enemy::DamageTempHealth(double amount)
{
    const double left = AbilityUnit::DamageTempHealth(amount);
    PublishTempHealth();
    return left;
}

void Enemy::PublishTempHealth()
{
    if (mNetEnemy)
        mNetEnemy->SetTempHealth(TempHealth());
}

void Enemy::OnFSMStateEnter(const std::string& stateName)
{
    // Graph states whose names are not in kState are ignored.
    if (const auto state = ParseEnum<kState>(stateName))
        SetState(*state);
}

void Enemy::SetState(kState state)
{
    // This also ends the loop with the graph: SetState triggers a graph state, whose entry calls
    // OnFSMStateEnter and so SetState again with the same value. For that, mState must be stored
    // before anything is triggered.
    if (state == mState)
        return;
    mState = state;
    if (Field::IsServer() && !Field::IsClient() && NetState::self)
        NetState::self->CallRpcSetEnemyState(state);

    // The graph hears of Dead from OnDeath, and of Idle and Stun here; other states are not passed
    // on to it.
    if (state == kState::Dead)
        OnDeath();
    else if ((state == kState::Idle || state == kState::Stun) && mFSMOwner)
        mFSMOwner->TriggerState(EnumName(state));
}

void Enemy::OnDeath()
{
    if (Level::self)
        Level::self->EnemyDeath();
    if (const Ref<Node> aim = GetAimT())
        ParticleEffect::Spawn("EnemySmoke", aim->Position());
    AudioManager::self->PlayRandomFx(AudioManager::PoofFxSource(), "GruntPoofs");
    if (mFSMOwner)
        mFSMOwner->TriggerState("Dead");
    UnitMan::self->Kill(kType::EnemyShot);
}

void Enemy::ServerFrameUpdate()
{
    const bool isHalted = !IsLoaded() || Field::IsSuspended();
    // A halt freezes the graph of a living enemy only, so that one already dying can play out its
    // death.
    if (!isHalted || (Health() > kHealthEpsilon && !IsDeadOrFinished()))
        SuspendGraph(isHalted);
    if (isHalted)
        return;

    PublishBossTimer();
    mEnrageTimer += Time::Delta();
    AbilityUnit::ServerFrameUpdate();
    mAnim->FrameUpdate();
    // A pause stops less than a halt does: the enrage timer and the animation above have already
    // advanced, but turning away and finishing wait.
    if (Field::IsPaused())
        return;

    if (mState != kState::Dead)
        TurnFromDeadTeam();
    else if (!mAnim->IsPlay())
        SetState(kState::Finish);
}

void Enemy::SuspendGraph(bool suspend)
{
    // SetEnabled is called only when the value changes, not on each frame.
    if (mFSMOwner && std::exchange(mFSMSuspended, suspend) != suspend)
        mFSMOwner->SetEnabled(!suspend);
}

void Enemy::TurnFromDeadTeam()
{
    mFacingTime += Time::Delta();
    // Time adds up over frames, so the faced team is looked at about once a second.
    if (mFacingTime <= 1)
        return;
    mFacingTime = 0;
    const Player* faced = PlayerMan::self->GetPlayerWithTeamIndex(Facing());
    if (!faced || !faced->IsTeamDead())
        return;
    // A negative index means that no team is left alive, and the facing stays. It also stays
    // during a taunt, when SetFacing does nothing.
    if (const int living = PlayerMan::self->FindRandomLivingTeamIndex(); living >= 0)
        SetFacing(living);
}

void Enemy::ClientFrameUpdate()
{
    if (!IsLoaded())
        return;
    AbilityUnit::ClientFrameUpdate();
    if (!mT)
        return;
    // On the host, ServerFrameUpdate has already advanced the animation; doing it here too would
    // play it at double speed.
    if (!Field::IsServer())
        mAnim->FrameUpdate();
    if (Field::IsPaused())
        return;

    if (mIndicatorSystem)
        mIndicatorSystem->FrameUpdate();
    // The turn is over, so the remembered animation returns at the progress saved by UpdateFacing,
    // or at 0 if PlayClientAnim asked for a new one meanwhile.
    if (mIsTurning && !mAnim->IsPlay()) {
        mIsTurning = false;
        PlayFacingAnim(mClientAnimName, mClientAnimIsLoop, mClientAnimScaleFPS);
        mAnim->SetPercent(mClientAnimPercent);
    }
}

Ref<Node> Enemy::GetSpawnT() const
{
    const Ref<Node> spawnT = World::self ? World::self->GetEnemySpawnTOrNull() : nullptr;
    // With the enemy's own node as fallback, ResetPos leaves it where it stands.
    return spawnT ? spawnT : mT;
}

void Enemy::ResetPos()
{
    if (mT)
        mT->SetPosition(GetSpawnT()->Position());
}

void Enemy::SetColor(Color color)
{
    if (mSpriteRenderer)
        mSpriteRenderer->SetColor(color);
    else
        mSpriteColor = color;
}

int Enemy::Facing() const
{
    return mNetEnemy ? mNetEnemy->Facing() : 0;
}

void Enemy::SetFacing(int teamIndex)
{
    if (mTauntingPlayer || !mNetEnemy)
        return;
    mNetEnemy->SetFacing(teamIndex);
    if (mAnim)
        mAnim->SetMirrorX(teamIndex == 1);
}

void Enemy::SetPlayerTaunt(Player& player)
{
    if (!Field::IsServer())
        return;
    // SetFacing refuses while a taunt is held, so the old one is dropped first and a new taunter
    // can turn the enemy.
    mTauntingPlayer = nullptr;
    SetFacing(player.TeamIndex());
    mTauntingPlayer = &player;
}

void Enemy::RemovePlayerTaunt(const Player& player)
{
    // A player whose taunt was replaced by another's must not end the newer one.
    if (mTauntingPlayer.Get() == &player)
        mTauntingPlayer = nullptr;
}

// 0 is towards the local team.
int Enemy::RelativeFacing() const
{
    const NetPlayer* local = LocalPlayer()->GetNetPlayer();
    // The mask wraps negative differences into 0 to 3: facing team 1 seen from team 2 is -1, which
    // becomes 3. Callers must have checked that there is a local player.
    return (Facing() - (local ? local->ServerTeamIndex() : 0)) & 3;
}

// For "Idle", facing 1 gives "3Idle" or else a flipped "1Idle", 2 gives "2Idle" and 3 gives
// "1Idle". If the variant does not exist, the plain name is returned unflipped.
std::string Enemy::FindFacingAnim(const std::string& animName, bool& flip) const
{
    flip = false;
    if (!LocalPlayer())
        return {};
    const int facing = RelativeFacing();
    if (facing == 0)
        return animName;
    if (facing == 1 && HasAnim(mAnim.get(), '3' + animName))
        return '3' + animName;

    std::string variant = (facing == 2 ? '2' : '1') + animName;
    if (!HasAnim(mAnim.get(), variant))
        return animName;
    flip = facing == 1;
    return variant;
}

void Enemy::UpdateFacing()
{
    if (!LocalPlayer() || !mAnim || !mT)
        return;
    // mAnimFacing starts at -1, so the first call counts as a change for any valid team index.
    if (std::exchange(mAnimFacing, Facing()) != Facing() && HasAnim(mAnim.get(), "Turn")) {
        mClientAnimPercent = mAnim->Percent();
        mAnim->PlayAnim("Turn", false);
        mIsTurning = true;
        return;
    }

    // The old prefix must go before a new one is added, or "1Idle" would be looked up as "21Idle".
    std::string name = mAnim->Name();
    if (!name.empty() && name[0] >= '0' && name[0] <= '3')
        name.erase(0, 1);
    bool flip = false;
    const std::string variant = FindFacingAnim(name, flip);
    if (HasAnim(mAnim.get(), variant))
        mAnim->ChangeAnim(variant);
    mT->SetLocalRotation(Euler(0, variant.empty() ? kFacingDirs[RelativeFacing()] : flip ? 180 : 0, 0));
    mAnim->SetMirrorX(Facing() == 1);
}

void Enemy::PlayClientAnim(const std::string& animName, bool isLoop, float scaleFPS)
{
    if (!mAnim)
        return;
    mClientAnimName = animName;
    mClientAnimIsLoop = isLoop;
    mClientAnimScaleFPS = scaleFPS;
    mClientAnimPercent = 0;
    // During a turn the request is only stored, and ClientFrameUpdate plays it afterwards.
    if (!mIsTurning)
        PlayFacingAnim(animName, isLoop, scaleFPS);
}

void Enemy::PlayFacingAnim(const std::string& animName, bool isLoop, float scaleFPS)
{
    bool flip = false;
    const std::string variant = FindFacingAnim(animName, flip);
    if (mT)
        mT->SetLocalRotation(Euler(0, flip ? 180 : 0, 0));
    if (mAnim->PlayAnim(variant, isLoop))
        mAnim->ScaleFPS(scaleFPS);
}

void Enemy::AddActiveWeaknessIndicator(Vec3 pos, float duration)
{
    if (mIndicatorSystem)
        mIndicatorSystem->AddActive(Vec2(pos), duration);
}

bool Enemy::CheckWeaknessIndicators(Vec3 /*pos*/) const
{
    // The position plays no part in the answer, and without an indicator system it is false.
    return mIndicatorSystem && mIndicatorSystem->CheckIndicators();
}
