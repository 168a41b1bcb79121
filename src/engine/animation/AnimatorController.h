/*
 * Holds the data of a controller as plain structs, filled from markup through their Bind methods.
 * Animators only read it while playing: what differs between them, such as time and parameter
 * values, is kept in the Animator.
 */
#pragma once

#include "engine/animation/Animator.h"
#include "engine/animation/Curve.h"
#include "engine/scene/Fields.h"

#include <set>

namespace engine {

/// The states, clips and transitions that animators play.
class AnimatorController : public Asset {
public:
    // One property of one node, driven by a curve; the path is looked up from the animator's node.
    struct Track {
        std::string path;
        std::string property;
        Curve keys;

        void Bind(Fields& f);
    };

    struct TimedEvent {
        float time = 0;
        std::string method;
        AnimationEvent argument;

        void Bind(Fields& f);
    };

    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<std::string> triggers;
        std::string next;
        std::vector<Track> tracks;
        std::vector<TimedEvent> events;
        std::vector<std::shared_ptr<StateBehaviour>> behaviours;

        void Bind(Fields& f);
    };

    struct Condition {
        std::string parameter;
        char comparison = '=';
        int value = 0;

        bool Holds(int actual) const;
    };

    struct Transition {
        // Empty for any state.
        std::string from;
        std::string to;
        // When empty, the transition needs no request and is tried after those that have a
        // trigger.
        std::string trigger;
        std::vector<Condition> conditions;
        // In normalized time, so 1 is one full play.
        float earliest = 0;

        void Bind(Fields& f);
    };

    bool ReadElement(const Markup& element, const FieldContext& context) override;
    /// Checks that every transition joins states that exist.
    void OnFieldsChanged() override;

    /// Negative when there is none.
    int IndexOf(std::string_view state) const;

    // Animators refer to states by index and point at their tracks, so this must not change while
    // one plays.
    std::vector<State> states;
    // Order matters: among those with a trigger, and among those without, the first that fits is
    // taken.
    std::vector<Transition> transitions;
    std::set<std::string, std::less<>> parameters;

private:
    void AddState(const Markup& element, const FieldContext& context);
    void AddTransition(Transition transition, const Markup& element);

    /// The state names that transitions use, each with where it was written.
    std::vector<std::pair<std::string, Markup>> mUnchecked;
};

void ReadField(const FieldValue& value, AnimatorController::Condition& field);

} // namespace engine
