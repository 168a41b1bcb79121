/*
 * Turns a unit's ability rows into running abilities and keeps their cooldowns. Spawn either
 * writes a permanent statistic straight to the roster records or adds an ActiveAbility to the
 * unit's list. That ability counts its timer down each frame and then raises its ready flag, which
 * ResetReady lowers again. CheckSecondaryTriggers filters the events that reach it, and Use passes
 * a hit record on to AbilityEffect::Spawn once a hero target has had its chance to dodge.
 */
#include "battle/units/Ability.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Hero.h"
#include "profile/RosterHero.h"

namespace {

void ApplyPassiveStat(AbilityUnit& unit, const AbilityRow& row, const EffectRow& effect)
{
    auto* hero = dynamic_cast<Hero*>(&unit);
    if (!hero)
        return LOG_ERROR(AbilitySpawning, "Hero is NULL");
    if (!Hero::IsSpawned(hero))
        return;
    if (!PlayerMan::self)
        return LOG_ERROR(AbilitySpawning, "PlayerMan.self is NULL");

    for (AbilityUnit* target : PlayerMan::self->GetTargets(row, row.m_Targets, hero, hero->GetPlayer()->TeamIndex())) {
        // Targets that are not heroes are skipped silently; only a hero that does not count as
        // spawned is worth a warning.
        if (const Hero* spawned = Hero::AsSpawned(target))
            spawned->GetRosterHero()->ApplyPassiveStat(effect);
        else if (dynamic_cast<Hero*>(target))
            LOG_WARNING(Roster, "Roster Hero is NULL");
    }
}

} // namespace

void Ability::Spawn(AbilityUnit* unit, int abilityIndex)
{
    if (!unit)
        return LOG_ERROR(AbilitySpawning, "Unit is NULL");
    const UnitData* data = unit->Data();
    if (!data)
        return LOG_ERROR(AbilitySpawning, "Unit.Data is NULL");
    const AbilityRow* row = data->GetAbility(abilityIndex);
    if (!row)
        return LOG_ERROR(AbilitySpawning, "abilityIndex out of range!");

    // A row without an effect is dropped without an error, unlike the failures above.
    const EffectRow* effect = data->GetEffectWithId(row->m_EffectId);
    if (!effect)
        return;
    // Only Stat is settled here. TemporaryStat goes through the list and a cooldown like the rest.
    if (effect->m_EffectType == EffectType::Stat)
        ApplyPassiveStat(*unit, *row, *effect);
    else
        unit->Abilities().push_back(
            std::make_shared<ActiveAbility>(*row, *unit, data->GetAbilityChildren(abilityIndex)));
}

Ability::Ability(AbilityRow row, AbilityUnit& unit) : mData(std::move(row)), mUnit(&unit) {}

Ability::~Ability() = default;

const EffectRow* Ability::GetEffect() const
{
    const UnitData* data = mUnit ? mUnit->Data() : nullptr;
    return data ? data->GetEffectWithId(mData.m_EffectId) : nullptr;
}

bool Ability::IsHeal() const
{
    const EffectRow* effect = GetEffect();
    return effect && effect->m_DamageType == kDamageType::Heal;
}

void Ability::Use(const TargetData& td) const
{
    const EffectRow* effect = GetEffect();
    if (!effect)
        return;
    // The dodge comes first, so a dodged row leaves neither a statistic nor an effect behind.
    // Positive effects never roll for it.
    if (Hero* hero = Hero::AsSpawned(td.mTargetUnit.Get())) {
        if (effect->m_Type != EffectPolarity::Positive && hero->TryDodge(td.mDodgePenetration))
            return;
        if (effect->m_EffectType == EffectType::TemporaryStat)
            hero->AddTempStat(*effect);
    }
    AbilityEffect::Spawn(effect, td);
}

ActiveAbility::ActiveAbility(const AbilityRow& row, AbilityUnit& unit, std::span<const AbilityRow> children)
    : Ability(row, unit), mUIName(row.UIName()), mTimer(row.m_Cooldown), mCooldown(row.m_Cooldown)
{
    for (const AbilityRow& child : children)
        mChildren.push_back(std::make_shared<Ability>(child, unit));
}

void ActiveAbility::FrameUpdate()
{
    Hero* hero = mUnit.As<Hero>().Get();
    const bool isSpawned = Hero::IsSpawned(hero);
    const bool hasButton = hero && hero->GetActiveAbility() == this;
    mTimer -= Time::Delta() * (isSpawned ? hero->GetPlayer()->CooldownModifier() : 1);

    if (mTimer > 0) {
        // With a cooldown of 10 and 4 seconds left the button shows 1 - 0.4 = 0.6.
        if (hasButton)
            hero->UpdateCooldown(std::min(1.0f, 1 - mTimer / mCooldown), mCooldown);
        return;
    }
    // Relies on the declared order of the triggers: one placed outside this range never becomes
    // ready here.
    if (Trigger() < kTrigger::Timed || Trigger() > kTrigger::OnEnemyDeath)
        return;

    // Runs again each frame while the timer is at or below zero, so the button follows a silence
    // that starts or ends meanwhile.
    mIsReady = true;
    if (Trigger() == kTrigger::OnClick && isSpawned && hasButton) {
        const bool isSilenced = hero->Silence() > 0;
        hero->SetIsAbilityReady(!isSilenced);
        if (!isSilenced)
            hero->UpdateCooldown(1, mCooldown);
    }
}

bool ActiveAbility::CheckSecondaryTriggers(bool fromTeam)
{
    // A team mate's event passes only a Team trigger, and a Team trigger accepts nothing else. The
    // counter moves only when both agree.
    if (fromTeam || SecondaryTrigger() == kSecondaryTrigger::Team)
        return fromTeam && SecondaryTrigger() == kSecondaryTrigger::Team && CountTrigger();
    if (SecondaryTrigger() == kSecondaryTrigger::Count)
        return CountTrigger();
    // The parameter is a percentage: 25 passes on a roll of up to 0.25.
    if (SecondaryTrigger() == kSecondaryTrigger::Chance)
        return Random::Value() <= SecondaryTriggerParm() / 100;
    return true;
}

bool ActiveAbility::CountTrigger()
{
    // With a parameter of 3 the calls give false, false, true, and then start over; 0 or 1 passes
    // every time.
    if (++mTriggerCount < ToInt(SecondaryTriggerParm()))
        return false;
    mTriggerCount = 0;
    return true;
}

void ActiveAbility::ResetReady(float scale)
{
    mTimer = mCooldown * scale;
    mIsReady = false;
}

void ActiveAbility::Reset()
{
    if (Hero* hero = Hero::AsSpawned(mUnit.Get()))
        hero->SetIsAbilityReady(false);
    // Zero rather than the full cooldown, so the next FrameUpdate finds the timer run out.
    mTimer = 0;
}
