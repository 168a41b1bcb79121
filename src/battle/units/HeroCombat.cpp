/*
 * Carries out a hero's side of the fight: auto attacks, abilities, damage taken, dodging,
 * temporary health and timed stats. On the server an animation event starts an attack or the
 * active ability, and both raise team triggers through mPlayer. Triggered abilities run through
 * FireAbility and UseOnTargets, and through FireWeapon if they name a shot. Healing shares the
 * path of damage, as a negative amount. That path raises triggers of its own, so effects can lead
 * back into this code while abilities are still being walked. Changes are passed on by NetPlayer
 * calls and dirty flags.
 */
#include "app/LogManager.h"
#include "app/audio/SoundComponents.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Ability.h"
#include "battle/units/BannerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/Hero.h"
#include "battle/units/Numeric.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"
#include "battle/units/Weapon.h"
#include "content/Locale.h"
#include "content/design/ConstValues.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetPlayer.h"
#include "platform/Preferences.h"
#include "profile/Roster.h"
#include "ui/Gfx.h"
#include "ui/effects/TextEffect.h"

namespace {

// Up to this round, where Field::IsClient holds, Attack scales its damage by 0.2 + 0.008 * round:
// 0.208 in round 1 and 0.384 in round 23. From round 24 on the damage is not eased.
constexpr int kLastEasedRound = 23;
constexpr float kCooldownEpsilon = 0.00001f;
const Vec3 kShotOffset{0, 6, 0};

// What clients are told of a hero's health.
enum HealthCategory { kHealthDead, kHealthLow, kHealthSafe };

} // namespace

void Hero::Attack()
{
    // With no enemy the method leaves before the accumulation is touched, so what has built up is
    // kept for a later attack.
    Enemy* enemy = Field::LoadedEnemy();
    if (!enemy)
        return;

    TargetData td = TargetData::Aim(*this, *enemy, mPlayer->TeamIndex(), false);
    // The accumulation is read and zeroed in one step, so none of it is dealt twice. An AutoDPS of
    // 40 with 1.5 accumulated gives 60.
    td.mDamage = mRosterHero->AutoDPS() * std::exchange(mAttackAccumulation, 0.0f);
    // Heroes hold back in the first rounds, which are there to be tapped.
    if (const int round = Field::Round(); round <= kLastEasedRound && Field::IsClient())
        td.mDamage *= 1 - (static_cast<float>(round) / -100 * 0.8f + 0.8f);
    td.mDamage *= mAttackIncrease;
    td.mDamageType = kDamageType::Physical;
    enemy->TryDamage(td);

    // mAttackHeal is a multiplier with 1 as its neutral value, so 1.05 heals 5 percent of max
    // health. mOnTapHeal, used in Tap, is the share itself and is neutral at 0.
    if (mAttackHeal != 1)
        HealShare(mAttackHeal - 1);
    mPlayer->TriggerTeamAbilities(this, AbilityTrigger::AutoAttack);
}

void Hero::HealShare(float share)
{
    // The negative amount makes this a heal. It takes the whole path through Damage, so the health
    // report and the team triggers follow from it too.
    Damage(-(share * MaxHealth()));
}

// Rebuilds the list from the abilities that have the hero's current star level. The old entries
// are dropped here, so code that is still using one has to hold its own shared pointer. Without
// data the list stays as it was.
void Hero::_RefreshAbilities()
{
    if (!mData)
        return;
    mAbilities.clear();
    for (int i = 0; i < mData->AbilityCount(); ++i) {
        if (mData->GetAbility(i)->HasStarLevel(mRosterHero->StarLevel()))
            Ability::Spawn(this, i);
    }
}

void Hero::_ResetAbilitiesCooldowns()
{
    for (const auto& ability : mAbilities)
        ability->Reset();
}

ActiveAbility* Hero::GetActiveAbility() const
{
    // The front entry counts as the active ability, so the order of the list matters.
    return mAbilities.empty() ? nullptr : mAbilities.front().get();
}

void Hero::SetIsAbilityReady(bool ready)
{
    if (std::exchange(mIsAbilityReady, ready) != ready)
        MarkDirty(kDirtyAbility);
}

void Hero::UpdateCooldown(float normalized, float totalTime)
{
    mCooldown = totalTime;
    // Compares with the last stored value, so steps too small to count singly still add up until
    // they pass the epsilon.
    if (std::abs(normalized - mCooldownPercent) > kCooldownEpsilon) {
        mCooldownPercent = normalized;
        MarkDirty(kDirtyAbility);
    }
}

// Applies nothing itself: it hands the hero's index to the net player, and does nothing without
// one. The effects come from UseAbility, which runs on the server when the Ability1 animation
// triggers.
void Hero::UseActiveAbility()
{
    if (NetPlayer* netPlayer = mPlayer->GetNetPlayer())
        netPlayer->UseActiveAbility(mHeroIndex);
}

// Attacks and the active ability take effect at the trigger point of their animation. The ability
// is passed through a copied shared pointer, which keeps it alive if the list is rebuilt while it
// is in use.
void Hero::_OnAnimTriggered()
{
    const TutorialManager& tutorial = *TutorialManager::self;
    if (!Field::IsServer() || (tutorial.IsRunning() && !tutorial.ApplyNonInputDamage()))
        return;
    if (mAnimState == AnimState::AttackAuto)
        Attack();
    else if (mAnimState == AnimState::Ability1 && !mAbilities.empty())
        UseAbility(*std::shared_ptr(mAbilities.front()));
}

void Hero::UseAbility(ActiveAbility& ability)
{
    if (!mIsLoaded || !IsAbilityReady() || Field::IsSuspended())
        return;
    mPlayer->TriggerTeamAbilities(this, AbilityTrigger::OnClick);
    ability.Activated();
    SetIsAbilityReady(false);
    // Puts the progress back to zero and leaves the total time as it is.
    UpdateCooldown(0, mCooldown);
    if (NetPlayer* netPlayer = mPlayer->GetNetPlayer())
        netPlayer->CallRpcUpdateHero(mHeroIndex, kNetHeroMsg::SkillUsed);
}

// Both walks are over a copy, since an ability can lead to the list being rebuilt.
void Hero::_TriggerAbilities(AbilityTrigger type, bool fromTeam)
{
    // The timed ones are asked every frame. With none ready, none fires and nothing changes, so no copy is needed.
    if (std::ranges::none_of(mAbilities,
                             [&](const auto& ability) { return ability->Trigger() == type && ability->IsReady(); }))
        return;
    // Readiness and health are checked again for each entry, because an ability fired earlier in
    // the walk can change them. At zero health only OnDeath abilities may fire.
    for (const auto& ability : std::vector(mAbilities)) {
        if (ability->Trigger() == type && ability->IsReady() && ability->CheckSecondaryTriggers(fromTeam) &&
            (Health() > 0 || type == AbilityTrigger::OnDeath))
            FireAbility(*ability);
    }
}

// Besides abilities waiting for this very trigger, this overload serves those that watch a health
// limit. The health passed in is a fraction, where 1 is full.
void Hero::_TriggerAbilities(AbilityTrigger type, float health, bool fromTeam)
{
    for (const auto& ability : std::vector(mAbilities)) {
        const AbilityTrigger trigger = ability->Trigger();
        // An ability that is not ready is skipped with its triggered flag untouched, so a limit
        // crossed meanwhile is judged at the next call that finds it ready.
        if (!ability->IsReady() || (Health() <= 0 && trigger != AbilityTrigger::OnDeath))
            continue;
        const bool isBelow = trigger == AbilityTrigger::OnHealthBelow;
        if (trigger == type && ability->CheckSecondaryTriggers(fromTeam)) {
            FireAbility(*ability);
        } else if ((isBelow || trigger == AbilityTrigger::OnHealthAbove) && ability->CheckSecondaryTriggers(fromTeam)) {
            // The parameter is a percentage. With 30 on OnHealthBelow, a ready ability fires at
            // 0.25 but not again at 0.2, since the flag is still set. A call with health above 0.3
            // clears the flag and arms it again.
            const float threshold = ability->TriggerParm() * 0.01f;
            const bool isCrossed = isBelow ? health <= threshold : health >= threshold;
            if (isCrossed && !ability->IsTriggered())
                FireAbility(*ability);
            ability->SetIsTriggered(isCrossed);
        }
    }
}

void Hero::FireAbility(ActiveAbility& ability)
{
    // Reset before the effects are applied, so that triggers raised by those effects meet an
    // ability that has already been reset. An attack speed of 2 passes 0.5. The children depend on
    // this one reset, but each finds its own targets.
    ability.ResetReady(1 / mAttackSpeed);
    UseOnTargets(ability);
    for (const auto& child : ability.Children())
        UseOnTargets(*child);
}

std::vector<AbilityUnit*> Hero::TargetsOf(const Ability& ability)
{
    auto targets = PlayerMan::self->GetTargets(ability.Data(), ability.Targets(), this, mPlayer->TeamIndex());
    std::erase(targets, nullptr);
    return targets;
}

void Hero::UseOnTargets(Ability& ability)
{
    const std::vector<AbilityUnit*> found = TargetsOf(ability);
    // TargetsOf has already dropped null targets. The check in the loop is for a target that goes
    // away while an earlier one is being dealt with, which a raw pointer would not show.
    for (const Ref<AbilityUnit>& target : std::vector<Ref<AbilityUnit>>(found.begin(), found.end())) {
        if (!target)
            continue;
        const bool useSpawnT = Has(ability.Targets(), AbilityTargets::UseSpawnPoint);
        TargetData td = TargetData::Aim(*this, *target, mPlayer->TeamIndex(), useSpawnT);
        td.mAbility = ability.shared_from_this();
        if (ability.ShotName().empty())
            ability.Use(td);
        else
            FireWeapon(Pos() + kShotOffset, td, ability.ShotName());
    }
}

void Hero::FireWeapon(Vec3 pos, const TargetData& td, const std::string& shotName)
{
    ShotUnit* shot = mWeapon ? mWeapon->Fire(pos, td, shotName) : nullptr;
    if (!shot)
        return;
    NetPlayer* watcher = mPlayer->GetNetPlayer();
    // The id is allotted before the call below, which sends the shot's ClientId along with the
    // rest.
    UnitMan::self->AllocUnitId(*shot, watcher);
    if (ManagerClient::self && watcher && td.mTargetUnit)
        watcher->CallTargetHeroFire(ClientId(), td.mTargetUnit->ClientId(), td.mTargetTeam, shotName, shot->ClientId(),
                                    pos, td.mTargetSpawnT);
}

// Fires from the position and at the team given by the caller. Unlike FireWeapon it allots no id
// and tells no one.
ShotUnit* Hero::ClientFire(AbilityUnit& target, int targetTeam, const std::string& shotName, Vec3 pos, bool useSpawnT)
{
    return mWeapon ? mWeapon->Fire(pos, TargetData::Aim(*this, target, targetTeam, useSpawnT), shotName) : nullptr;
}

void Hero::ShowAbilityBanner()
{
    if (const Ref<Node> audioObj = Node::FindWithTag("BannerAudio")) {
        if (const Ref<BannerAudio> audio = audioObj->Get<BannerAudio>())
            audio->StingerAudio();
    }
    BannerMan& banners = *BannerMan::self;
    // A banner that is ending is destroyed first, so that the new attack is not added to it. One
    // that is still running is reused.
    if (banners.HasBanner() && banners.GetBanner()->IsEnding())
        banners.GetBanner()->Destroy();
    Banner* banner = banners.HasBanner() ? banners.GetBanner() : banners.InitBanner(Gfx::Load("UI/Banner/BannerBG"));
    banner->AddBannerAttack(Locale::self->GetStringByTag(Format("AbilityName_Hero{0}_StarLevel1", mRosterHero->Id())),
                            mRosterHero->GetBanner(), mRosterHero->GetBannerParticle());
}

// The order of the checks matters. Healing passes through unchanged, and immunity comes before the
// charges, so it spends none. Resistance is applied first too, so a charge goes only on a hit that
// still exceeds the hero's health after it.
double Hero::AdjustDamage(double damage, kDamageType type, const TargetData* td)
{
    if (damage < 0)
        return damage;
    if (Invulnerable() > 0 || TutorialManager::self->TeamFullHealth())
        return 0;

    // The result is a divisor. A stat bonus of 2 and a roster bonus of 1.5 make 3, a penetration
    // of 0.5 brings that to 1.5, and 300 damage becomes 200.
    const auto resistance = [this](RosterHero::kStat stat, Roster::kBonus bonus, float penetration) {
        return mRosterHero->GetStatBonus(stat) * mPlayer->GetRoster()->GetTotalHeroLevelsBonus(bonus) *
               (1 - penetration);
    };
    if (type == kDamageType::Physical)
        damage /= resistance(RosterHero::kStat::PhysicalResistRating, Roster::kBonus::PhysicalResist,
                             td ? td->mPhysicalPenetration : 0);
    else if (type == kDamageType::Magic)
        damage /= resistance(RosterHero::kStat::MagicResistRating, Roster::kBonus::MagicResist,
                             td ? td->mMagicPenetration : 0);

    if (damage > Health() && mProtectDeath >= 1) {
        --mProtectDeath;
        return 0;
    }
    // Reached only when no mProtectDeath charge was spent on this hit. This charge costs health: a
    // hero at 500 drops to 5, where the other kind leaves all 500.
    if (damage > Health() && mCheatDeath >= 1) {
        --mCheatDeath;
        SetHealth(Health() * 0.01);
        return 0;
    }
    return damage;
}

double Hero::Damage(double damage, const TargetData* td, bool /*ignoreScale*/)
{
    const double taken = AbilityUnit::Damage(damage, td, false);
    // An invincible team keeps its last point, and a hero left on it is low on health, not dead.
    if (Health() <= 0 && TutorialManager::self->TeamInvincible())
        SetHealth(1);
    // Read after the correction above, so that the report and the triggers see the point that was
    // kept and not zero.
    const float fraction = HealthFraction();
    ReportHealth(fraction);
    mPlayer->HeroDamage(mHeroIndex, taken, td);

    if (Health() <= 0) {
        mPlayer->TriggerTeamAbilities(this, AbilityTrigger::OnDeath);
        ShowDeath();
    } else if (taken > 0) {
        mPlayer->TriggerTeamAbilities(this, AbilityTrigger::OnDamaged, fraction);
        if (mDamagedHeal > 0)
            OnDamagedHeal();
    } else {
        mPlayer->TriggerTeamAbilities(this, AbilityTrigger::OnHealed, fraction);
    }
    return taken;
}

// The call goes out only when the category changes, so a loss within one category sends nothing.
// LowHealth is raised at every report in the low range, not just on entering it.
void Hero::ReportHealth(float fraction)
{
    const Ref<NetPlayer> netPlayer = mPlayer->GetNetPlayer();
    if (!netPlayer)
        return;
    const int category = fraction <= 0 ? kHealthDead : fraction < kLowHealthPercent ? kHealthLow : kHealthSafe;
    if (category == kHealthLow)
        LowHealth.Raise();
    if (std::exchange(mHealthCategory, category) != category)
        netPlayer->CallRpcUpdateHeroHealth(mHeroIndex, fraction);
}

void Hero::DisplayDamage(double damage, const TargetData* td)
{
    const Ref<Node> aim = GetAimT();
    // The default of 1 means that the numbers show unless the preference has been set to 0.
    if (!aim || platform::Preferences::GetInt("TeamText", 1) == 0)
        return;
    if (damage <= 0) {
        TextEffect::Spawn('+' + Numeric::FormatDamage(std::abs(damage)), aim->Position(), 6, {0.1f, 1, 0.1f}, 1, false);
        return;
    }
    const bool isMagic = td && td->mDamageType == kDamageType::Magic;
    const Color top = isMagic ? Color::FromBytes(228, 107, 255) : Color::FromBytes(254, 151, 26);
    const Color bottom = isMagic ? Color::FromBytes(48, 122, 244) : Color::FromBytes(214, 20, 20);
    TextEffect::Spawn(Numeric::FormatDamage(damage), aim->Position(), 7, Color::White(), top, top, bottom, bottom, 1,
                      false);
}

float Hero::DodgeChance(float penetration) const
{
    // Integer division makes steps of ten rounds. In rounds 0 to 9 a rating of 50 without
    // penetration gives a strength of 1, and each later step multiplies the rating needed by
    // MonsterHealth less 0.02.
    const int stage = Field::Round() / 10;
    const double needed = 50 * std::pow(static_cast<double>(ConstValues::MonsterHealth() - 0.02f), stage);
    const double strength = (1 - penetration) * mRosterHero->DodgeRating() / needed;
    const float cap = ConstValues::HeroDodgeCap();
    // With positive constants the chance climbs towards the cap with ever smaller gains, and is
    // half the cap when strength equals cap * HeroDodge. A cap of 0.75 and a HeroDodge of 4 give
    // 0.375 at a strength of 3.
    return static_cast<float>(cap * strength / (strength + cap * ConstValues::HeroDodge()));
}

bool Hero::TryDodge(float penetration)
{
    if (TutorialManager::self->DisableHeroDodge() || !(DodgeChance(penetration) > Random::Value()))
        return false;
    mPlayer->HeroDodge(mHeroIndex);
    mPlayer->TriggerTeamAbilities(this, AbilityTrigger::OnDodge);
    return true;
}

Hero::TempHealthNode Hero::AddTempHealth(double amount)
{
    if (std::abs(amount) > kHealthEpsilon)
        MarkDirty(kDirtyHealth);
    LogManager::InfoFormat(LogTypes::Hero, "Adding {0} temp health to {1}", amount, mName);
    return AbilityUnit::AddTempHealth(amount);
}

void Hero::RemoveTempHealth(TempHealthNode node)
{
    // Taken before the base call, because the change is measured as the difference between the two
    // totals.
    const double before = TempHealth();
    AbilityUnit::RemoveTempHealth(node);
    if (std::abs(TempHealth() - before) > kHealthEpsilon)
        MarkDirty(kDirtyHealth);
    LogManager::InfoFormat(LogTypes::Hero, "Removed temp health from {0}, {1} to {2}", mName, before, TempHealth());
}

double Hero::DamageTempHealth(double amount)
{
    const double before = TempHealth();
    const double left = AbilityUnit::DamageTempHealth(amount);
    if (std::abs(TempHealth() - before) > kHealthEpsilon) {
        MarkDirty(kDirtyHealth);
        LogManager::InfoFormat(LogTypes::Hero, "Damaged temp health from {0}, {1} to {2}", mName, before, TempHealth());
    }
    return left;
}

void Hero::AddTempStat(const EffectRow& effect)
{
    mRosterHero->ApplyPassiveStat(effect);
    // Max health is reset after each change to the passive stats, here and on expiry, so that it
    // follows them.
    ResetMaxHealth();
    const float endTime = static_cast<float>(Time::Now()) + effect.m_Duration;
    // Keeps the list sorted by end time, since ExpireTempStats looks only at the front. With ends
    // at 5 and 8, a new 8 goes behind the old one.
    mTempStats.insert(std::ranges::upper_bound(mTempStats, endTime, {}, &TempStat::mEndTime), {effect, endTime});
}

void Hero::ExpireTempStats()
{
    // Loops because several stats can run out in the same frame. The stored effect is the one that
    // was applied, so its removal matches.
    while (!mTempStats.empty() && Time::Now() > mTempStats.front().mEndTime) {
        mRosterHero->RemovePassiveStat(mTempStats.front().mEffect);
        ResetMaxHealth();
        mTempStats.pop_front();
    }
}

void Hero::Tap(bool isCrit)
{
    // A critical tap raises both triggers, OnTap first.
    _TriggerAbilities(AbilityTrigger::OnTap, false);
    if (isCrit)
        _TriggerAbilities(AbilityTrigger::OnCritical, false);
    if (mOnTapHeal != 0)
        HealShare(mOnTapHeal);
}

double Hero::TapDamage() const
{
    return mRosterHero->TapDamage();
}

std::string Hero::GetStatsLog() const
{
    const RosterHero& hero = *mRosterHero;
    // Argument 0, the name, is printed last.
    return Format("Passive: {1:G3}, Tap: {2:G3}, Health: {3:G3}, Regen: {4:G3}, Dodge: {5:G3}, Name: {0}", mName,
                  hero.AutoDPS(), hero.TapDamage(), hero.Health(), hero.HealthRegen(), hero.DodgeRating());
}
