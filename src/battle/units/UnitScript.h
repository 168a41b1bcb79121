#pragma once

#include "app/Prelude.h"
#include "engine/behaviour/Blackboard.h"

class AbilityUnit;

/// The commands that a shot runs in its caster's name, separated by ";": "Name=2" sets a variable of the caster's
/// behaviour graph, and anything else fires the ability of that name.
class UnitScript {
public:
    /// An enemy aims the abilities at the team `currentPlayerTarget`, or with -1 at the team it faces.
    UnitScript(std::string script, AbilityUnit& unit, int currentPlayerTarget);

    void Run();

private:
    void Assign(std::string_view name, std::string_view value);
    void _TriggerAbility(std::string_view name);

    std::string mScript;
    Ref<AbilityUnit> mUnit;
    int mCurrentPlayerTarget;
};

/// An assignment to one blackboard variable, such as "+= $Step * rand(1, 3)", worked out from left to right.
struct NCActionScript {
    /// A faulty script is logged and changes nothing.
    void Run(Blackboard& blackboard, Blackboard::Variable* variable) const;

    std::string script;
};
