#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"

#include <map>
#include <optional>

namespace engine {

class Animator;
class AnimatorController;
struct AnimationEvent;

/// Code that runs with one state of an animator: <Behaviour type="…"/>, registered in Registry<StateBehaviour>.
/// All animators of one controller share it.
class StateBehaviour : public Authored {
public:
    virtual void OnStateEnter(Animator&) {}
    virtual void OnStateUpdate(Animator&) {}
    virtual void OnStateExit(Animator&) {}
};

/// Plays the states of a controller (docs/content.md) on its node and the nodes below it. States change and events fire
/// in its own update only. Disabling it holds the pose; deactivating its node starts it afresh.
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    /// Raised with the name of each state that is entered.
    Event<const std::string&> StateEntered;

    void Bind(Fields& f) override;
    bool ReadElement(const Markup& element, const FieldContext& context) override;
    void OnFieldsChanged() override;

    /// Latches until a transition consumes it. A name that the controller lacks is recorded as a failed lookup.
    void SetTrigger(std::string_view name) { SetInteger(name, 1); }
    void ResetTrigger(std::string_view name) { SetInteger(name, 0); }
    void SetBool(std::string_view name, bool value) { SetInteger(name, value); }
    bool GetBool(std::string_view name) const { return GetInteger(name) != 0; }
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    /// Enters the state at the next update.
    void Play(std::string_view state, float normalizedTime = 0);
    bool HasState(std::string_view state) const;
    /// Back to the first state, with all parameters cleared.
    void Restart();

    float Speed() const { return mSpeed; }
    void SetSpeed(float speed) { mSpeed = speed; }

    /// Whether it has a controller and its node is active.
    bool IsInitialized() const;
    std::string_view StateName() const;
    float StateLength() const;
    /// The time in the state over its length; it goes on past 1.
    float NormalizedTime() const;

    /// The tracks whose node or property does not exist. Playing skips them; the content check fails on them.
    std::vector<std::string> BrokenReferences() const;

protected:
    void OnAnimate() override;
    void OnDisable() override;

private:
    struct Target;
    struct Jump {
        int state;
        float normalizedTime;
    };

    int EntryState() const;
    std::optional<Jump> TakeTransition();
    void Enter(Jump jump);
    void Pose();
    void FireEvents(double from, double to);
    void Call(std::string_view method, const AnimationEvent& argument);
    void RunBehaviours(void (StateBehaviour::*hook)(Animator&));

    /// The states it plays are the clips of this controller, in the order authored; none without one.
    std::shared_ptr<AnimatorController> mController;
    float mSpeed = 1;
    bool mUnscaledTime = false;
    /// The state that plays at the start, when it is not the first.
    std::string mEntry;

    std::map<std::string, int, std::less<>> mParameters;
    std::vector<Target> mTargets;
    std::optional<Jump> mRequested;
    int mState = -1;
    double mTime = 0;
    bool mSettled = false;
};

} // namespace engine
