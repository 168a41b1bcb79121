#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityTypes.h"

#include <memory>

class Ability;
class AbilityUnit;

/// Carries one hit, or one use of an ability, from its caster to its target.
struct TargetData {
    /// A record that aims at the target's spawn point or, without useSpawnT, at its aim point.
    static TargetData Aim(AbilityUnit& caster, AbilityUnit& target, int targetTeam, bool useSpawnT);

    Ref<AbilityUnit> mCasterUnit;
    Ref<AbilityUnit> mTargetUnit;
    int mTargetTeam = 0;
    Ref<Node> mTargetT;
    float mDodgePenetration = 0;
    float mPhysicalPenetration = 0;
    float mMagicPenetration = 0;
    std::shared_ptr<Ability> mAbility;
    double mDamage = 0; // Negative heals.
    kDamageType mDamageType = kDamageType::Heal;
    bool mTargetSpawnT = false;
};
