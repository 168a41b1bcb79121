/*
 * Plays one state of a controller at a time, advancing its clock and writing the values of the
 * state's tracks into nodes and components. Each update first enters a start or requested state,
 * then takes at most one transition, and only then moves time, poses, runs behaviours and fires
 * events. SetInteger and Play merely leave a parameter or a request for the next update to pick
 * up. An mState of -1 means that nothing plays. Hooks and events can cause a Restart in the middle
 * of an update, so later steps test for it again.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimatorController.h"
#include "engine/animation/Property.h"
#include "engine/core/Time.h"

namespace engine {

REGISTER_COMPONENT(Animator);

/// A track of the current state, tied to what it sets.
struct Animator::Target {
    // Points into the states of mController, so a target holds only while that controller is kept
    // and its states stay where they are.
    const AnimatorController::Track* track;
    PropertySetter set;
};

// Defined here because building and destroying the vector of targets needs the whole Target type,
// which the header only declares.
Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Bind(Fields& f)
{
    f("controller", mController);
    f("speed", mSpeed);
    f("unscaled", mUnscaledTime);
    f("entry", mEntry);
}

bool Animator::ReadElement(const Markup& element, const FieldContext& context)
{
    // A controller from a file has a name, and is shared with others.
    if (mController && !mController->Name().empty())
        return false;
    // The first nested element makes a controller without a name, so the next element passes the
    // test above and adds to the same one.
    if (!mController)
        mController = std::make_shared<AnimatorController>();
    return mController->ReadElement(element, context);
}

void Animator::OnFieldsChanged()
{
    if (mController)
        mController->OnFieldsChanged();
}

void Animator::SetInteger(std::string_view name, int value)
{
    // The controller knows the names that its transitions and Trigger elements mention. Any other
    // is logged and not stored, so reading it gives 0.
    if (HasParameter(name))
        mParameters[std::string(name)] = value;
    else
        Log::Missing("animator parameter", GetNode().Path() + ":" + std::string(name));
}

int Animator::GetInteger(std::string_view name) const
{
    const auto found = mParameters.find(name);
    return found == mParameters.end() ? 0 : found->second;
}

bool Animator::HasParameter(std::string_view name) const
{
    return mController && mController->parameters.contains(name);
}

void Animator::Play(std::string_view state, float normalizedTime)
{
    if (HasState(state))
        mRequested = {mController->IndexOf(state), normalizedTime};
    else
        Log::Missing("animator state", GetNode().Path() + ":" + std::string(state));
}

// Needs a controller. An entry name that matches no state falls back to the first one.
int Animator::EntryState() const
{
    return mEntry.empty() ? 0 : std::max(mController->IndexOf(mEntry), 0);
}

bool Animator::HasState(std::string_view state) const
{
    return mController && mController->IndexOf(state) >= 0;
}

void Animator::Restart()
{
    // The targets are kept, so that the next Enter can still take back their "move." offsets. With
    // mState at -1, the state that was playing gets no OnStateExit.
    mParameters.clear();
    mRequested.reset();
    mState = -1;
    mTime = 0;
}

bool Animator::IsInitialized() const
{
    return mController && !mController->states.empty() && GetNode().IsActiveInScene();
}

std::string_view Animator::StateName() const
{
    // Until the first update mState is -1, which max turns into the valid index 0.
    return IsInitialized() ? std::string_view(mController->states[std::max(mState, 0)].name) : "";
}

float Animator::StateLength() const
{
    return IsInitialized() ? mController->states[std::max(mState, 0)].length : 0;
}

// Length 2 at time 3 gives 1.5. Length 0 at time 0.02 gives 1.02, enough to pass a transition
// whose `earliest` is 1.
float Animator::NormalizedTime() const
{
    // A state without a clip has played through as soon as it has had a frame.
    return StateLength() > 0 ? static_cast<float>(mTime / StateLength())
           : mTime > 0       ? 1 + static_cast<float>(mTime)
                             : 0;
}

std::vector<std::string> Animator::BrokenReferences() const
{
    std::vector<std::string> broken;
    if (!mController)
        return broken;
    for (const auto& state : mController->states) {
        for (const auto& track : state.tracks) {
            const Ref<Node> node = GetNode().TryFind(track.path);
            if (!node || !BindProperty(*node, track.property))
                broken.push_back(track.path + ":" + track.property);
        }
    }
    return broken;
}

void Animator::OnDisable()
{
    // If the node is still active, only the component was disabled, and state, time and parameters
    // stay for when it resumes.
    if (!GetNode().IsActiveInScene())
        Restart();
}

void Animator::OnAnimate()
{
    if (!IsInitialized())
        return;
    bool entered = mState < 0 || mRequested;
    if (entered)
        Enter(std::exchange(mRequested, std::nullopt).value_or(Jump{EntryState(), 0}));
    // Looked at even right after an entry, so a state can be entered and left in one update
    // without being posed.
    if (const auto jump = TakeTransition()) {
        Enter(*jump);
        entered = true;
    }
    // Any of the calls into the game may have switched the node off.
    if (mState < 0)
        return;

    // FireEvents leaves out its lower bound. Starting a hair before the entry time lets an event
    // at exactly that time, such as 0, fire once.
    const double from = entered ? std::nextafter(mTime, -1.0) : mTime;
    // A negative speed counts as 0, so time never runs backwards.
    mTime += (mUnscaledTime ? Time::UnscaledDelta() : Time::Delta()) * std::max(mSpeed, 0.0f);
    Pose();
    RunBehaviours(&StateBehaviour::OnStateUpdate);
    FireEvents(from, mTime);
}

std::optional<Animator::Jump> Animator::TakeTransition()
{
    const std::string_view current = StateName();
    const auto holds = [this](const auto& condition) { return condition.Holds(GetInteger(condition.parameter)); };
    // What the game has asked for goes before what merely comes next.
    for (const bool triggered : {true, false}) {
        for (const auto& transition : mController->transitions) {
            // Without `from`, a transition leaves any state. One with a trigger may re-enter the
            // current state, but one without must lead elsewhere, or it would restart its own
            // target at every update.
            const bool leavesHere =
                transition.from.empty() ? triggered || transition.to != current : transition.from == current;
            if (mState < 0 || !leavesHere || transition.trigger.empty() == triggered ||
                NormalizedTime() < transition.earliest)
                continue;
            if ((triggered && !GetBool(transition.trigger)) || !std::ranges::all_of(transition.conditions, holds))
                continue;
            // Uses up the trigger, so that one SetTrigger causes one transition. Triggers that
            // were not taken stay set.
            mParameters.erase(transition.trigger);
            return Jump{mController->IndexOf(transition.to), 0};
        }
    }
    return std::nullopt;
}

void Animator::Enter(Jump jump)
{
    // Must come before mState changes, since the hook runs for the state that mState names.
    RunBehaviours(&StateBehaviour::OnStateExit);
    for (const Target& target : std::exchange(mTargets, {})) {
        // A "move." setter adds to the position, so setting 0 removes what the old state had
        // added. Other properties keep their last value.
        if (target.track->property.starts_with("move."))
            target.set(0);
    }

    const auto& state = mController->states[jump.state];
    mState = jump.state;
    // Play with 0.5 on a state of length 2 starts at time 1.
    mTime = jump.normalizedTime * state.length;
    mSettled = false;
    for (const auto& track : state.tracks) {
        const Ref<Node> node = GetNode().TryFind(track.path);
        if (PropertySetter set = node ? BindProperty(*node, track.property) : nullptr)
            mTargets.push_back({&track, std::move(set)});
    }
    RunBehaviours(&StateBehaviour::OnStateEnter);
    StateEntered.Raise(state.name);
}

void Animator::Pose()
{
    if (mSettled)
        return;
    const auto& state = mController->states[mState];
    // Set before the last pose is written, so the end values are still applied once. After that
    // the setters rest, and other code may change the same properties.
    mSettled = !state.loop && mTime >= state.length;
    // AddState clears `loop` on states of length 0.01 or less, so fmod does not get a zero
    // divisor.
    const auto time = static_cast<float>(state.loop ? std::fmod(mTime, state.length) : mTime);
    for (const Target& target : mTargets)
        target.set(target.track->keys.Evaluate(time));
}

void Animator::FireEvents(double from, double to)
{
    if (mState < 0 || mController->states[mState].events.empty())
        return;
    const auto& state = mController->states[mState];
    const double period = state.loop ? state.length : std::numeric_limits<double>::infinity();
    // Walks the laps that the step touches, firing what lies after `from` and up to `to`. With a
    // length of 2, a step from 1.9 to 2.3 and an event at 0.1, lap 0 gives 0.1, which is past, and
    // lap 2 gives 2.1, which fires. Without a loop the period is infinite, so there is one lap.
    for (double lap = state.loop ? std::max(0.0, std::floor(from / period)) * period : 0; lap <= to; lap += period) {
        for (const auto& event : state.events) {
            // An event may switch the node off and so reset mState, which silences the rest.
            if (mState >= 0 && lap + event.time > from && lap + event.time <= to)
                Call(event.method, event.argument);
        }
    }
}

void Animator::Call(std::string_view method, const AnimationEvent& argument)
{
    bool taken = false;
    // Does not stop at the first taker: each component of the node that has the method is called.
    for (const Ref<Component>& component : GetNode().GetAll<Component>())
        taken |= component && Fields::Of(*component).Call(method, argument);
    if (!taken)
        Log::Missing("method for the animation event", GetNode().Path() + ":" + std::string(method));
}

void Animator::RunBehaviours(void (StateBehaviour::*hook)(Animator&))
{
    if (mState < 0)
        return;
    for (const auto& behaviour : mController->states[mState].behaviours)
        Contained([&] { (*behaviour.*hook)(*this); });
}

} // namespace engine
