/*
 * Runs the health, damage and effect bookkeeping of a fighting unit. A hit enters through
 * TryDamage, which adjusts the record's damage and hands it to Damage; there the damage scale
 * applies, temporary health absorbs what it can, and SetHealth stores the rest. The two frame
 * updates drive abilities and effects, and both allow for an effect list that changes while it is
 * being walked.
 */
#include "battle/units/AbilityUnit.h"

#include "battle/units/Ability.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Field.h"
#include "battle/units/UnitFSMOwner.h"

#include <numeric>

TargetData TargetData::Aim(AbilityUnit& caster, AbilityUnit& target, int targetTeam, bool useSpawnT)
{
    TargetData td;
    td.mCasterUnit = &caster;
    td.mTargetUnit = &target;
    td.mTargetTeam = targetTeam;
    td.mTargetT = useSpawnT ? target.GetSpawnT() : target.GetAimT();
    td.mTargetSpawnT = useSpawnT;
    return td;
}

AbilityUnit::AbilityUnit(Ref<Node> transform, kType type) : Unit(std::move(transform), type)
{
    // The slots before ToHitChance are switches and stay at 0. The ones from there on are factors,
    // so they start at a neutral 1.
    std::fill(mStatusBuffs.begin() + ToUnderlying(kStatusBuffs::OnOffCount), mStatusBuffs.end(), 1.0f);
}

// Each effect is held by its own shared_ptr during its update, so it survives even if it takes
// itself off the list.
void AbilityUnit::ServerFrameUpdate()
{
    if (Field::IsSuspended() || Field::IsPaused())
        return;
    for (const auto& ability : mAbilities)
        ability->FrameUpdate();

    // By index: an effect may start and end others, and the one behind an effect that ends waits a frame.
    for (std::size_t i = 0; i < mAbilityEffects.size(); ++i) // NOLINT(modernize-loop-convert): the list may grow
        std::shared_ptr(mAbilityEffects[i])->ServerFrameUpdate();
}

void AbilityUnit::ClientFrameUpdate()
{
    if (Field::IsServer() || Field::IsPaused())
        return;
    for (const auto& effect : std::vector(mAbilityEffects))
        effect->ClientFrameUpdate();
}

void AbilityUnit::Destruct()
{
    for (const auto& effect : std::vector(mAbilityEffects))
        effect->Destruct();
    if (mUIT && mUIT != mT)
        mUIT->Destroy();
    mDie = true;
}

void AbilityUnit::SetHealth(double health)
{
    // A result below zero is stored as 0, or as 1 while Indestructible is 1: health 30 less damage
    // 50 gives -20 and is kept as 0.
    if (health < 0)
        mHealth = Indestructible() == 1 ? 1 : 0;
    else
        mHealth = std::min(health, MaxHealth());
}

double AbilityUnit::TryDamage(const TargetData& td)
{
    if (IsDead())
        return 0;
    return Damage(AdjustDamage(td.mDamage, td.mDamageType, &td), &td);
}

double AbilityUnit::Damage(double damage, const TargetData* /*td*/, bool ignoreScale)
{
    if (Field::IsSuspended())
        return 0;
    // Negative damage heals and skips both the scale and temporary health. With damage 100, scale
    // 0.5 and 20 temporary health, health loses 30 but 50 is returned.
    double toHealth = damage;
    if (damage > 0) {
        if (!ignoreScale)
            damage *= mDamageScale;
        toHealth = DamageTempHealth(damage);
    }
    SetHealth(Health() - toHealth);
    return damage;
}

double AbilityUnit::TempHealth() const
{
    return std::accumulate(mTempHealthParts.begin(), mTempHealthParts.end(), 0.0);
}

AbilityUnit::TempHealthNode AbilityUnit::AddTempHealth(double amount)
{
    return mTempHealthParts.insert(mTempHealthParts.end(), amount);
}

void AbilityUnit::RemoveTempHealth(TempHealthNode node)
{
    mTempHealthParts.erase(node);
}

double AbilityUnit::DamageTempHealth(double amount)
{
    // Spent parts stay in the list at about zero, because whoever added them still holds their
    // nodes. With parts 30 and 50, an amount of 40 empties the first, leaves 40 in the second and
    // returns 0.
    for (double& part : mTempHealthParts) {
        if (part < kHealthEpsilon)
            continue;
        const double absorbed = std::min(part, amount);
        part -= absorbed;
        amount -= absorbed;
        if (amount < kHealthEpsilon)
            return 0;
    }
    return amount;
}

UnitData* AbilityUnit::Data() const
{
    return mData.Get();
}

UnitFSMOwner* AbilityUnit::FSMOwner() const
{
    return mFSMOwner.Get();
}

Ref<Node> AbilityUnit::GetAimT() const
{
    const Ref<Node> aim = mT ? mT->TryFind("Aim") : nullptr;
    return aim ? aim : mT;
}

void AbilityUnit::PauseFSM(bool pause)
{
    if (!mFSMOwner)
        return;
    if (pause)
        mFSMOwner->Pause();
    else
        mFSMOwner->Resume();
}

ActiveAbility* AbilityUnit::FindAbility(std::string_view uiName) const
{
    const int index = FindAbilityIndex(uiName);
    return index < 0 ? nullptr : mAbilities[index].get();
}

ActiveAbility* AbilityUnit::FindAbility(int id) const
{
    const auto found = std::ranges::find(mAbilities, id, &ActiveAbility::Id);
    return found == mAbilities.end() ? nullptr : found->get();
}

int AbilityUnit::FindAbilityIndex(std::string_view uiName) const
{
    const auto found = std::ranges::find(mAbilities, uiName, &ActiveAbility::UIName);
    return found == mAbilities.end() ? -1 : static_cast<int>(found - mAbilities.begin());
}

int AbilityUnit::CountEffects(std::string_view effectName) const
{
    // Effects that are dead but still listed count too, whereas RemoveEffect passes over them.
    return static_cast<int>(std::ranges::count(mAbilityEffects, effectName, &AbilityEffect::EffectName));
}

void AbilityUnit::RemoveEffect(std::string_view effectName, int maximum)
{
    // The copy lets Remove change the list. A negative maximum only moves further from 0, so it
    // never stops the loop.
    for (const auto& effect : std::vector(mAbilityEffects)) {
        if (maximum != 0 && !effect->IsDead() && effect->EffectName() == effectName) {
            effect->Remove();
            --maximum;
        }
    }
}
