/*
 * Gives lesson states their shared behaviour and wires them into machines. A container runs its
 * own machine of steps when entered, while leaving a state whose class stands for a moment strikes
 * that moment off the manager's pending list. The chaining helper decides the order in which steps
 * follow one another, and completion of one step is what leads to the next.
 */
#include "guided/moments/TeachingMomentState.h"

#include "guided/moments/TeachingMomentsManager.h"
#include "online/WebAPI.h"
#include "ui/UIMan.h"

#include <algorithm>

namespace Quorvane::TeachingMoments {

TeachingMomentState::TeachingMomentState(IState* parent, std::shared_ptr<IState> initialState,
                                         bool registerEventHandlers)
    : GuidedState(parent, std::move(initialState), registerEventHandlers)
{
}

TeachingMomentsManager& TeachingMomentState::Moments()
{
    return *TeachingMomentsManager::self;
}

// Holds for just the state whose class name equals the manager's initial state, so a lesson
// resumed at "EquippingItem" prepares there and the containers after it do not.
bool TeachingMomentState::RunsPrerequisites() const
{
    return Moments().InitialState() == ClassName();
}

void TeachingMomentState::Exit()
{
    GuidedState::Exit();
    OnMomentComplete();
}

void TeachingMomentState::OnMomentComplete()
{
    const auto& ids = TeachingMomentsManager::TeachingMomentStateToTeachingMomentId();
    // Ordinary steps have no entry in the map and change nothing here.
    if (const auto id = ids.find(ClassName()); id != ids.end())
        std::erase(Moments().MomentIDs(), id->second);
}

void TeachingMomentState::ExecuteChildren()
{
    if (const auto machine = GetStateMachine())
        machine->Execute();
}

void TeachingMomentState::CompleteMoment(int momentId, std::function<void(const WebRequest&)> onReply)
{
    WebAPI::self->CompleteMoment(
        [weak = weak_from_this(), onReply = std::move(onReply)](const WebRequest& reply) {
            if (const auto alive = weak.lock(); alive && onReply)
                onReply(reply);
        },
        momentId);
}

void ContainerState::Enter()
{
    TeachingMomentState::Enter();
    // Must precede the children, since the first step may start, and even complete, inside
    // ExecuteChildren.
    BeforeSteps();
    ExecuteChildren();
}

void CreateTutorialPanel::Enter()
{
    TeachingMomentState::Enter();
    UIMan::self->SetActivePanel(UIMan::kState::Tutorial, false, true);
    ActivateUIBlocker();
    Complete();
}

void Chain(States::IState& container, std::span<const std::shared_ptr<States::IState>> states)
{
    if (states.empty())
        return;
    container.GetStateMachine()->SetInitialState(states.front());
    for (std::size_t next = 1; next < states.size(); ++next) {
        // The transition is keyed by the dynamic type, so a chain of A, B, C starts at A and maps
        // A's type to B and B's to C. Each class should appear once in a chain.
        const States::IState& completed = *states[next - 1];
        container.AddTransition(typeid(completed), states[next]);
    }
}

std::shared_ptr<States::IStateMachine> LessonMachine(std::shared_ptr<States::IState> root)
{
    return std::make_shared<States::StateMachine>(std::move(root));
}

} // namespace Quorvane::TeachingMoments
