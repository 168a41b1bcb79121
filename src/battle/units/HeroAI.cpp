// When a computer-controlled player uses a hero's active ability.

#include "battle/flow/Player.h"
#include "battle/units/Ability.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitMan.h"

namespace {

using Targets = std::vector<AbilityUnit*>;

// Counts effects, not targets, so one target with several negative effects weighs more than once.
// With five targets, two negative effects give 0.4, which is not enough, while three give 0.6.
bool NeedCleansing(const Targets& targets)
{
    float negatives = 0;
    for (AbilityUnit* target : targets) {
        for (const auto& effect : target->AbilityEffects())
            negatives += effect->Data().m_Type == EffectPolarity::Negative ? 1 : 0;
    }
    return !targets.empty() && negatives / static_cast<float>(targets.size()) > 0.4f;
}

// Pools the sums, so a long cooldown weighs more: timers of 8 and 1 against cooldowns of 10 and 4
// give 9/14, about 0.64, and pass. If no target has an active ability, the zero sum returns false
// before the division.
bool AreMostlyCoolingDown(const Targets& targets)
{
    float timers = 0;
    float cooldowns = 0;
    for (AbilityUnit* target : targets) {
        const Hero* hero = Hero::AsSpawned(target);
        if (const ActiveAbility* ability = hero ? hero->GetActiveAbility() : nullptr) {
            timers += ability->Timer();
            cooldowns += ability->Cooldown();
        }
    }
    return cooldowns >= 0.00001f && timers / cooldowns > 0.5f;
}

bool ShouldTaunt(const Hero& hero)
{
    const Enemy* enemy = Field::CurrentEnemy();
    return hero.MaxHealth() >= Hero::kHealthEpsilon && hero.Health() / hero.MaxHealth() >= 0.9f && enemy &&
           enemy->Facing() != hero.GetPlayer()->TeamIndex();
}

bool AreShotsWorthClearing()
{
    // Ten shots or more are always enough. Below that the chance grows with the square of the
    // count: 3 shots give 0.09 and 9 give 0.81.
    const int count = UnitMan::self->Count(Unit::kType::EnemyShot);
    const float share = 0.1f * static_cast<float>(count);
    return count > 9 || (count > 0 && Random::Value() < share * share);
}

} // namespace

void Hero::UpdateAI()
{
    // The timer also runs down while the ability is not ready, so a decision can follow at once
    // when it becomes ready.
    mAITimer -= Time::Delta();
    ActiveAbility* ability = GetActiveAbility();
    if (mAITimer > 0 || !ability || !IsAbilityReady())
        return;
    if (const EffectRow* effect = ability->GetEffect(); effect && WantsAbility(*ability, effect->m_EffectType))
        UseActiveAbility();
}

bool Hero::WantsAbility(ActiveAbility& ability, EffectType type)
{
    // Sets the time to the next decision, and rolls whether to think about this one at all.
    const auto consider = [this](float minDelay, float maxDelay, float chance) {
        // The delay is set even when the roll fails. A failed roll also skips the target search
        // behind the &&.
        mAITimer = Random::Range(minDelay, maxDelay);
        return Random::Value() < chance;
    };

    switch (type) {
    case EffectType::Invulnerable:
    case EffectType::LifeSteal:
    case EffectType::TempHealth:
    case EffectType::Stealth: return consider(1, 3, 0.5f) && AsSpawned(FindTargetWithMinPercentHealth(ability, 0.4f));
    case EffectType::Cleanse: return consider(5, 10, 0.5f) && NeedCleansing(TargetsOf(ability));
    case EffectType::Cooldown: return consider(1, 3, 0.5f) && AreMostlyCoolingDown(TargetsOf(ability));
    case EffectType::Taunt: return consider(10, 20, 0.2f) && ShouldTaunt(*this);
    case EffectType::DamageEnemyProjectiles: return consider(1, 3, 0.5f) && AreShotsWorthClearing();
    case EffectType::MissingHealthProc: return false;
    // Relies on the order of the enum: a type not named above is considered only if its value is
    // below Stealth.
    default: return type < EffectType::Stealth && consider(3, 5, 0.3f);
    }
}

AbilityUnit* Hero::FindTargetWithMinPercentHealth(const Ability& ability, float maxPer)
{
    AbilityUnit* weakest = nullptr;
    for (AbilityUnit* target : TargetsOf(ability)) {
        const float fraction = target->HealthFraction();
        // The strict comparison leaves ties with the earlier target.
        if (target->Health() > 0 && fraction <= maxPer && (!weakest || fraction < weakest->HealthFraction()))
            weakest = target;
    }
    return weakest;
}
