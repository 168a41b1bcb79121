#pragma once

#include "app/Prelude.h"

#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace Quorvane::States {

class IState;
class IStateMachine;

using OnEntered = Event<>;
using OnExited = Event<>;
/// What follows a completed child, by the child's exact class, in the order added.
using TransitionMap = std::vector<std::pair<std::type_index, std::shared_ptr<IState>>>;

/// One state of a hierarchy. States are owned through shared_ptr, by machines and by transitions.
class IState : public Tracked, public std::enable_shared_from_this<IState> {
public:
    virtual ~IState() = default;

    OnEntered Entered;
    OnExited Exited;

    virtual IState* Parent() const = 0;
    /// The machine of this state's children; none after Clear.
    virtual std::shared_ptr<IStateMachine> GetStateMachine() const = 0;
    /// Keeps an existing entry of that class.
    virtual void AddTransition(std::type_index type, std::shared_ptr<IState> state) = 0;
    virtual const TransitionMap& Transitions() const = 0;
    virtual bool CanEnter() = 0;
    virtual bool CanExit() = 0;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual void Update() = 0;
    virtual void Clear() = 0;
    virtual void ChildStateCompleted(IState& state) = 0;
    virtual void OnAnimationEventString(const std::string& strEvent) = 0;
    virtual void OnAnimationEventInt(int intEvent) = 0;
};

/// Holds one current state.
class IStateMachine {
public:
    virtual ~IStateMachine() = default;

    virtual std::shared_ptr<IState> InitialState() const = 0;
    virtual void SetInitialState(std::shared_ptr<IState> state) = 0;
    virtual std::shared_ptr<IState> CurrentState() const = 0;
    virtual bool IsExecuting() const = 0;
    /// Always false, whether or not the state changed.
    virtual bool RequestTransition(std::shared_ptr<IState> desiredState) = 0;
    virtual void Execute() = 0;
    virtual void Update() = 0;
    virtual void Clear() = 0;
};

/// Makes state machines by name.
class IStateMachineFactory {
public:
    virtual ~IStateMachineFactory() = default;

    virtual std::shared_ptr<IStateMachine> Create(const std::string& strType, const std::vector<std::any>& args) = 0;
};

/// A state with a machine of children. When a child completes it follows that child's transition or, without one,
/// completes itself.
class State : public IState {
public:
    State(IState* parent, std::shared_ptr<IState> initialState);

    IState* Parent() const override;
    void SetParent(IState* parent);
    std::shared_ptr<IStateMachine> GetStateMachine() const override { return mStateMachine; }
    void AddTransition(std::type_index type, std::shared_ptr<IState> state) override;
    const TransitionMap& Transitions() const override { return mTransitions; }

    bool CanEnter() override { return true; }
    bool CanExit() override { return true; }
    void Enter() override;
    void Exit() override;
    void Update() override;
    void ChildStateCompleted(IState& state) override;
    void OnAnimationEventString(const std::string& /*strEvent*/) override {}
    void OnAnimationEventInt(int /*intEvent*/) override {}
    void Clear() override;

protected:
    std::shared_ptr<IStateMachine> mStateMachine;
    TransitionMap mTransitions;

private:
    std::shared_ptr<IState> FindTransition(std::type_index type) const;

    Ref<IState> mParent;
};

/// The plain state machine. A state may clear or drop the machine from inside any of its own calls.
class StateMachine : public IStateMachine, public Tracked {
public:
    explicit StateMachine(std::shared_ptr<IState> initialState = nullptr) : mInitialState(std::move(initialState)) {}

    std::shared_ptr<IState> InitialState() const override { return mInitialState; }
    void SetInitialState(std::shared_ptr<IState> state) override { mInitialState = std::move(state); }
    std::shared_ptr<IState> CurrentState() const override { return mCurrentState; }
    bool IsExecuting() const override { return mIsExecuting; }
    bool RequestTransition(std::shared_ptr<IState> desiredState) override;
    void Execute() override;
    void Update() override;
    void Clear() override;

private:
    std::shared_ptr<IState> mInitialState;
    std::shared_ptr<IState> mCurrentState;
    bool mIsExecuting = false;
};

/// A factory that knows no machine.
class StateMachineFactory : public IStateMachineFactory {
public:
    std::shared_ptr<IStateMachine> Create(const std::string&, const std::vector<std::any>&) override { return nullptr; }
};

} // namespace Quorvane::States
