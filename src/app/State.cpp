/*
 * Implements a hierarchy of states in which each State has a machine for its children and
 * completion travels upwards. ChildStateCompleted moves the machine to the state registered for
 * the child's class or, with no such entry, exits the child and reports this state to its own
 * parent. StateMachine does the switching: it asks both states, exits the old one and enters the
 * new one.
 */
#include "app/State.h"

#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanelMB.h"

// A state may clear the hierarchy from inside any call, so each call is made through a copy of the owning pointer.
namespace Quorvane::States {

// The initial state is only stored here; it is entered when the machine's Execute runs.
State::State(IState* parent, std::shared_ptr<IState> initialState)
    : mStateMachine(std::make_shared<StateMachine>(std::move(initialState))), mParent(parent)
{
}

IState* State::Parent() const
{
    return mParent.Get();
}

void State::SetParent(IState* parent)
{
    mParent = parent;
}

void State::AddTransition(std::type_index type, std::shared_ptr<IState> state)
{
    if (!FindTransition(type))
        mTransitions.emplace_back(type, std::move(state));
}

std::shared_ptr<IState> State::FindTransition(std::type_index type) const
{
    const auto found = std::ranges::find(mTransitions, type, &TransitionMap::value_type::first);
    return found == mTransitions.end() ? nullptr : found->second;
}

void State::Enter()
{
    Entered.Raise();
}

void State::Exit()
{
    Exited.Raise();
}

void State::Update()
{
    if (const auto machine = mStateMachine)
        machine->Update();
}

void State::ChildStateCompleted(IState& state)
{
    // The calls below may drop the last owner of this state or of the child, so both are held
    // until the method returns.
    const auto heldSelf = weak_from_this().lock();
    const auto heldChild = state.weak_from_this().lock();
    if (TutorialManager::self->IsActive() && TutorialPanelMB::self)
        TutorialPanelMB::self->SetState(this);

    const auto machine = mStateMachine;
    if (const auto next = FindTransition(typeid(state)); next && machine) {
        machine->RequestTransition(next);
    } else if (state.CanExit()) {
        // A child that refuses to exit stops the completion here, and the parent is not told.
        state.Exit();
        if (mParent)
            mParent->ChildStateCompleted(*this);
    }
}

void State::Clear()
{
    // Taken out first, so that transitions that lead in a circle are followed only once.
    const auto machine = std::exchange(mStateMachine, nullptr);
    const TransitionMap transitions = std::exchange(mTransitions, {});
    if (machine)
        machine->Clear();
    for (const auto& [type, state] : transitions) {
        if (state)
            state->Clear();
    }
}

bool StateMachine::RequestTransition(std::shared_ptr<IState> desiredState)
{
    // Both states are asked before either is touched, so a refusal leaves the current one in
    // place.
    const auto current = mCurrentState;
    if ((current && !current->CanExit()) || !desiredState->CanEnter())
        return false;

    // Exit may destroy this machine; the reference then turns null and no member may be used any
    // more.
    const Ref<StateMachine> alive = this;
    if (current)
        current->Exit();
    if (alive) {
        // Set before Enter, so that a request made from inside Enter finds the new state as the
        // current one.
        mCurrentState = desiredState;
        desiredState->Enter();
    }
    return false;
}

void StateMachine::Execute()
{
    // A second call does nothing until Clear resets the flag.
    if (!mInitialState || mIsExecuting)
        return;
    const Ref<StateMachine> alive = this;
    RequestTransition(mInitialState);
    if (alive)
        mIsExecuting = true;
}

void StateMachine::Update()
{
    if (const auto current = mCurrentState)
        current->Update();
}

void StateMachine::Clear()
{
    mIsExecuting = false;
    // Only the current state is dropped; mInitialState stays, so a later Execute can start from it
    // again.
    if (const auto current = std::exchange(mCurrentState, nullptr))
        current->Clear();
}

} // namespace Quorvane::States
