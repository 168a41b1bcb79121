/*
 * Holds the state that abilities, effects and behaviour graphs share about a fighting unit, and
 * declares the path by which damage reaches its health. Effects change that state through plain
 * getters and setters, while damage goes through TryDamage, AdjustDamage, Damage and SetHealth in
 * that order. Derived units must supply AdjustDamage and may override the empty hooks to react to
 * actions, animations and state changes. The unit shares ownership of its abilities and effects;
 * the lookups hand out plain pointers to them.
 */
#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityTypes.h"
#include "battle/units/TargetData.h"
#include "battle/units/Unit.h"

#include <array>
#include <list>

class AbilityEffect;
class ActiveAbility;
class GfxSpriteAnim;
class UnitData;
class UnitFSMOwner;

/// A unit that fights: health, the counters and multipliers that effects change, abilities, and the road every hit
/// takes.
class AbilityUnit : public Unit {
public:
    // Each value is an index into mStatusBuffs, so the order matters. Entries before ToHitChance
    // start at 0 and those from it on start at 1; a new switch therefore belongs before
    // ToHitChance and a new factor after it. TotalStatusBuffs must directly follow the last real
    // entry, since it sizes the array.
    enum class kStatusBuffs {
        Invulnerable,
        Silence,
        Disarm,
        Encased,
        Stealth,
        Indestructible,
        ToHitChance,
        ManaGain,
        AttackSpeed,
        DealtMagicalDamage,
        DealtPhysicalDamage,
        RecievedPhysicalDamage,
        RecievedMagicalDamage,
        AttackHeal,
        TotalStatusBuffs,
        OnOffCount = ToHitChance,
    };

    using TempHealthNode = std::list<double>::iterator;

    /// Amounts of health closer than this count as equal.
    static constexpr double kHealthEpsilon = 0.00001;

    AbilityUnit(Ref<Node> transform, kType type);

    void ServerFrameUpdate() override;
    void ClientFrameUpdate() override;

    // The hooks from here to UseAbility do nothing by default, so a derived unit overrides just
    // the ones it reacts to.
    virtual void ResetPos() {}
    /// Drops the effects without undoing them and marks the unit dead.
    virtual void Destruct();
    virtual void Action(std::string_view /*name*/) {}
    virtual void OnFSMStateEnter(const std::string& /*stateName*/) {}
    virtual void OnAbilityAction(ActiveAbility* /*ability*/, AbilityTargets /*facingTargetOverride*/) {}
    virtual void OnAnimAction(const std::string& /*animName*/, bool /*isLoop*/, float /*scaleFPS*/) {}
    virtual GfxSpriteAnim* GetGfxSpriteAnim() const { return nullptr; }
    virtual void SetColor(Color /*color*/) {}
    // Defaults to the unit's own node. TargetData::Aim uses it in place of GetAimT when a shot is
    // to start from the spawn point.
    virtual Ref<Node> GetSpawnT() const { return mT; }
    virtual bool IsFinished() const { return false; }
    virtual void Attack() {}
    virtual void UseAbility(ActiveAbility& /*ability*/) {}

    virtual double Health() const { return mHealth; }
    virtual void SetHealth(double health);
    virtual double MaxHealth() const { return mHealthMax; }
    virtual void SetMaxHealth(double maxHealth) { mHealthMax = maxHealth; }
    // Needs a maximum above zero. Health and maximum both start at 0, and 0 / 0 is not a number.
    float HealthFraction() const { return static_cast<float>(Health() / MaxHealth()); }

    /// Adjusts the record's damage and applies it. Gives the amount taken, temporary health included.
    virtual double TryDamage(const TargetData& td);
    // TryDamage calls this before Damage, passing the full record. A direct call to Damage skips
    // it.
    virtual double AdjustDamage(double damage, kDamageType type, const TargetData* td) = 0;
    // Returns the damage after scaling, including the part that temporary health absorbed.
    // ignoreScale leaves out mDamageScale alone; temporary health still absorbs.
    virtual double Damage(double damage, const TargetData* td = nullptr, bool ignoreScale = false);

    virtual double TempHealth() const;
    // The returned node is the caller's handle for RemoveTempHealth. It stays valid while other
    // parts come and go, and must be given back to the same unit once at most.
    virtual TempHealthNode AddTempHealth(double amount);
    virtual void RemoveTempHealth(TempHealthNode node);
    /// Gives what the temporary health could not absorb.
    virtual double DamageTempHealth(double amount);

    // Throws std::out_of_range for TotalStatusBuffs, which is a size and not a slot.
    float GetStatusBuff(kStatusBuffs buff) const { return mStatusBuffs.at(static_cast<std::size_t>(buff)); }
    // Replaces the value and adds nothing. Effects that stack must read the slot, change the
    // number and write it back.
    void SetStatusBuff(kStatusBuffs buff, float value) { mStatusBuffs.at(static_cast<std::size_t>(buff)) = value; }
    float Invulnerable() const { return GetStatusBuff(kStatusBuffs::Invulnerable); }
    virtual void SetInvulnerable(float value) { SetStatusBuff(kStatusBuffs::Invulnerable, value); }
    float Disarm() const { return GetStatusBuff(kStatusBuffs::Disarm); }
    void SetDisarm(float value) { SetStatusBuff(kStatusBuffs::Disarm, value); }
    float Silence() const { return GetStatusBuff(kStatusBuffs::Silence); }
    void SetSilence(float value) { SetStatusBuff(kStatusBuffs::Silence, value); }
    float Encased() const { return GetStatusBuff(kStatusBuffs::Encased); }
    void SetEncased(float value) { SetStatusBuff(kStatusBuffs::Encased, value); }
    float Stealth() const { return GetStatusBuff(kStatusBuffs::Stealth); }
    void SetStealth(float value) { SetStatusBuff(kStatusBuffs::Stealth, value); }
    float Indestructible() const { return GetStatusBuff(kStatusBuffs::Indestructible); }
    void SetIndestructible(float value) { SetStatusBuff(kStatusBuffs::Indestructible, value); }

    // Reads mAttackSpeed, not the AttackSpeed slot of mStatusBuffs; the two are independent. The
    // same holds for AttackHeal below.
    float AttackSpeed() const { return mAttackSpeed; }
    void SetAttackSpeed(float value) { mAttackSpeed = value; }
    float AttackIncrease() const { return mAttackIncrease; }
    void SetAttackIncrease(float value) { mAttackIncrease = value; }
    float AttackHeal() const { return mAttackHeal; }
    void SetAttackHeal(float value) { mAttackHeal = value; }
    float OnTapHeal() const { return mOnTapHeal; }
    void SetOnTapHeal(float value) { mOnTapHeal = value; }
    float DamagedHeal() const { return mDamagedHeal; }
    void SetDamagedHeal(float value) { mDamagedHeal = value; }
    float DamageScale() const { return mDamageScale; }
    void SetDamageScale(float value) { mDamageScale = value; }
    int AbilityBlock() const { return mAbilityBlock; }
    void SetAbilityBlock(int count) { mAbilityBlock = count; }
    int ProtectDeath() const { return mProtectDeath; }
    void SetProtectDeath(int count) { mProtectDeath = count; }
    int CheatDeath() const { return mCheatDeath; }
    void SetCheatDeath(int count) { mCheatDeath = count; }
    void SetAnimAbilityName(std::string name) { mAnimAbilityName = std::move(name); }
    void SetAnimFacingTargetOverride(AbilityTargets targets) { mAnimFacingTargetOverride = targets; }

    /// Null until the unit has loaded, and again once its scene object is gone.
    UnitData* Data() const;
    UnitFSMOwner* FSMOwner() const;
    const Ref<Node>& UIT() const { return mUIT; }
    // The child node named "Aim", or the unit's own node if it has no such child. Null when the
    // unit has no node.
    Ref<Node> GetAimT() const;
    void PauseFSM(bool pause);
    virtual int NetUnitId() const { return 0; }

    std::vector<std::shared_ptr<ActiveAbility>>& Abilities() { return mAbilities; }
    // The pointer is not owned by the caller; keep it no longer than the ability stays in
    // Abilities(). Null if nothing matches, and the first match wins when names repeat.
    ActiveAbility* FindAbility(std::string_view uiName) const;
    ActiveAbility* FindAbility(int id) const;
    int FindAbilityIndex(std::string_view uiName) const;

    std::vector<std::shared_ptr<AbilityEffect>>& AbilityEffects() { return mAbilityEffects; }
    int CountEffects(std::string_view effectName) const;
    /// Ends up to `maximum` effects of that name; a negative maximum ends them all.
    void RemoveEffect(std::string_view effectName, int maximum);

protected:
    Ref<UnitData> mData;
    Ref<UnitFSMOwner> mFSMOwner;
    bool mFSMSuspended = false;
    // May be the same node as mT. Destruct destroys it separately just when it differs.
    Ref<Node> mUIT;
    float mAttackSpeed = 1;
    float mAttackIncrease = 1;
    float mAttackHeal = 1; // 1 plus the share of maximum health healed after each attack.
    float mDamagedHeal = 0;
    float mOnTapHeal = 0;
    // A list because each TempHealthNode must stay valid while other parts are added or erased.
    std::list<double> mTempHealthParts; // Oldest first.
    double mHealth = 0;
    double mHealthMax = 0;
    // Zeroed here; the constructor then raises the slots from ToHitChance on to 1.
    std::array<float, static_cast<std::size_t>(kStatusBuffs::TotalStatusBuffs)> mStatusBuffs{};
    // Multiplies damage above zero in Damage; healing is not scaled.
    float mDamageScale = 1;
    int mAbilityBlock = 0;
    int mProtectDeath = 0;
    int mCheatDeath = 0;
    std::vector<std::shared_ptr<ActiveAbility>> mAbilities;
    // May change while effects are being updated, so code that calls into effects walks it by
    // index or through a copy.
    std::vector<std::shared_ptr<AbilityEffect>> mAbilityEffects;
    // Set together with mAnimFacingTargetOverride just before OnAnimAction, so that neither keeps
    // the value of an earlier animation.
    std::string mAnimAbilityName;
    AbilityTargets mAnimFacingTargetOverride = AbilityTargets::None;
};
