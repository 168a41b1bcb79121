#pragma once

#include "app/Prelude.h"
#include "engine/behaviour/GraphOwner.h"

class AbilityUnit;

/// Binds a behaviour graph to the unit that it drives, and tells the unit of each state that is entered.
class UnitFSMOwner : public GraphOwner {
public:
    AbilityUnit* GetUnit() const;
    void SetUnit(AbilityUnit* unit);

protected:
    void OnStateEnter(const std::string& name) override;

private:
    Ref<AbilityUnit> mUnit;
};
