/*
 * Holds what the tasks of a graph share: the typed variables of the blackboard, the comparison of
 * numbers and the ending of actions. CheckVariable ties these together, reading both its sides
 * from the blackboard of its graph at each check, so a changed variable counts from the next check
 * on.
 */
#include "engine/behaviour/Task.h"

#include "engine/behaviour/GraphOwner.h"

namespace engine {
namespace {

/// Compares two numbers or variables: <CheckVariable variable="Phase" checkType="LessThan" value="2"/>.
class CheckVariable : public ConditionTask {
public:
    std::string Info() const override
    {
        return Format("{0}{1}{2}", mVariable.Text(), ComparisonText(mCheckType), mValue.Text());
    }

    void Bind(Fields& f) override
    {
        ConditionTask::Bind(f);
        f("variable", mVariable);
        f("checkType", mCheckType);
        f("value", mValue);
    }

private:
    // A variable that does not exist reads as 0, and with no tolerance given EqualTo needs exact
    // equality.
    bool OnCheck() override { return Compare(mVariable.Get(GetBlackboard()), mCheckType, mValue.Get(GetBlackboard())); }

    BlackboardParameter<float> mVariable;
    Comparison mCheckType = Comparison::EqualTo;
    BlackboardParameter<float> mValue;
};

REGISTER_CONDITION(CheckVariable);

} // namespace

std::optional<Blackboard::Variable> Blackboard::Parse(std::string_view text)
{
    if (Contains(text, "."))
        return ParseNumber<float>(text);
    return ParseNumber<int>(text);
}

Blackboard::Variable* Blackboard::Find(std::string_view name)
{
    const auto found = mVariables.find(name);
    return found == mVariables.end() ? nullptr : &found->second;
}

void Blackboard::SetValue(std::string_view name, Variable value)
{
    // The new number is converted to the type already held: 5 stored in a float variable stays a
    // float.
    if (Variable* variable = Find(name))
        std::visit([&value]<class T>(T& number) { number = As<T>(value); }, *variable);
    else
        mVariables.emplace(name, value);
}

bool Compare(double value, Comparison comparison, double other, double tolerance)
{
    switch (comparison) {
    // Only this case uses the tolerance: at 0.1, 0.95 equals 1 but is not GreaterOrEqualTo it.
    case Comparison::EqualTo: return std::abs(value - other) <= tolerance;
    case Comparison::GreaterThan: return value > other;
    case Comparison::LessThan: return value < other;
    case Comparison::GreaterOrEqualTo: return value >= other;
    case Comparison::LessOrEqualTo: return value <= other;
    }
    return true;
}

std::string_view ComparisonText(Comparison comparison)
{
    // In the order of the enumeration, whose value is the index.
    static constexpr std::array<std::string_view, 5> kTexts{" == ", " > ", " < ", " >= ", " <= "};
    const auto index = static_cast<std::size_t>(comparison);
    return index < kTexts.size() ? kTexts[index] : " ? ";
}

Blackboard& Task::GetBlackboard() const
{
    return mAgent->GetBlackboard();
}

void ActionTask::EndAction()
{
    // The flag falls before OnStop runs, so OnStop runs once for each start, even if it calls
    // EndAction itself.
    if (std::exchange(mIsRunning, false))
        OnStop();
}

} // namespace engine
