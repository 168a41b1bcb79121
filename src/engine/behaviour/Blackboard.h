#pragma once

#include "engine/core/Format.h"
#include "engine/scene/Fields.h"

#include <cctype>
#include <map>
#include <string>
#include <variant>

namespace engine {

/// The named integers and floats that a behaviour graph shares with the game.
class Blackboard {
public:
    using Variable = std::variant<int, float>;

    /// An integer, or a float when the text has a decimal point; none when it is no number.
    static std::optional<Variable> Parse(std::string_view text);

    template <class T>
    static T As(const Variable& variable)
    {
        if constexpr (std::is_integral_v<T>)
            return std::holds_alternative<int>(variable) ? std::get<int>(variable) : ToInt(std::get<float>(variable));
        else
            return std::visit([](auto number) { return static_cast<T>(number); }, variable);
    }

    /// Null when there is no such variable.
    Variable* Find(std::string_view name);
    /// A variable keeps the type it was first given.
    void SetValue(std::string_view name, Variable value);

    /// 0 when there is no such variable.
    template <class T>
    T GetValue(std::string_view name) const
    {
        const auto found = mVariables.find(name);
        return found == mVariables.end() ? T{} : As<T>(found->second);
    }

private:
    std::map<std::string, Variable, std::less<>> mVariables;
};

/// A field of a task: a number, or the name of a variable of the blackboard.
template <class T>
struct BlackboardParameter {
    T value{};
    std::string variable{};

    T Get(const Blackboard& blackboard) const { return variable.empty() ? value : blackboard.GetValue<T>(variable); }

    void Set(Blackboard& blackboard, T newValue)
    {
        if (variable.empty())
            value = newValue;
        else
            blackboard.SetValue(variable, newValue);
    }

    std::string Text() const { return variable.empty() ? Format("{0}", value) : '$' + variable; }
};

template <class T>
void ReadField(const FieldValue& value, BlackboardParameter<T>& field)
{
    if (const auto number = ParseNumber<T>(value.Text()))
        field.value = *number;
    else if (!value.Text().empty() && std::isalpha(static_cast<unsigned char>(value.Text().front())))
        field.variable = value.Text();
    else
        value.Fail("a number or the name of a variable");
}

} // namespace engine
