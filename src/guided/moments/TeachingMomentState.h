#pragma once

#include "guided/GuidedState.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <typeindex>

class WebRequest;

namespace Quorvane::TeachingMoments {

class TeachingMomentsManager;

/// Base of every lesson root, container and step. On exit a state takes the moment that its class stands for off the
/// pending list.
class TeachingMomentState : public Guided::GuidedState {
public:
    static constexpr int BOSS_MULTIPLAYER_ID = 61;

    TeachingMomentState(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers = true);

    void Exit() override;
    virtual void OnMomentComplete();

protected:
    LogTypes LogType() const override { return LogTypes::TeachingMoments; }
    bool RunsPrerequisites() const override;

    static TeachingMomentsManager& Moments();
    /// Executes this state's own machine of children, which the manager does not reach.
    void ExecuteChildren();
    /// Reports the moment to the server; the reply reaches this state only while it lives.
    void CompleteMoment(int momentId, std::function<void(const WebRequest&)> onReply);
};

/// A part of a lesson that runs its own machine of steps as it is entered.
class ContainerState : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
};

/// Opens the guided overlay with its blocker raised, and is done at once.
class CreateTutorialPanel : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
};

/// Makes a step or container under `parent`.
template <class T, class... Args>
std::shared_ptr<T> MakeState(States::IState& parent, Args&&... args)
{
    return std::make_shared<T>(&parent, std::forward<Args>(args)...);
}

/// The first state becomes the initial state of `container`'s machine, and each leads to the next when it completes.
void Chain(States::IState& container, std::span<const std::shared_ptr<States::IState>> states);
inline void Chain(States::IState& container, std::initializer_list<std::shared_ptr<States::IState>> states)
{
    Chain(container, std::span(states.begin(), states.size()));
}

/// A lesson's outer machine, with `root` as its initial state.
std::shared_ptr<States::IStateMachine> LessonMachine(std::shared_ptr<States::IState> root);

} // namespace Quorvane::TeachingMoments
