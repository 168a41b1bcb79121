/*
 * Works out what the enemy suffers and what it deals. Incoming damage is cut by invulnerability
 * and resistances in AdjustDamage. An attack starts in OnAnimAction; when the animation triggers,
 * _OnAnimTriggered passes the ability to OnAbilityAction, which gathers the targets and gives them
 * one by one to UseOnTarget. That applies the ability directly or fires a shot, which MirrorShot
 * repeats on watching clients. A shot offset has to be set before its animation starts, since it
 * is captured there and restored at the trigger. Boss damage and boss statistics come from the
 * assembly, which must run first.
 */
#include "app/Game.h"
#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/Ability.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/Hero.h"
#include "battle/units/Numeric.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"
#include "battle/units/Weapon.h"
#include "content/design/ConstValues.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetPlayer.h"
#include "platform/Preferences.h"
#include "ui/GfxSpriteAnim.h"
#include "ui/effects/TextEffect.h"

namespace {

// Shots leave from this point of the world, plus their offset times this scale.
const Vec3 kShotOrigin{100.1f, 17.3f, 23.4f};
// An offset of (1, 2, 0) puts a shot at (100.1 + 6.7, 17.3 + 13.4, 23.4) = (106.8, 30.7, 23.4).
const Vec3 kShotOffsetScale{6.7f, 6.7f, 1};
constexpr float kEnrageStart = 220;

// Needs at least one choice, as an empty list has no valid index. It returns a copy, so a caller
// may overwrite the list with the result.
template <class T>
T PickRandom(const std::vector<T>& choices)
{
    return choices[Random::Range(0, static_cast<int>(choices.size()))];
}

// The base of the damage curve dips in the middle rounds.
double AttackBase(int round, double a)
{
    // The pieces join up: n = 900 gives a + 0, n = 4100 gives a - 0.04, and n = 6000 gives a -
    // 0.02, the value kept from there on. A change to one bound has to be carried into its
    // neighbour's formula.
    const int n = round + 1;
    if (round < 899)
        return a;
    if (round <= 4099)
        return (a - 0.04) + (4100 - n) / 3200.0 * (a - (a - 0.04));
    if (round <= 5999)
        return (a - 0.02) + (6000 - n) / -1900.0 * ((a - 0.02) - (a - 0.04));
    return a - 0.02;
}

/// On a game server, has the clients that watch a new shot fire their copies of it.
void MirrorShot(ShotUnit& shot, AbilityUnit& target, const Ability& ability)
{
    if (!ManagerClient::self)
        return;
    // The clients are told a hero index; -1 stands for a target that is no spawned hero.
    const Hero* hero = Hero::AsSpawned(&target);
    for (const Ref<NetPlayer>& watcher : shot.ClientNetPlayers()) {
        if (watcher && !watcher->IsAI())
            watcher->CallTargetEnemyFire(shot.GetTargetTeam(), hero ? hero->HeroIndex() : -1, ability.ShotName(),
                                         shot.ClientId(), shot.Pos(),
                                         Has(ability.Targets(), AbilityTargets::UseSpawnPoint));
    }
}

} // namespace

// Negative amounts pass unchanged, even while the enemy is invulnerable, because that test comes
// first. Damage types other than physical and magic skip the resistances.
double Enemy::AdjustDamage(double damage, kDamageType type, const TargetData* td)
{
    if (damage < 0)
        return damage;
    if (Invulnerable() > 0)
        return 0;

    // The resistance is a fraction taken off first, the rating a percentage that divides the rest:
    // 100 damage at resistance 0.2 and rating 25 becomes 80, then 80 / 1.25 = 64. The floor of 0.1
    // keeps a very negative rating from dividing by zero or turning the sign; it limits the
    // increase to tenfold.
    if (type == kDamageType::Physical || type == kDamageType::Magic) {
        const bool isMagic = type == kDamageType::Magic;
        damage -= (isMagic ? mMagicResist : mPhysicalResist) * damage;
        damage /= std::max(0.1, 1 + (isMagic ? mMagicResistRating : mPhysicalResistRating) * 0.01);
    }
    // Figures appear for damage cast by a hero, and they show the reduced amount. The preference
    // counts as on until it is stored as 0.
    if (td && td->mCasterUnit.As<Hero>() && platform::Preferences::GetInt("EnemyText", 1) != 0)
        ShowDamage(damage, type, HERE_CALLER);
    return damage;
}

// The figure hangs on the spawn point rather than on the body, so without a world or a spawn point
// there is nothing to show. For magic damage that case passes without a warning.
void Enemy::ShowDamage(double damage, kDamageType type, LogCaller caller) const
{
    const Ref<Node> spawnT = World::self ? World::self->GetEnemySpawnT() : nullptr;
    if (!spawnT) {
        if (type != kDamageType::Magic)
            LogManager::Warning(LogTypes::EnemySpawning,
                                caller.Name() + (World::self
                                                     ? " There is no enemy spawn transform point"
                                                     : " There is no world object for enemy spawn transform point"));
        return;
    }

    const std::string text = Numeric::FormatDamage(damage);
    const Vec3 pos = spawnT->Position() + Vec3(0, 30, 0);
    std::shared_ptr<TextEffect> figure;
    if (type == kDamageType::Magic) {
        const Color top = Color::FromBytes(131, 214, 255);
        const Color bottom = Color::FromBytes(90, 112, 244);
        figure = TextEffect::Spawn(text, pos, 2, Color::White(), top, top, bottom, bottom, 3, true);
        figure->StayOnTop(true);
    } else {
        figure = TextEffect::Spawn(text, pos, 10, Color::White(), 2, true);
        figure->SetAuto();
    }
    figure->SetTextDuration(1);
}

// During the tutorial's invincible phase a deadly hit leaves 1 health. The base class has already
// handled the hit by then, and its result is returned unchanged.
double Enemy::Damage(double damage, const TargetData* td, bool ignoreScale)
{
    const double taken = AbilityUnit::Damage(damage, td, ignoreScale);
    if (Health() <= 0 && TutorialManager::self->EnemyInvincible())
        SetHealth(1);
    return taken;
}

// Becoming invulnerable also strips the negative effects already on the enemy; setting 0 or less
// leaves them alone.
void Enemy::SetInvulnerable(float value)
{
    AbilityUnit::SetInvulnerable(value);
    if (value > 0)
        AbilityEffect::RemoveAllNegative(*this);
}

// Doubles the attack base raised to a power that grows by 1 every ten rounds. Up to round 19 the
// power is held at 1; round 99 gives 100 / 10 - 1 = 9.
double Enemy::CalcDamage(int round, float monsterAttack, bool isMultiplayer)
{
    const float exponent = std::max(static_cast<float>(round + 1) / 10 - 1, 1.0f);
    double damage = 2 * std::pow(AttackBase(round, monsterAttack), static_cast<double>(exponent));
    // Single play adds a hump over these rounds: 25 at round 149, 50 at its peak in round 299, and
    // about 5.6 at round 499.
    if (!isMultiplayer && round >= 149 && round <= 499) {
        const auto fromPeak = static_cast<float>(round - 299);
        damage += 50 - fromPeak * fromPeak / 900;
    }
    return damage;
}

// Gives 0 outside boss rounds. Level::self must exist here; ResetForRound checks it before
// calling.
double Enemy::CalcDamage() const
{
    if (!Level::self->IsEnemyBoss())
        return 0;
    return CalcDamage(Field::Round(), ConstValues::MonsterAttack(), Field::IsMultiplayer());
}

// Reading the damage may also update mEnrageBonus, so this is no plain getter. The base amount was
// fixed by ResetForRound on the server.
double Enemy::GetBossDamage()
{
    if (mEnrageTimer > kEnrageStart)
        mEnrageBonus = mEnrageTimer / 20 - 12 + 1;
    return mBossDamage * mEnrageBonus * mAttackIncrease;
}

// Index 0 is the normal attack, 1 to 3 are the specials, in the order ReadBossRow fills them. A
// wrong index is logged and gets the neutral factor 1.
float Enemy::GetAttackControl(int num) const
{
    if (num >= 0 && num < std::ssize(mAttackControl))
        return mAttackControl[num];
    LOG_ERROR(Enemy, "Invalid index: {0}", num);
    return 1;
}

// Called once to apply an effect and again with isDone to take the same amount back, so both calls
// need the same row. Stats other than the two resistance ratings are logged without changing
// anything.
void Enemy::ApplyPassiveStat(const EffectRow& effect, bool isDone)
{
    const auto amount = ParseNumber<float>(effect.m_Params);
    if (!amount)
        return Log::Warning(Format("Enemy ApplyPassiveStat {0} no value", effect.m_EffectStat));
    const float value = isDone ? -*amount : *amount;
    Log::Warning(Format("Enemy ApplyPassiveStat {0} {1} done{2}\n", effect.m_EffectStat, value, isDone));
    if (effect.m_EffectStat == EffectStat::PhysicalResistRating)
        mPhysicalResistRating += value;
    else if (effect.m_EffectStat == EffectStat::MagicResistRating)
        mMagicResistRating += value;
}

// A name with commas is a list to choose from. The choice is made once, before the local playback
// and the network call, so that both get the same animation.
void Enemy::OnAnimAction(const std::string& animName, bool isLoop, float scaleFPS)
{
    const std::string name = Contains(animName, ",") ? PickRandom(Split(animName, ',')) : animName;
    // Keeps the offset this animation was started with; mShotOffset may be set anew before the
    // trigger comes.
    mAnimShotOffset = mShotOffset;
    if (!Field::IsClient() && mAnim)
        PlayFacingAnim(name, isLoop, mAttackSpeed * scaleFPS);
    if (mNetEnemy)
        mNetEnemy->CallRpcPlayAnim(name, isLoop, mAttackSpeed * scaleFPS);
}

void Enemy::_OnAnimTriggered()
{
    if (mAnimAbilityName.empty() || TutorialManager::self->DisableEnemyAbilities())
        return;
    mShotOffset = mAnimShotOffset;
    OnAbilityAction(FindAbility(mAnimAbilityName), mAnimFacingTargetOverride);
}

// Does nothing for a missing ability, a dead enemy or a tutorial step that disables enemy
// abilities. A direction override replaces the direction bits and leaves the ability's other
// target flags as they are.
void Enemy::OnAbilityAction(ActiveAbility* ability, AbilityTargets facingTargetOverride)
{
    if (!ability || Health() < kHealthEpsilon || TutorialManager::self->DisableEnemyAbilities())
        return;
    AbilityTargets flags = ability->Targets();
    if (facingTargetOverride != AbilityTargets::None)
        flags = static_cast<AbilityTargets>(ToUnderlying(flags) & ~kDirectionBits) | facingTargetOverride;

    // The list is complete before the first use, so what one use does to the field cannot change
    // who was chosen.
    std::vector<Ref<AbilityUnit>> targets;
    for (AbilityUnit* target : PlayerMan::self->GetTargets(ability->Data(), flags, this, Facing())) {
        if (target)
            targets.emplace_back(target);
    }
    if (ability->Single() && !targets.empty())
        targets = {PickRandom(targets)};

    // Keeps the ability alive through the loop, even if one of its uses makes the enemy drop it.
    const auto held = ability->shared_from_this();
    for (const Ref<AbilityUnit>& target : targets) {
        if (target && !UseOnTarget(*ability, *target, flags))
            return;
    }
}

// False when a shot failed, which ends the whole action.
bool Enemy::UseOnTarget(ActiveAbility& ability, AbilityUnit& unit, AbilityTargets flags)
{
    // An ability without a shot takes effect at once. It is aimed without the spawn point, and the
    // flag is then set on the finished target data.
    if (ability.ShotName().empty()) {
        TargetData td = Aim(unit, 0, false);
        td.mTargetSpawnT = Has(ability.Targets(), AbilityTargets::UseSpawnPoint);
        ability.Use(td);
        return true;
    }

    // Team -1 marks a target that belongs to no player.
    const Player* owner = unit.GetPlayer();
    ShotUnit* shot = _Fire(unit, ability.ShotName(), ability, owner ? owner->TeamIndex() : -1);
    if (!shot) {
        Log::Info(owner ? "Enemy:OnAbilityAction failed _Fire" : "Enemy:OnAbilityAction failed Self_Fire");
        return false;
    }
    // A shot at one player's unit, from an ability that strikes all its targets, concerns that
    // player alone: it gets its id through that player and is hidden if the player is an AI.
    if (owner && !ability.Single()) {
        shot->SetInvisible(owner->IsAI());
        UnitMan::self->AllocUnitId(*shot, owner->GetNetPlayer());
        MirrorShot(*shot, unit, ability);
        return true;
    }

    // Shots of single-target abilities, and those at units without a player, are shared by all the
    // players the flags select.
    const std::vector<Player*> watchers = PlayerMan::self->GetTargetPlayersForEnemy(flags, Facing());
    if (!owner) {
        shot->SetInvisible(std::ranges::all_of(watchers, &Player::IsAI));
        if (watchers.empty()) {
            Log::Info("Enemy:OnAbilityAction failed Self_Fire - No Player Targets");
            return false;
        }
    }
    // One id for every watcher: an id taken per watcher would leave the earlier ones naming a shot that moved on.
    UnitMan::self->AllocUnitIdToPlayers(*shot, watchers);
    MirrorShot(*shot, unit, ability);
    return true;
}

// Adds this enemy's penetration values to the common target data. ClientFire calls TargetData::Aim
// itself and so goes without them.
TargetData Enemy::Aim(AbilityUnit& unit, int targetTeam, bool useSpawnT)
{
    TargetData td = TargetData::Aim(*this, unit, targetTeam, useSpawnT);
    td.mDodgePenetration = mDodgePenetration;
    td.mPhysicalPenetration = mPhysicalPenetration;
    td.mMagicPenetration = mMagicPenetration;
    return td;
}

// Returns null without a weapon, which the assembly creates for enemies whose data lists shots.
ShotUnit* Enemy::_Fire(AbilityUnit& unit, const std::string& shotName, Ability& ability, int targetTeam)
{
    if (!mWeapon)
        return nullptr;
    TargetData td = Aim(unit, targetTeam, Has(ability.Targets(), AbilityTargets::UseSpawnPoint));
    td.mAbility = ability.shared_from_this();
    return mWeapon->Fire(kShotOrigin + mShotOffset * kShotOffsetScale, td, shotName);
}

// A client only ever sees the shots that come for its own team.
ShotUnit* Enemy::ClientFire(AbilityUnit& unit, const std::string& shotName, Vec3 pos, int /*targetTeam*/,
                            bool useSpawnPoint)
{
    if (!mWeapon)
        return nullptr;
    // The position comes from the caller, because the offset kept here belongs to the process that
    // runs the attack.
    const int localTeam = PlayerMan::self->LocalPlayer()->TeamIndex();
    return mWeapon->Fire(pos, TargetData::Aim(*this, unit, localTeam, useSpawnPoint), shotName);
}

void Enemy::SetShotOffset(Vec3 pos)
{
    mShotOffset = {pos.x * 0.9f, pos.y, pos.z};
}

// Undoes the origin and scale that _Fire applies. The result passes through SetShotOffset, which
// narrows x: a point 6.7 to the right of the origin gives 1, stored as 0.9.
void Enemy::SetShotPos(Vec3 pos)
{
    SetShotOffset((pos - kShotOrigin) / kShotOffsetScale);
}

// Sets a flag of the whole game, not of this enemy. Touching a fairy clears it, in
// FairyUnit::CheckTouch.
void Enemy::FreezeTime()
{
    Game::self->SetFrozen(true);
}
