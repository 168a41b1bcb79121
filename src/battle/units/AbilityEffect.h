#pragma once

#include "app/Prelude.h"
#include "battle/units/TargetData.h"
#include "battle/units/UnitData.h"

class ParticleEffect;
class Unit;

/// One effect row running on one unit: it counts its duration, applies its amount, shows its particle and tint, and
/// keeps a chained effect alive. The classes in AbilityEffectTypes.cpp add what each effect type changes and undoes.
class AbilityEffect : public std::enable_shared_from_this<AbilityEffect> {
public:
    using kEffectType = EffectType;
    using kEffectStat = EffectStat;
    using kType = EffectPolarity;

    /// Starts the effect on the record's target. Gives null when there is no row, or the effect is refused or blocked.
    static std::shared_ptr<AbilityEffect> Spawn(const EffectRow* row, const TargetData& td);
    static void RemoveAllNegative(AbilityUnit& unit);

    virtual ~AbilityEffect();

    virtual void ClientFrameUpdate();
    virtual void ServerFrameUpdate();
    /// Ends the effect and undoes it; a second call does nothing.
    void Remove();
    /// Leaves the target's list without undoing anything.
    void Destruct();

    const EffectRow& Data() const { return mData; }
    const std::string& EffectName() const { return mData.m_Name; }
    bool IsDead() const { return mIsDead; }
    bool TargetSpawnT() const { return mTargetSpawnT; }
    void SetTargetSpawnT(bool useSpawnT) { mTargetSpawnT = useSpawnT; }

protected:
    virtual bool CanTarget() const { return true; }
    /// Where the particles and the tint are shown; may be null.
    virtual AbilityUnit* ParticleUnit() const;
    /// The type's own change to the target; not run for a blocked effect.
    virtual void Start() {}
    virtual void Proc();
    /// False puts a removal off until a later frame.
    virtual bool CanRemove() const { return true; }
    /// Takes back what Start did.
    virtual void Undo() {}

    /// Starts a row that shares this effect's hit record.
    std::shared_ptr<AbilityEffect> SpawnLinked(std::string_view effectName) const;

    /// The comma-separated fields of the row's parameters; a missing or malformed one reads as "" or 0.
    std::string_view TextParam(std::size_t index) const;
    float NumberParam(std::size_t index = 0) const;
    int CountParam() const { return ToInt(NumberParam()); }
    float PercentParam() const { return NumberParam() * 0.01f; }

    EffectRow mData;
    std::shared_ptr<TargetData> mTargetData;
    Ref<AbilityUnit> mCasterUnit;
    Ref<AbilityUnit> mTargetUnit;
    float mTime = 0;
    bool mDeathPersist = false;

private:
    static std::shared_ptr<AbilityEffect> Spawn(const EffectRow* row, std::shared_ptr<TargetData> td);

    void Init();
    void StartChain();
    bool EndsWithTarget() const;
    bool HasRunOut() const { return mData.m_Duration >= 0 && mTime >= mData.m_Duration; }
    double ProcAmount() const;
    Ref<ParticleEffect> StartParticle(const Ref<Node>& particle) const;

    float mTimer = 0;
    std::vector<std::shared_ptr<AbilityEffect>> mAppliedSubEffects;
    bool mHasStarted = false;
    bool mIsDead = false;
    Ref<ParticleEffect> mParticle;
    bool mTargetSpawnT = false;
    Ref<AbilityUnit> mParticleUnit;
    /// An enemy's poison goes on hurting a hero after that enemy has left the field.
    std::shared_ptr<Unit> mHeldEnemy;
};
