#pragma once

// The enumerations of the ability system. Their values are stored in unit data and travel between peers. They stand
// apart from the classes that name them (Ability::kTrigger and so on) because the data rows need them too.

enum class kDamageType {
    Heal = 0,
    Physical = 16,
    Magic = 17,
    True = 18,
};

/// The star levels at which a hero has an ability: bit n - 1 stands for star level n.
enum class AbilityFlags : unsigned {
    Star1 = 1,
    Star2 = 2,
    Star3 = 4,
    Star4 = 8,
    Star5 = 16,
    StarLast = 2048,
};

enum class AbilityTrigger {
    Timed,
    OnClick,
    AutoAttack,
    OnDamaged,
    OnHealed,
    OnDeath,
    OnHealthAbove,
    OnHealthBelow,
    OnTap,
    OnDodge,
    OnCritical,
    OnEnemyDeath,
};

enum class AbilitySecondaryTrigger {
    Always,
    Count,
    Chance,
    Team,
};

/// Whom an ability reaches: the low four bits choose teams, relative to the caster's facing, and the rest choose units.
enum class AbilityTargets {
    None = 0,
    Front = 1,
    Right = 2,
    Back = 4,
    Left = 8,
    Enemy = 16,
    Self = 32,
    Team = 64,
    HeroLeastHealth = 128,
    HeroMostHealth = 256,
    HeroRandom = 512,
    PlayerDead = 1024,
    OutsideToCenter = 2048,
    CenterToOutside = 4096,
    AdjacentTargets = 8192,
    UseSpawnPoint = 16384,
    AdjacentDead = 32768,
};

inline constexpr int kDirectionBits = 15;

constexpr AbilityTargets operator|(AbilityTargets a, AbilityTargets b)
{
    return static_cast<AbilityTargets>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr bool Has(AbilityTargets flags, AbilityTargets bit)
{
    return (static_cast<int>(flags) & static_cast<int>(bit)) != 0;
}

/// Each type is run by the class of its name followed by "AE".
enum class EffectType {
    Basic,
    Invulnerable,
    LifeSteal,
    Cleanse,
    Cooldown,
    DamageScale,
    AttackSpeed,
    WeaknessIndicator,
    Taunt,
    Stat,
    TapDamageBoss,
    AbilityBlock,
    TempHealth,
    MissingHealthProc,
    AttackIncrease,
    DamageEnemyProjectiles,
    Silence,
    TemporaryStat,
    Disarm,
    EncasedNotWorking,
    Stealth,
    Death,
    Scale,
    ReviveHero,
    AttackHeal,
    ProtectDeath,
    CheatDeath,
    OnDamagedHeal,
    OnTapHeal,
};

/// Numbered like the roster's statistics.
enum class EffectStat {
    None,
    PassiveDamage,
    TapDamage,
    Health,
    HealthRegen,
    GoldFromIdle,
    PhysicalResistRating,
    MagicResistRating,
    DodgeRating,
    ActiveGoldDrop,
    BossPassiveDamage,
    TeamTap,
    TeamDodge,
};

/// Negative effects can be blocked and cleansed; all but positive ones can be dodged.
enum class EffectPolarity {
    None,
    Negative,
    Positive,
};

enum class ShotInteract {
    None,
    Hold,
    Tap,
    Touch,
    Swipe,
};
