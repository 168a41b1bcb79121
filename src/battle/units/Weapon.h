#pragma once

#include "app/Prelude.h"
#include "battle/units/TargetData.h"
#include "battle/units/Unit.h"

class GfxSpriteAnimGroup;
class ShotUnit;
class UnitData;

/// Fires the shots of a unit's data by name.
class Weapon {
public:
    Weapon(Unit::kType shotType, UnitData* data);

    void SetAnimGroup(const Node& animObj);
    /// Null when there is no such shot or it could not be made.
    ShotUnit* Fire(Vec3 fromPos, const TargetData& targetData, const std::string& name) const;

private:
    Unit::kType mShotType;
    Ref<UnitData> mData;
    Ref<GfxSpriteAnimGroup> mAnimGroup;
};
