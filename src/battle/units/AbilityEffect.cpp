/*
 * Runs an effect from its row to its end. Spawn creates the class named after the effect type,
 * fills it in, puts it on the target's list and calls Init, which may use up a block, start a
 * chained effect and then call the type's Start. The frame updates count the time, and the
 * server's also applies the amount through Proc. Remove undoes the effect and its chain, while
 * Destruct only takes it off the list. Linked effects share one TargetData, so Proc writes its
 * damage fields anew before each hit.
 */
#include "battle/units/AbilityEffect.h"

#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/Hero.h"
#include "profile/RosterHero.h"
#include "ui/effects/ParticleEffect.h"

std::shared_ptr<AbilityEffect> AbilityEffect::Spawn(const EffectRow* row, const TargetData& td)
{
    // Copies the record, because Proc overwrites its damage and the caller's must stay as it was.
    return Spawn(row, std::make_shared<TargetData>(td));
}

std::shared_ptr<AbilityEffect> AbilityEffect::Spawn(const EffectRow* row, std::shared_ptr<TargetData> td)
{
    if (!row || !td->mTargetUnit)
        return nullptr;
    // The type Stat gives "StatAE", which must match a name registered in AbilityEffectTypes.cpp.
    const std::string className = Format("{0}AE", row->m_EffectType);
    const std::shared_ptr<AbilityEffect> effect = Registry<AbilityEffect>::Create(className);
    if (!effect) {
        Log::Error("There is no effect class " + className);
        return nullptr;
    }

    effect->mData = *row;
    effect->mCasterUnit = td->mCasterUnit;
    effect->mTargetUnit = td->mTargetUnit;
    effect->mTargetSpawnT = td->mTargetSpawnT;
    if (td->mCasterUnit.As<Enemy>() && !td->mTargetUnit.As<Enemy>())
        effect->mHeldEnemy = td->mCasterUnit->shared_from_this();
    // Moved last, since the lines above still read td. CanTarget comes after that because its
    // overrides look at mData and mTargetUnit.
    effect->mTargetData = std::move(td);
    if (!effect->CanTarget())
        return nullptr;

    // Listed before Init, so that a blocked effect can take itself off again through Destruct.
    effect->mTargetUnit->AbilityEffects().push_back(effect);
    effect->Init();
    return effect->mIsDead ? nullptr : effect;
}

void AbilityEffect::RemoveAllNegative(AbilityUnit& unit)
{
    // Walks a copy, because Remove erases from the unit's own list.
    for (const auto& effect : std::vector(unit.AbilityEffects())) {
        if (effect->mData.m_Type == kType::Negative)
            effect->Remove();
    }
}

AbilityEffect::~AbilityEffect() = default;

AbilityUnit* AbilityEffect::ParticleUnit() const
{
    return mTargetUnit.Get();
}

void AbilityEffect::Init()
{
    mParticleUnit = ParticleUnit();
    // Each blocked effect costs one charge. Destruct is enough, since Start has not run and there
    // is nothing to undo.
    if (mData.m_Type == kType::Negative && mTargetUnit->AbilityBlock() >= 1) {
        mTargetUnit->SetAbilityBlock(mTargetUnit->AbilityBlock() - 1);
        return Destruct();
    }

    // The first Proc therefore comes after one full interval, not at once.
    mTimer = mData.m_ProcTime;
    if (mParticleUnit && mData.HasTint() && Field::IsClient())
        mParticleUnit->SetColor(mData.m_Color);
    mParticle = StartParticle(mData.m_Particle);
    StartChain();
    // The chained effect may have ended this one.
    mHasStarted = !mIsDead;
    if (mHasStarted)
        Start();
}

void AbilityEffect::StartChain()
{
    if (mData.m_NextEffect.empty())
        return;
    const auto next = SpawnLinked(mData.m_NextEffect);
    if (!next)
        return;
    Hero* hero = Hero::AsSpawned(mTargetUnit.Get());
    // StatAE changes only enemies, so a hero's temporary statistic has to be added here, as
    // Ability::Use does for a row used directly.
    if (hero && next->mData.m_EffectType == kEffectType::TemporaryStat && Field::IsServer())
        hero->AddTempStat(next->mData);
    mAppliedSubEffects.push_back(next);
}

std::shared_ptr<AbilityEffect> AbilityEffect::SpawnLinked(std::string_view effectName) const
{
    const UnitData* data = mCasterUnit ? mCasterUnit->Data() : nullptr;
    return data ? Spawn(data->GetEffect(effectName), mTargetData) : nullptr;
}

Ref<ParticleEffect> AbilityEffect::StartParticle(const Ref<Node>& particle) const
{
    if (!particle || !mParticleUnit)
        return {};
    const Ref<Node> anchor = mTargetSpawnT ? mParticleUnit->GetSpawnT() : mParticleUnit->GetAimT();
    return anchor ? Field::StartParticle(particle, anchor->Position()) : nullptr;
}

bool AbilityEffect::EndsWithTarget() const
{
    return mTargetUnit && mTargetUnit->Health() <= 0 && !mDeathPersist;
}

void AbilityEffect::ServerFrameUpdate()
{
    if (Field::IsSuspended() || Field::IsPaused())
        return;
    if (EndsWithTarget())
        return Remove();

    mTime += Time::Delta();
    // The end is tested before the interval: a duration of 6 with an interval of 2 applies at
    // about 2 and 4, then ends. An interval of 0 applies once, at the end. A negative duration
    // never runs out.
    if (HasRunOut()) {
        if (mData.m_ProcTime == 0)
            Proc();
        return Remove();
    }
    if (mData.m_ProcTime > 0) {
        mTimer -= Time::Delta();
        if (mTimer <= 0) {
            mTimer = mData.m_ProcTime;
            Proc();
        }
    }
}

void AbilityEffect::ClientFrameUpdate()
{
    mTime += Time::Delta();
    if (EndsWithTarget() || HasRunOut())
        Remove();
}

void AbilityEffect::Proc()
{
    if (mData.m_Damage == 0)
        return;
    mTargetData->mDamageType = mData.m_DamageType;
    mTargetData->mDamage = ProcAmount();
    mTargetUnit->TryDamage(*mTargetData);
}

double AbilityEffect::ProcAmount() const
{
    // The row holds a percentage, so 150 means 1.5 times the statistic chosen below, or plain 1.5
    // where no statistic applies.
    const double amount = static_cast<double>(mData.m_Damage) * 0.01f;
    const Hero* casterHero = Hero::AsSpawned(mCasterUnit.Get());
    const Hero* targetHero = Hero::AsSpawned(mTargetUnit.Get());
    const auto stat = [this](const Hero* hero) {
        return hero->GetRosterHero()->GetFinalStat(static_cast<RosterHero::kStat>(mData.m_HeroDamStat + 1));
    };

    if (mData.m_DamageType == kDamageType::True)
        return casterHero && targetHero ? amount * stat(targetHero) : amount;
    // Healing is negative damage: 20 on a unit other than a hero, with 500 maximum health, gives
    // -100.
    if (mData.m_DamageType == kDamageType::Heal)
        return -(amount * (targetHero ? stat(targetHero) : mTargetUnit->MaxHealth()));
    if (casterHero)
        return amount * stat(casterHero) * casterHero->AttackIncrease();
    if (const Ref<Enemy> enemy = mCasterUnit.As<Enemy>()) {
        // A control of -1 means that none applies, and the factor stays 1.
        const float control = mData.m_EnemyWebControl == -1 ? 1 : enemy->GetAttackControl(mData.m_EnemyWebControl);
        return amount * enemy->GetBossDamage() * control;
    }
    return amount;
}

void AbilityEffect::Remove()
{
    // When CanRemove refuses, nothing has changed yet and the effect stays listed, so a later
    // frame can try again.
    if (mIsDead || !CanRemove())
        return;
    // Destruct may drop the list's reference, which can be the last one; this keeps the object
    // alive until the method returns.
    const auto held = shared_from_this();
    // Dead from here on, because undoing one effect can set off a cleanse that comes back to it.
    mIsDead = true;
    // An effect ended by its own chain never ran Start, so its Undo must not run either.
    if (mHasStarted && mTargetUnit)
        Undo();
    if (mTargetUnit && mData.HasTint() && Field::IsClient())
        mTargetUnit->SetColor(Color::White());
    // The list is emptied before the loop, so nothing that a removal sets off can alter it
    // underneath.
    for (const auto& effect : std::exchange(mAppliedSubEffects, {}))
        effect->Remove();
    StartParticle(mData.m_EndParticle);
    Destruct();
}

void AbilityEffect::Destruct()
{
    const auto held = shared_from_this();
    if (mTargetUnit)
        std::erase(mTargetUnit->AbilityEffects(), held);
    if (mParticle && mData.m_Duration > 0)
        mParticle->Kill();
    mIsDead = true;
}

std::string_view AbilityEffect::TextParam(std::size_t index) const
{
    // For "a,b,c" and index 1 the loop leaves "b,c", and the last split gives "b".
    std::string_view rest = mData.m_Params;
    for (; index > 0; --index)
        rest = SplitOnce(rest, ',').second;
    return SplitOnce(rest, ',').first;
}

float AbilityEffect::NumberParam(std::size_t index) const
{
    return ParseNumber<float>(TextParam(index)).value_or(0);
}
