#include "battle/units/UnitScript.h"

#include "battle/units/Ability.h"
#include "battle/units/Enemy.h"
#include "battle/units/UnitFSMOwner.h"

#include <cctype>

namespace {

bool IsOperator(char letter)
{
    return Contains("+-*/", {&letter, 1});
}

template <class T>
T Apply(T left, char op, T right)
{
    switch (op) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    case '/': return left / right;
    default: return right;
    }
}

/// Reads an action script from left to right.
class ScriptReader {
public:
    ScriptReader(std::string_view script, Blackboard& blackboard)
        : mScript(script), mRest(script), mBlackboard(blackboard)
    {
    }

    bool AtEnd()
    {
        TakeWhile([](char letter) { return letter == ' '; });
        return mRest.empty();
    }

    /// '=' or the operator in front of it.
    std::optional<char> ReadAssignment()
    {
        const char op = Take();
        if (op == '=' || (IsOperator(op) && Take() == '='))
            return op;
        Log::Error(Format("NCActionScript missing =\n{0}", mScript));
        return std::nullopt;
    }

    std::optional<double> ReadExpression()
    {
        double total = 0;
        for (char op = '+'; !AtEnd();) {
            const auto value = _ParseValue();
            if (!value) {
                Log::Error(Format("NCActionScript missing value\n{0}", mScript));
                return std::nullopt;
            }
            total = Apply(total, op, *value);
            if (!AtEnd() && !IsOperator(op = Take())) {
                Log::Error(Format("NCActionScript unknown op {0}\n{1}", op, mScript));
                return std::nullopt;
            }
        }
        return total;
    }

private:
    char Take()
    {
        const char letter = mRest.empty() ? '\0' : mRest.front();
        mRest.remove_prefix(mRest.empty() ? 0 : 1);
        return letter;
    }

    bool Accept(char letter) { return !AtEnd() && mRest.front() == letter && Take(); }

    template <class Test>
    std::string_view TakeWhile(Test test)
    {
        const std::string_view taken(mRest.begin(), std::ranges::find_if_not(mRest, test));
        mRest.remove_prefix(taken.size());
        return taken;
    }

    std::string_view TakeName()
    {
        return TakeWhile([](unsigned char letter) { return std::isalnum(letter); });
    }

    std::optional<double> _ParseValue()
    {
        const double sign = Accept('-') ? -1 : 1;
        const auto value = ReadUnsigned();
        return value ? std::optional(sign * *value) : std::nullopt;
    }

    std::optional<double> ReadUnsigned()
    {
        if (Accept('$'))
            return ReadVariable();
        const auto digits = TakeWhile([](unsigned char letter) { return std::isdigit(letter) || letter == '.'; });
        if (!digits.empty())
            return ParseNumber<double>(digits);
        return TakeName() == "rand" && Take() == '(' ? ReadRandom() : std::nullopt;
    }

    std::optional<double> ReadVariable()
    {
        if (const Blackboard::Variable* variable = mBlackboard.Find(TakeName()))
            return Blackboard::As<double>(*variable);
        Log::Error(Format("NCActionScript no bb var\n{0}", mScript));
        return std::nullopt;
    }

    std::optional<double> ReadRandom()
    {
        std::optional<double> low = 0;
        std::optional<double> high = _ParseValue();
        if (Accept(','))
            low = std::exchange(high, _ParseValue());
        if (!low || !high || !Accept(')'))
            return std::nullopt;
        return Lerp(static_cast<float>(*low), static_cast<float>(*high), Random::Value());
    }

    std::string_view mScript;
    std::string_view mRest;
    Blackboard& mBlackboard;
};

} // namespace

REGISTER_COMPONENT(UnitFSMOwner);

AbilityUnit* UnitFSMOwner::GetUnit() const
{
    return mUnit.Get();
}

void UnitFSMOwner::SetUnit(AbilityUnit* unit)
{
    mUnit = unit;
}

void UnitFSMOwner::OnStateEnter(const std::string& name)
{
    if (mUnit)
        mUnit->OnFSMStateEnter(name);
}

UnitScript::UnitScript(std::string script, AbilityUnit& unit, int currentPlayerTarget)
    : mScript(std::move(script)), mUnit(&unit), mCurrentPlayerTarget(currentPlayerTarget)
{
}

void UnitScript::Run()
{
    for (const std::string& statement : Split(mScript, ';')) {
        const auto [name, value] = SplitOnce(statement, '=');
        if (Contains(statement, "="))
            Assign(Trim(name), Trim(ReplaceAll(value, "=", "")));
        else if (!Trim(name).empty())
            _TriggerAbility(Trim(name));
    }
}

void UnitScript::Assign(std::string_view name, std::string_view value)
{
    UnitFSMOwner* owner = mUnit->FSMOwner();
    if (!owner || value.empty())
        return;
    if (const auto number = Blackboard::Parse(value))
        owner->GetBlackboard().SetValue(name, *number);
    else
        Log::Error(Format("UnitScript cannot assign {0}\n{1}", value, mScript));
}

void UnitScript::_TriggerAbility(std::string_view name)
{
    ActiveAbility* ability = mUnit->FindAbility(name);
    if (!ability)
        return;
    int directions = 0;
    if (const Ref<Enemy> enemy = mUnit.As<Enemy>()) {
        if (mCurrentPlayerTarget == -1)
            mCurrentPlayerTarget = enemy->Facing();
        // Turn the directions as far as the target team lies from the faced one.
        const int turned = (ToUnderlying(ability->Targets()) & kDirectionBits)
                           << ((mCurrentPlayerTarget - enemy->Facing()) & 3);
        directions = (turned & kDirectionBits) | turned >> 4;
    }
    mUnit->OnAbilityAction(ability, static_cast<AbilityTargets>(directions));
}

void NCActionScript::Run(Blackboard& blackboard, Blackboard::Variable* variable) const
{
    ScriptReader reader(script, blackboard);
    if (reader.AtEnd())
        return;
    const auto op = reader.ReadAssignment();
    const auto total = op ? reader.ReadExpression() : std::nullopt;
    if (!total || !variable)
        return;

    if (auto* number = std::get_if<float>(variable))
        *number = Apply(*number, *op, static_cast<float>(*total));
    else if (*op == '/' && ToInt(*total) == 0)
        Log::Error(Format("NCActionScript divides by zero\n{0}", script));
    else // In doubles, so that a result beyond the integers saturates.
        *variable = ToInt(Apply<double>(std::get<int>(*variable), *op, ToInt(*total)));
}
