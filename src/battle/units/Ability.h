#pragma once

#include "app/Prelude.h"
#include "battle/units/TargetData.h"
#include "battle/units/UnitData.h"

/// One ability row on a unit. A plain Ability has no timer: it is a child, used together with its parent.
class Ability : public std::enable_shared_from_this<Ability> {
public:
    using kFlags = AbilityFlags;
    using kTrigger = AbilityTrigger;
    using kSecondaryTrigger = AbilitySecondaryTrigger;
    using kTargets = AbilityTargets;

    /// Adds the row to the unit's abilities or, for a permanent statistic, applies it to its targets at once.
    static void Spawn(AbilityUnit* unit, int abilityIndex);

    Ability(AbilityRow row, AbilityUnit& unit);
    virtual ~Ability();

    /// Starts the effect on the record's target, unless that is a hero who dodges it.
    void Use(const TargetData& td) const;
    virtual void Reset() {}

    const AbilityRow& Data() const { return mData; }
    int Id() const { return mData.Id(); }
    const EffectRow* GetEffect() const;
    bool IsHeal() const;
    const std::string& ShotName() const { return mData.m_ShotName; }
    bool Single() const { return mData.m_SingleInstance; }
    kTargets Targets() const { return mData.m_Targets; }
    kTrigger Trigger() const { return mData.m_Trigger; }
    float TriggerParm() const { return mData.m_TriggerParm; }
    kSecondaryTrigger SecondaryTrigger() const { return mData.m_SecondaryTrigger; }
    float SecondaryTriggerParm() const { return mData.m_SecondaryTriggerParm; }

protected:
    AbilityRow mData;
    Ref<AbilityUnit> mUnit;
};

/// An ability with a cooldown and the state of its secondary trigger.
class ActiveAbility : public Ability {
public:
    ActiveAbility(const AbilityRow& row, AbilityUnit& unit, std::span<const AbilityRow> children = {});

    void FrameUpdate();
    /// Whether a trigger that reached the ability fires it; fromTeam says that the event was a team mate's.
    bool CheckSecondaryTriggers(bool fromTeam);

    void ResetReady(float scale);
    void Activated() { mTimer = mCooldown; }
    /// Takes seconds off the timer or, when not flat, a fraction of the cooldown.
    void ReduceTimer(float time, bool flat) { mTimer -= flat ? time : mCooldown * time; }
    void DisplaceTimer(float displacement) { mTimer += displacement; }
    void Reset() override;

    const std::string& UIName() const { return mUIName; }
    float Timer() const { return mTimer; }
    float Cooldown() const { return mCooldown; }
    const std::vector<std::shared_ptr<Ability>>& Children() const { return mChildren; }
    bool IsReady() const { return mIsReady; }
    /// Marks a health threshold as crossed, so that it fires once per crossing.
    bool IsTriggered() const { return mIsTriggered; }
    void SetIsTriggered(bool triggered) { mIsTriggered = triggered; }

private:
    bool CountTrigger();

    std::string mUIName;
    bool mIsReady = false;
    float mTimer;
    float mCooldown;
    int mTriggerCount = 0;
    std::vector<std::shared_ptr<Ability>> mChildren;
    bool mIsTriggered = false;
};
