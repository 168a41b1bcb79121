// One class for each effect type. AbilityEffect::Spawn finds them by name; nothing else sees them.

#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Ability.h"
#include "battle/units/AbilityEffect.h"
#include "battle/units/Enemy.h"
#include "battle/units/Field.h"
#include "battle/units/Hero.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitMan.h"

namespace {

// Adds nothing of its own: the amount, the chain, the particle and the tint all come from the
// base.
class BasicAE : public AbilityEffect {};

/// Holds a status counter one higher.
template <auto Get, auto Set>
class CounterEffect : public AbilityEffect {
protected:
    // A counter rather than a flag lets effects overlap: two silences make 2, and when the first
    // ends the remaining 1 still holds.
    void Start() override { Add(1); }
    void Undo() override { Add(-1); }
    void Add(float amount) { std::invoke(Set, *mTargetUnit, std::invoke(Get, *mTargetUnit) + amount); }
};

using InvulnerableAE = CounterEffect<&AbilityUnit::Invulnerable, &AbilityUnit::SetInvulnerable>;
using SilenceAE = CounterEffect<&AbilityUnit::Silence, &AbilityUnit::SetSilence>;
using DisarmAE = CounterEffect<&AbilityUnit::Disarm, &AbilityUnit::SetDisarm>;

// The size of the step comes from the row: a parameter of 3 adds 3 and later takes the same 3
// away.
class EncasedAE : public CounterEffect<&AbilityUnit::Encased, &AbilityUnit::SetEncased> {
    void Start() override { Add(static_cast<float>(CountParam())); }
    void Undo() override { Add(static_cast<float>(-CountParam())); }
};

/// Ends early when the hero gives itself away by using its ability.
class StealthAE : public CounterEffect<&AbilityUnit::Stealth, &AbilityUnit::SetStealth> {
    // The counter may already be at zero when this ends. Going to -1 would swallow the next
    // stealth, whose Start would only bring it back to 0.
    void Undo() override { mTargetUnit->SetStealth(std::max(mTargetUnit->Stealth() - 1, 0.0f)); }

    void ServerFrameUpdate() override
    {
        // Looks at the counter before the base runs, so a revealed hero's effect ends without
        // another Proc.
        if (!Field::IsSuspended() && mTargetUnit->Stealth() <= 0)
            Remove();
        else
            AbilityEffect::ServerFrameUpdate();
    }
};

/// Adds a percentage to one of the target's multipliers.
template <auto Get, auto Set>
class MultiplierEffect : public AbilityEffect {
protected:
    // Shares are added, not multiplied, so they can end in either order: 1 with 25 and 50 becomes
    // 1.75, and 1.5 once the 25 has gone.
    void Start() override { std::invoke(Set, *mTargetUnit, std::invoke(Get, *mTargetUnit) + PercentParam()); }
    void Undo() override { std::invoke(Set, *mTargetUnit, Settle(std::invoke(Get, *mTargetUnit) - PercentParam())); }
    /// What the multiplier becomes when this effect's share has been taken off.
    virtual float Settle(float value) const { return value; }
};

class AttackSpeedAE : public MultiplierEffect<&AbilityUnit::AttackSpeed, &AbilityUnit::SetAttackSpeed> {
    // Keeps the speed above zero when a share comes off. Start does not pass through here, so the
    // bounds apply on removal only.
    float Settle(float value) const override { return std::clamp(value, 0.001f, 25.0f); }
};

class AttackHealAE : public MultiplierEffect<&AbilityUnit::AttackHeal, &AbilityUnit::SetAttackHeal> {
    // Adding and subtracting floats can leave a value just beside 1; snapping it gives back an
    // exact neutral multiplier.
    float Settle(float value) const override { return std::abs(value - 1) < 0.00001f ? 1 : value; }
};

class OnTapHealAE : public MultiplierEffect<&AbilityUnit::OnTapHeal, &AbilityUnit::SetOnTapHeal> {
    // This one rests at 0, not at 1, so the rounding remainder is cleared around 0.
    float Settle(float value) const override { return std::abs(value) < 0.0001f ? 0 : value; }
};

using OnDamagedHealAE = MultiplierEffect<&AbilityUnit::DamagedHeal, &AbilityUnit::SetDamagedHeal>;

/// Shows an effect's particle and tint on the current enemy, if there is one, instead of on its target.
template <class Base>
class ShownOnEnemy : public Base {
    // Init asks once and keeps the answer. Without an enemy it is null, and neither particle nor
    // tint is shown at the start.
    AbilityUnit* ParticleUnit() const override { return Field::CurrentEnemy(); }

    void Undo() override
    {
        // AbilityEffect::Remove whitens only the target, so the enemy's tint has to be cleared
        // here as well.
        Base::Undo();
        if (Enemy* enemy = Field::CurrentEnemy(); enemy && this->mData.HasTint() && Field::IsClient())
            enemy->SetColor(Color::White());
    }
};

using AttackIncreaseAE = ShownOnEnemy<MultiplierEffect<&AbilityUnit::AttackIncrease, &AbilityUnit::SetAttackIncrease>>;

class DamageScaleAE : public AbilityEffect {
    // An invulnerable target refuses the effect before it is listed, so neither Start nor Undo
    // runs.
    bool CanTarget() const override { return mTargetUnit->Invulnerable() <= 0; }
    // Sets the scale outright instead of adding a share: 50 gives 0.5 and 200 gives 2.
    void Start() override { mTargetUnit->SetDamageScale(PercentParam()); }
    void Undo() override { mTargetUnit->SetDamageScale(1); }
};

/// Grants a number of uses of a protection, and ends when they are used up.
template <auto Get, auto Set>
class CountedProtection : public AbilityEffect {
    int Left() const { return std::invoke(Get, *mTargetUnit); }

    // The count lives on the unit and is shared by all effects of this kind. A negative parameter
    // grants a negative count, which the checks below treat as a kind of its own.
    void Start() override { std::invoke(Set, *mTargetUnit, Left() + CountParam()); }

    void ServerFrameUpdate() override
    {
        if (Field::IsSuspended())
            return;
        AbilityEffect::ServerFrameUpdate();
        if (IsDead())
            return;
        // Ends when the uses are gone, or when the count has the opposite sign to this grant, as
        // with a grant of 2 and a count of -1.
        if (Left() == 0 || (Left() > 0 && CountParam() < 0) || (Left() < 0 && CountParam() > 0))
            Remove();
    }

    void Undo() override
    {
        // Sums what the other effects of this kind granted. This one is still listed while Undo
        // runs, so it has to be left out by hand.
        int granted = 0;
        for (const auto& effect : mTargetUnit->AbilityEffects()) {
            if (const auto* other = dynamic_cast<const CountedProtection*>(effect.get()); other && other != this)
                granted += other->CountParam();
        }
        // With grants of 2 and 3 and all 5 uses left, ending the 2 finds 5 > 3 and leaves 3. When
        // no other effect remains, granted is 0 and so is the result.
        const bool moreIsLeft = (granted >= 1 && Left() > granted) || (granted < 0 && Left() < granted);
        std::invoke(Set, *mTargetUnit, moreIsLeft ? granted : 0);
    }
};

using AbilityBlockAE = CountedProtection<&AbilityUnit::AbilityBlock, &AbilityUnit::SetAbilityBlock>;
using ProtectDeathAE = CountedProtection<&AbilityUnit::ProtectDeath, &AbilityUnit::SetProtectDeath>;
using CheatDeathAE = CountedProtection<&AbilityUnit::CheatDeath, &AbilityUnit::SetCheatDeath>;

class TempHealthAE : public AbilityEffect {
    void Start() override
    {
        // Only the server adds the health: a parameter of 20 on 1000 maximum health gives 200.
        // Elsewhere mNode stays empty and Undo does nothing.
        if (Field::IsServer())
            mNode = mTargetUnit->AddTempHealth(CountParam() * mTargetUnit->MaxHealth() * 0.01);
    }

    void Undo() override
    {
        // Emptying mNode in the same step means the node can be handed back only once.
        if (mNode)
            mTargetUnit->RemoveTempHealth(*std::exchange(mNode, std::nullopt));
    }

    std::optional<AbilityUnit::TempHealthNode> mNode;
};

/// Changes an enemy's statistic. A hero's is kept by its roster record, not by the effect.
class StatAE : public AbilityEffect {
    // Invulnerability turns away only negative changes; a positive one still gets through.
    bool CanTarget() const override { return mData.m_Type != kType::Negative || mTargetUnit->Invulnerable() <= 0; }
    void Start() override { Apply(false); }
    void Undo() override { Apply(true); }

    void Apply(bool isDone)
    {
        // Start and Undo pass the same row and differ only in isDone. For a target that is not an
        // enemy both do nothing.
        if (const Ref<Enemy> enemy = mTargetUnit.As<Enemy>())
            enemy->ApplyPassiveStat(mData, isDone);
    }
};

using TemporaryStatAE = StatAE;

/// Draws the enemy's single attacks to a hero ("h"), turns the enemy to the hero's team ("t"), or both (blank).
class TauntAE : public AbilityEffect {
    void Start() override
    {
        Enemy* enemy = Field::LoadedEnemy();
        Hero* hero = Hero::AsSpawned(mTargetUnit.Get());
        if (!enemy || !hero)
            return;
        // Only the first letter counts. Any letter other than "h" or "t" starts neither taunt.
        const char mode = mData.m_Params.empty() ? ' ' : mData.m_Params.front();
        if (mode == ' ' || mode == 'h')
            hero->GetPlayer()->AddTaunt(hero);
        // Remembered for Undo, which must release the enemy only if it was turned here.
        mIsTeam = mode == ' ' || mode == 't';
        if (mIsTeam)
            enemy->SetPlayerTaunt(*hero->GetPlayer());
    }

    // Undo uses the loaded enemy without a check, so the removal has to wait until there is one.
    bool CanRemove() const override { return Field::LoadedEnemy() != nullptr; }

    void Undo() override
    {
        Hero* hero = Hero::AsSpawned(mTargetUnit.Get());
        if (!hero)
            return;
        hero->GetPlayer()->RemoveTaunt(hero);
        if (mIsTeam)
            Field::LoadedEnemy()->RemovePlayerTaunt(*hero->GetPlayer());
    }

    bool mIsTeam = false;
};

/// Keeps a weak point open, on one enemy after another. It does not age between enemies.
class WeaknessIndicatorAE : public AbilityEffect {
    // Refuses players run by the AI; a target that has no player is accepted.
    bool CanTarget() const override { return !mTargetUnit->GetPlayer() || !mTargetUnit->GetPlayer()->IsAI(); }

    void Start() override
    {
        // With "t" as the third field the effect outlives its target's death.
        mDeathPersist = TextParam(2) == "t";
        _Apply();
    }

    void ServerFrameUpdate() override
    {
        // Returning before the base update is what stops the clock while no enemy is loaded.
        if (Field::IsSuspended() || !Field::LoadedEnemy())
            return;
        // Also catches an effect that started with no enemy loaded: mEnemy is null then, and the
        // first one to arrive is taken up here.
        if (Field::LoadedEnemy() != mEnemy.Get())
            _Apply();
        AbilityEffect::ServerFrameUpdate();
    }

    void Undo() override
    {
        if (mEnemy && mData.HasTint())
            mEnemy->SetColor(Color::White());
    }

    void _Apply()
    {
        mEnemy = Field::LoadedEnemy();
        if (!mEnemy)
            return;
        // The indicator gets only the time that is left: with a duration of 10, an enemy that
        // comes after 4 seconds gets 6.
        mEnemy->AddActiveWeaknessIndicator({NumberParam(0), NumberParam(1), 0}, mData.m_Duration - mTime);
        if (mData.HasTint())
            mEnemy->SetColor(mData.m_Color);
    }

    Ref<Enemy> mEnemy;
};

/// Keeps another effect running while the target's health is on one side of a threshold.
class MissingHealthProcAE : public AbilityEffect {
    void ServerFrameUpdate() override
    {
        if (Field::IsSuspended())
            return;
        // Its time does not run out under a linked effect.
        if (mAbilityLink && mData.m_Duration >= 0 && mTime + Time::Delta() >= mData.m_Duration)
            mTime -= Time::Delta();
        // The base adds back the delta just taken off, so the time stands still short of the
        // duration while the check for the target's death still runs.
        AbilityEffect::ServerFrameUpdate();
        if (IsDead())
            return;

        if (!IsPastThreshold()) {
            if (mAbilityLink) {
                // Ends only the linked effect, not this one. With mTriggered cleared, it starts
                // again the next time the threshold is passed.
                Undo();
                mTriggered = false;
            }
        } else if (!mTriggered) {
            // May give null when the linked effect is refused. mTriggered is set all the same, so
            // the next frame past the threshold reaches the last branch and removes this effect.
            mAbilityLink = SpawnLinked(TextParam(1));
            mTriggered = true;
        } else if (!mAbilityLink || mAbilityLink->IsDead()) {
            // The linked effect ended by itself or never came about, so there is nothing left to
            // keep running.
            Remove();
        }
    }

    void Undo() override
    {
        if (const auto link = std::exchange(mAbilityLink, nullptr))
            link->Remove();
    }

    bool IsPastThreshold() const
    {
        const float health = mTargetUnit->HealthFraction();
        // With 30, "u" holds from 0.3 of full health upwards, and anything else from 0.3
        // downwards. Exactly 0.3 counts for both.
        return TextParam(2) == "u" ? PercentParam() <= health : PercentParam() >= health;
    }

    std::shared_ptr<AbilityEffect> mAbilityLink;
    bool mTriggered = false;
};

/// Grows the caster, holds it, and shrinks it again; the parameters are the factor and the two turning points.
class ScaleAE : public AbilityEffect {
    static inline const Vec3 kOriginalScale{Hero::kLocalScale};

    void ServerFrameUpdate() override
    {
        if (Field::IsSuspended() || !mCasterUnit || mCasterUnit->IsDead() || !mCasterUnit->Obj())
            return;
        // Set before the base update, because that may end the effect, and Undo's original scale
        // must be the last one written.
        mCasterUnit->SetScale(CurrentScale());
        AbilityEffect::ServerFrameUpdate();
    }

    void Undo() override
    {
        if (mCasterUnit && mCasterUnit->Obj())
            mCasterUnit->SetScale(kOriginalScale);
    }

    Vec3 CurrentScale() const
    {
        // Only x and y grow; z stays 1.
        const Vec3 grown{Vec2(NumberParam(0) * Hero::kLocalScale), 1};
        // With "2,0.2,0.8" and a duration of 10, the caster grows to double size until 2, holds it
        // until 8 and is back at 10. At 9 it is halfway down.
        const float grownAt = mData.m_Duration * NumberParam(1);
        const float shrinksAt = mData.m_Duration * NumberParam(2);
        // The strict comparison keeps a turning point of 0 away from the division.
        if (mTime < grownAt)
            return Lerp(kOriginalScale, grown, mTime / grownAt);
        if (mTime > shrinksAt)
            return Lerp(grown, kOriginalScale, (mTime - shrinksAt) / (mData.m_Duration - shrinksAt));
        return grown;
    }
};

class DeathAE : public AbilityEffect {
    void Start() override
    {
        // The blow falls on the caster, not on the target, and as soon as the effect starts.
        if (mCasterUnit)
            mCasterUnit->Damage(std::numeric_limits<double>::max(), nullptr, true);
    }
};

/// Does something more each time the row's amount is applied.
class ProcEffect : public AbilityEffect {
    // Final, so that subclasses add to the amount through OnProc and cannot replace it. OnProc
    // runs even when the row's damage is 0 and the base applies nothing.
    void Proc() final
    {
        AbilityEffect::Proc();
        OnProc();
    }

    virtual void OnProc() = 0;
};

class LifeStealAE : public ProcEffect {
    void OnProc() override
    {
        // Heals by a share of the caster's maximum health, whatever the hit did: 5 with 1000 gives
        // -50 damage. A caster at zero health gets nothing.
        if (mCasterUnit && mCasterUnit->Health() > 0)
            mCasterUnit->Damage(-(PercentParam() * mCasterUnit->MaxHealth()));
    }
};

class CleanseAE : public ProcEffect {
    // Each effect goes through Remove, so its changes are undone rather than just dropped from the
    // list.
    void OnProc() override { RemoveAllNegative(*mTargetUnit); }
};

class CooldownAE : public ProcEffect {
    void OnProc() override
    {
        const Hero* hero = Hero::AsSpawned(mTargetUnit.Get());
        // Seconds are the default: "3" takes off 3. "25,p" takes a quarter of the cooldown, which
        // is 3 seconds of 12.
        const bool flat = TextParam(1) != "p";
        if (ActiveAbility* ability = hero ? hero->GetActiveAbility() : nullptr)
            ability->ReduceTimer(flat ? NumberParam() : PercentParam(), flat);
    }
};

class DamageEnemyProjectilesAE : public ProcEffect {
    void OnProc() override
    {
        // The effect's own target plays no part here; the enemy shots are taken from the whole
        // field.
        for (const auto& shot : UnitMan::self->UnitsOf<ShotUnit>(Unit::kType::EnemyShot))
            shot->Interacted(NumberParam(), false);
    }
};

class TapDamageBossAE : public ShownOnEnemy<ProcEffect> {
    void OnProc() override
    {
        Enemy* enemy = Field::LoadedEnemy();
        if (!enemy)
            return;
        // Replaces the amount that the base has just used, so it must come after it. A parameter
        // of 150 and an average tap of 200 give 300.
        mTargetData->mDamage = NumberParam() * PlayerMan::self->GetAvePlayerTapDamage() * 0.01;
        enemy->TryDamage(*mTargetData);
    }
};

class ReviveHeroAE : public ProcEffect {
    // Without "t" the base removes the effect as soon as it sees the hero's health at zero, before
    // any Proc could revive it.
    void Start() override { mDeathPersist = TextParam(0) == "t"; }

    void OnProc() override
    {
        if (const Ref<Hero> hero = mTargetUnit.As<Hero>())
            hero->ReviveHero();
    }
};

// The name is taken from the macro's argument and must be the effect type followed by "AE". A type
// with no entry in this list makes AbilityEffect::Spawn log an error and return null.
#define REGISTER_EFFECT(Type) const Registry<AbilityEffect>::Entry<Type> k##Type(#Type)

REGISTER_EFFECT(BasicAE);
REGISTER_EFFECT(InvulnerableAE);
REGISTER_EFFECT(LifeStealAE);
REGISTER_EFFECT(CleanseAE);
REGISTER_EFFECT(CooldownAE);
REGISTER_EFFECT(DamageScaleAE);
REGISTER_EFFECT(AttackSpeedAE);
REGISTER_EFFECT(WeaknessIndicatorAE);
REGISTER_EFFECT(TauntAE);
REGISTER_EFFECT(StatAE);
REGISTER_EFFECT(TapDamageBossAE);
REGISTER_EFFECT(AbilityBlockAE);
REGISTER_EFFECT(TempHealthAE);
REGISTER_EFFECT(MissingHealthProcAE);
REGISTER_EFFECT(AttackIncreaseAE);
REGISTER_EFFECT(DamageEnemyProjectilesAE);
REGISTER_EFFECT(SilenceAE);
// The same class as StatAE under a second name, because the lookup goes by the type's name.
REGISTER_EFFECT(TemporaryStatAE);
REGISTER_EFFECT(DisarmAE);
REGISTER_EFFECT(EncasedAE);
REGISTER_EFFECT(StealthAE);
REGISTER_EFFECT(DeathAE);
REGISTER_EFFECT(ScaleAE);
REGISTER_EFFECT(ReviveHeroAE);
REGISTER_EFFECT(AttackHealAE);
REGISTER_EFFECT(ProtectDeathAE);
REGISTER_EFFECT(CheatDeathAE);
REGISTER_EFFECT(OnDamagedHealAE);
REGISTER_EFFECT(OnTapHealAE);

} // namespace
