#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityTypes.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

/// A tag on a unit that an ability can ask for. Its name is its identity; an empty one is no trait.
using Trait = std::string;
using TraitList = std::vector<Trait>;

/// Member names joined by "|".
void ReadField(const FieldValue& value, AbilityTargets& field);

/// When an ability fires, at whom, and with which effect or shot. A row without a name is a child of the row above it.
struct AbilityRow {
    enum class TraitConditions {
        None,
        AffectsOnly,
        CountExists,
        CountDoesNotExist,
    };

    void Bind(Fields& f);

    /// The leading digit of the name, or -1.
    int Id() const;
    /// "3,Shield Bash" gives "Shield Bash".
    std::string UIName() const;
    AbilityTargets TargetsEnemy() const { return m_Targets; }
    bool HasStarLevel(int starLevel) const;

    std::string m_Name;
    AbilityFlags m_Flags = AbilityFlags::StarLast;
    float m_Cooldown = 0;
    std::string m_ShotName;
    AbilityTrigger m_Trigger = AbilityTrigger::Timed;
    float m_TriggerParm = 0;
    AbilitySecondaryTrigger m_SecondaryTrigger = AbilitySecondaryTrigger::Always;
    float m_SecondaryTriggerParm = 0;
    AbilityTargets m_Targets = AbilityTargets::None;
    std::string m_EffectName;
    int m_EffectId = 0;
    bool m_SingleInstance = false;
    TraitConditions mTraitCondition = TraitConditions::None;
    TraitList mTraits;
};

/// What an applied effect does, for how long, and how it looks.
struct EffectRow {
    void Bind(Fields& f);

    bool HasTint() const { return m_Color.a != 0; }

    int m_Id = 0;
    std::string m_Name;
    EffectType m_EffectType = EffectType::Basic;
    EffectStat m_EffectStat = EffectStat::None;
    EffectPolarity m_Type = EffectPolarity::None;
    float m_Duration = 0; // Negative lasts until removed.
    float m_ProcTime = 0; // 0 applies the amount once, at the end.
    float m_Damage = 0;   // Percent.
    kDamageType m_DamageType = kDamageType::Heal;
    Color m_Color{0, 0, 0, 0};
    Ref<Node> m_Particle;
    Ref<Node> m_EndParticle;
    std::string m_NextEffect;
    std::string m_Params;
    int m_EnemyWebControl = 0; // Which of a boss's attack multipliers applies, or -1.
    int m_HeroDamStat = 0;     // The hero statistic that the amount is a percentage of, minus 1.
};

/// A projectile that a unit can fire, and how players break it.
struct ShotRow {
    using kInteract = ShotInteract;

    void Bind(Fields& f);

    /// The points of the pattern text, up to the first pair that is not two numbers.
    std::vector<Vec2> Pattern() const;

    std::string m_Name;
    Ref<Node> m_Prefab;
    std::string m_AnimName;
    float m_LifeTime = 0;
    float m_TriggerTime = 0;
    float m_Velocity = 0;
    float m_Accel = 0;
    float m_RotVelocity = 0;
    float m_Gravity = 0;
    std::string m_TriggerAbility;
    std::string m_PatternText;
    float m_PatStartVel = 0;
    float m_PatMidVel = 0;
    bool m_PatRepeat = false;
    kInteract m_Interact = kInteract::None;
    float m_InteractionLength = 0;
    std::string m_InteractAbility;
    Ref<Node> m_DeathParticle;
};

/// The authored description of a hero or an enemy. It dies with its unit's scene object, so abilities, effects and
/// shots, which can outlive that, keep a copy of their row.
class UnitData : public Component {
public:
    using Ability = AbilityRow;
    using Effect = EffectRow;
    using Shot = ShotRow;

    void Bind(Fields& f) override;

    int AbilityCount() const { return static_cast<int>(m_Abilities.size()); }
    int EffectCount() const { return static_cast<int>(m_Effects.size()); }

    /// The lookups give null when there is no such row.
    const AbilityRow* GetAbility(int index) const;
    const EffectRow* GetEffect(int index) const;
    const EffectRow* GetEffect(std::string_view name) const;
    const EffectRow* GetEffectWithId(int id) const;
    const ShotRow* GetShot(std::string_view name) const;

    int GetAbilityIndexWithId(int id) const;
    std::span<const AbilityRow> GetAbilityChildren(int index) const;
    std::optional<std::span<const AbilityRow>> GetAbilityChildrenWithId(int id) const;

    bool m_EnemyUseSimpleIndicators = false;
    float m_PortraitScaleModifier = 1;
    float m_PortraitXOffset = 0;
    float m_PortraitYOffset = 30;
    std::vector<AbilityRow> m_Abilities;
    Ref<Node> m_Ability1UIParticle;
    std::vector<EffectRow> m_Effects;
    std::vector<ShotRow> m_Shots;
    TraitList m_Traits;
};
