#pragma once

#include "engine/behaviour/Task.h"

namespace engine {

/// Runs a state machine of action and condition tasks (docs/units.md), starting in its first state at its first update.
/// It takes at most one transition a frame. While it is disabled or paused it holds its state.
class GraphOwner : public Component {
public:
    Blackboard& GetBlackboard() { return mBlackboard; }

    /// Enters the named state at once, even the current one; false when there is none.
    bool TriggerState(std::string_view name);
    /// Empty until the graph has started.
    std::string_view StateName() const;

    void Pause() { mIsPaused = true; }
    void Resume() { mIsPaused = false; }
    bool IsPaused() const { return mIsPaused; }

    /// The states with their tasks, a line each.
    std::string Describe() const;

    void Bind(Fields& f) override;
    void OnFieldsChanged() override;

protected:
    /// Called before the state's actions start. It may trigger another state, and those actions then never run.
    virtual void OnStateEnter(const std::string& /*name*/) {}

    void OnUpdate() override;
    void OnDestroy() override;

private:
    struct Transition {
        std::size_t target = 0;
        /// All must hold. Without any, the transition waits for the state's actions to end.
        std::vector<std::unique_ptr<ConditionTask>> conditions;
    };

    struct GraphState {
        std::string name;
        std::vector<std::unique_ptr<ActionTask>> actions;
        std::vector<Transition> transitions;
    };

    template <class T>
    std::unique_ptr<T> BuildTask(const Markup& element);
    Transition BuildTransition(const Markup& element);
    std::optional<std::size_t> IndexOf(std::string_view name) const;

    void Enter(std::size_t state);
    void StopActions();
    bool IsOpen(const Transition& transition) const;
    std::optional<std::size_t> NextState() const;

    std::vector<Markup> mVariableElements;
    std::vector<Markup> mStateElements;
    std::vector<Markup> mAnyStateElements;

    Blackboard mBlackboard;
    std::vector<GraphState> mStates;
    std::vector<Transition> mAnyStateTransitions;
    std::optional<std::size_t> mCurrent;
    /// Counts entries, so that a walk over a state's tasks notices that one of them has changed the state.
    unsigned mEntries = 0;
    bool mIsPaused = false;
};

} // namespace engine
