/*
 * Builds a state machine from markup and steps it once a frame. OnFieldsChanged turns the bound
 * elements into variables, states and transitions; OnUpdate then either follows one open
 * transition through Enter or updates the running actions of the current state. States are known
 * by their index, which is the same in mStateElements and mStates. Tasks may change the state
 * while they run, so the loops that run them compare mEntries with the count they began with.
 */
#include "engine/behaviour/GraphOwner.h"

#include <algorithm>

namespace engine {

void GraphOwner::Bind(Fields& f)
{
    f("Variable", mVariableElements);
    f("State", mStateElements);
    f("Transition", mAnyStateElements);
}

// Clones share only the markup: each builds tasks of its own from it.
void GraphOwner::OnFieldsChanged()
{
    mBlackboard = {};
    mStates.clear();
    mAnyStateTransitions.clear();
    // The index points into the states just cleared; without one, the next update starts the graph
    // in its first state again.
    mCurrent.reset();

    for (const Markup& element : mVariableElements) {
        const auto value = Blackboard::Parse(element.Value("value", "0"));
        if (!value)
            element.Fail("a variable's value must be a number");
        mBlackboard.SetValue(element.Value("name"), *value);
    }
    for (const Markup& element : mStateElements) {
        GraphState& state = mStates.emplace_back();
        state.name = element.Value("name");
        for (const Markup& child : element.children) {
            if (child.name == "Transition")
                state.transitions.push_back(BuildTransition(child));
            else
                state.actions.push_back(BuildTask<ActionTask>(child));
        }
    }
    for (const Markup& element : mAnyStateElements)
        mAnyStateTransitions.push_back(BuildTransition(element));
}

template <class T>
std::unique_ptr<T> GraphOwner::BuildTask(const Markup& element)
{
    std::unique_ptr<T> task = Registry<T>::Create(element.name);
    if (!task)
        element.Fail("unknown task \"" + element.name + "\"");
    // The task is used from here on, so Fail must not return for an unknown one.
    task->mAgent = this;
    task->mType = element.name;
    Fields::Of(*task).Read(element, FieldContext{&GetNode()});
    return task;
}

GraphOwner::Transition GraphOwner::BuildTransition(const Markup& element)
{
    // Targets are looked up in the markup, not in mStates, so a state can lead to one that is
    // built after it.
    const auto target = IndexOf(element.Value("to"));
    if (!target)
        element.Fail("unknown state \"" + element.Value("to") + "\"");
    Transition transition{*target, {}};
    for (const Markup& child : element.children)
        transition.conditions.push_back(BuildTask<ConditionTask>(child));
    return transition;
}

std::optional<std::size_t> GraphOwner::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < mStateElements.size(); ++i) {
        if (mStateElements[i].Value("name") == name)
            return i;
    }
    return std::nullopt;
}

bool GraphOwner::TriggerState(std::string_view name)
{
    const auto state = IndexOf(name);
    if (state)
        Enter(*state);
    return state.has_value();
}

std::string_view GraphOwner::StateName() const
{
    return mCurrent ? mStates[*mCurrent].name : std::string_view();
}

void GraphOwner::OnUpdate()
{
    if (mIsPaused || mStates.empty())
        return;
    // Before the start this is an optional that holds 0, not an empty one, so the first state is
    // entered. A frame that enters a state returns here, and its actions get their first OnUpdate
    // a frame later.
    if (const auto next = mCurrent ? NextState() : 0)
        return Enter(*next);

    // An action may re-enter this same state, which sets mIsRunning again for the actions still to
    // come. The changed count keeps them from an update in the frame they started.
    const unsigned entry = mEntries;
    for (const auto& action : mStates[*mCurrent].actions) {
        if (action->mIsRunning && entry == mEntries)
            action->OnUpdate();
    }
}

void GraphOwner::OnDestroy()
{
    StopActions();
    // Ends a walk in progress when one of its actions destroys the owner.
    ++mEntries;
}

void GraphOwner::Enter(std::size_t state)
{
    StopActions();
    mCurrent = state;
    const unsigned entry = ++mEntries;
    OnStateEnter(mStates[state].name);
    for (const auto& action : mStates[state].actions) {
        if (entry != mEntries)
            return;
        // Set before OnExecute, so that an action can end itself there; set afterwards, it would
        // run on.
        action->mIsRunning = true;
        action->OnExecute();
    }
}

void GraphOwner::StopActions()
{
    if (!mCurrent)
        return;
    for (const auto& action : mStates[*mCurrent].actions)
        action->EndAction();
}

bool GraphOwner::IsOpen(const Transition& transition) const
{
    if (transition.conditions.empty())
        return std::ranges::none_of(mStates[*mCurrent].actions, [](const auto& action) { return action->mIsRunning; });
    // A check that equals mInvert fails the transition. The first failure ends the search, so
    // later conditions are not asked in that frame.
    return std::ranges::all_of(transition.conditions,
                               [](const auto& condition) { return condition->OnCheck() != condition->mInvert; });
}

std::optional<std::size_t> GraphOwner::NextState() const
{
    for (const Transition& transition : mAnyStateTransitions) {
        // Without the test of the target, a condition that keeps holding would restart its state
        // each frame. A state's own transitions have no such test and may lead back to it.
        if (transition.target != mCurrent && IsOpen(transition))
            return transition.target;
    }
    for (const Transition& transition : mStates[*mCurrent].transitions) {
        if (IsOpen(transition))
            return transition.target;
    }
    return std::nullopt;
}

std::string GraphOwner::Describe() const
{
    const auto line = [](std::string_view indent, const Task& task) {
        const std::string info = task.Info();
        return Format("{0}{1}\n", indent, info.empty() ? task.mType : info);
    };
    std::string text;
    for (const GraphState& state : mStates) {
        text += state.name + '\n';
        for (const auto& action : state.actions)
            text += line("  ", *action);
        for (const Transition& transition : state.transitions) {
            text += "  to " + mStates[transition.target].name + '\n';
            for (const auto& condition : transition.conditions)
                text += line(condition->mInvert ? "    not " : "    ", *condition);
        }
    }
    return text;
}

} // namespace engine
