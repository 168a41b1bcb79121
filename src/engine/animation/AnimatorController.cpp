/*
 * Turns markup into the states, transitions and parameter names that animators play. ReadElement
 * sorts elements by name, and AddState and AddTransition fill in what the author left out, such as
 * lengths and the transitions implied by "on" and "next". State names used by transitions are only
 * collected while reading. OnFieldsChanged checks them afterwards, so a transition may name a
 * state that is written further down.
 */
#include "engine/animation/AnimatorController.h"

namespace engine {

REGISTER_ASSET(AnimatorController);

void ReadField(const FieldValue& value, Curve& field)
{
    auto curve = Curve::Parse(value.Text());
    // Fail must not return here, as the line after it uses the curve.
    if (!curve)
        value.Fail("keys such as \"0:1 0.5:2:Out\"");
    field = std::move(*curve);
}

void ReadField(const FieldValue& value, AnimatorController::Condition& field)
{
    const std::string text(value.Text());
    const auto sign = text.find_first_of("=<>");
    // A bare name is a test for a flag: "Open" becomes Open = 1 and "!Open" becomes Open = 0. With
    // a sign, "Level<3" splits into Level, '<' and 3.
    if (sign == std::string::npos) {
        const bool negated = text.starts_with('!');
        field = {text.substr(negated), '=', !negated};
        return;
    }
    const auto number = ParseNumber<int>(text.substr(sign + 1));
    if (!number)
        value.Fail("a condition such as \"Level=2\"");
    field = {text.substr(0, sign), text[sign], *number};
}

void AnimatorController::Track::Bind(Fields& f)
{
    f("path", path);
    f("set", property);
    f("keys", keys);
}

void AnimatorController::TimedEvent::Bind(Fields& f)
{
    f("at", time);
    f("call", method);
    f("text", argument.text);
    f("int", argument.integer);
    f("float", argument.number);
}

void AnimatorController::State::Bind(Fields& f)
{
    f("name", name);
    f("length", length);
    f("loop", loop);
    f("on", triggers);
    f("next", next);
    f("Track", tracks);
    f("Event", events);
    f("Behaviour", behaviours);
}

void AnimatorController::Transition::Bind(Fields& f)
{
    f("from", from);
    f("to", to);
    f("on", trigger);
    f("when", conditions);
    f("at", earliest);
}

bool AnimatorController::Condition::Holds(int actual) const
{
    // Any sign other than '<' and '>' counts as equality.
    return comparison == '<' ? actual < value : comparison == '>' ? actual > value : actual == value;
}

bool AnimatorController::ReadElement(const Markup& element, const FieldContext& context)
{
    if (element.name == "State") {
        AddState(element, context);
    } else if (element.name == "Transition") {
        Transition transition;
        Fields::Of(transition).Read(element, context);
        AddTransition(std::move(transition), element);
    } else if (element.name == "Trigger") {
        // Declares parameters that no transition needs to mention, so that setting them is not
        // logged as a failed lookup.
        for (std::string& name : SplitWords(element.Value("name")))
            parameters.insert(std::move(name));
    } else {
        return false;
    }
    return true;
}

void AnimatorController::AddState(const Markup& element, const FieldContext& context)
{
    State& state = states.emplace_back();
    Fields::Of(state).Read(element, context);
    // Stable, so events at the same time fire in the order written. AddState also relies on the
    // last event being the latest.
    std::ranges::stable_sort(state.events, {}, &TimedEvent::time);
    if (!element.Find("length")) {
        // Without a written length, the state lasts until its last event or key: tracks up to 0.3
        // and an event at 0.5 give 0.5.
        state.length = state.events.empty() ? 0 : state.events.back().time;
        for (const Track& track : state.tracks)
            state.length = std::max(state.length, track.keys.Length());
    }
    // A lap of almost no time would make Pose and FireEvents divide by zero or run through
    // countless laps.
    state.loop &= state.length > 0.01f;
    // No `from` is given, so the trigger leads here from any state.
    for (const std::string& trigger : state.triggers)
        AddTransition({.to = state.name, .trigger = trigger}, element);
    // An `earliest` of 1 waits until the state has played through once, also when it loops.
    if (!state.next.empty())
        AddTransition({.from = state.name, .to = state.next, .earliest = 1}, element);
}

void AnimatorController::AddTransition(Transition transition, const Markup& element)
{
    const Markup where{.file = element.file, .line = element.line};
    // `to` is checked even when empty, whereas an empty `from` means any state and is left out.
    mUnchecked.emplace_back(transition.to, where);
    if (!transition.from.empty())
        mUnchecked.emplace_back(transition.from, where);
    if (!transition.trigger.empty())
        parameters.insert(transition.trigger);
    for (const Condition& condition : transition.conditions)
        parameters.insert(condition.parameter);
    transitions.push_back(std::move(transition));
}

void AnimatorController::OnFieldsChanged()
{
    // Empties the list first, so each name is checked once and a repeated call costs nothing.
    for (const auto& [state, where] : std::exchange(mUnchecked, {})) {
        if (IndexOf(state) < 0)
            where.Fail("no state \"" + state + "\"");
    }
}

int AnimatorController::IndexOf(std::string_view state) const
{
    // If two states share a name, the first is found.
    const auto found = std::ranges::find(states, state, &State::name);
    return found == states.end() ? -1 : static_cast<int>(found - states.begin());
}

} // namespace engine
