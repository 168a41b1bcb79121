#pragma once

#include "engine/behaviour/Blackboard.h"

namespace engine {

class GraphOwner;

enum class Comparison { EqualTo, GreaterThan, LessThan, GreaterOrEqualTo, LessOrEqualTo };

/// Floats within `tolerance` of each other are equal.
bool Compare(double value, Comparison comparison, double other, double tolerance = 0);
std::string_view ComparisonText(Comparison comparison);

/// A step or a test of a behaviour graph. Every graph has tasks of its own, so they may keep state.
class Task : public Authored {
public:
    /// A line that describes the task, for GraphOwner::Describe; empty for one that its class name says enough about.
    virtual std::string Info() const { return {}; }

protected:
    GraphOwner& Agent() const { return *mAgent; }
    Blackboard& GetBlackboard() const;

private:
    friend class GraphOwner;

    GraphOwner* mAgent = nullptr;
    std::string mType;
};

/// What a state does. Classes register in Registry<ActionTask> under their element name.
class ActionTask : public Task {
protected:
    /// Runs when the state is entered.
    virtual void OnExecute() = 0;
    /// Runs in every later frame until the action ends.
    virtual void OnUpdate() {}
    /// Runs when the action has ended itself, or its state is left.
    virtual void OnStop() {}

    void EndAction();

private:
    friend class GraphOwner;

    bool mIsRunning = false;
};

/// What a transition waits for. Classes register in Registry<ConditionTask> under their element name.
class ConditionTask : public Task {
public:
    /// Every condition has the field "invert".
    void Bind(Fields& f) override { f("invert", mInvert); }

protected:
    virtual bool OnCheck() = 0;

private:
    friend class GraphOwner;

    bool mInvert = false;
};

} // namespace engine

#define REGISTER_TASK(Base, Type)                                                                                      \
    static const ::engine::Registry<::engine::Base>::Entry<Type> ENGINE_CONCAT(kRegistered, __COUNTER__)(#Type)
#define REGISTER_ACTION(Type) REGISTER_TASK(ActionTask, Type)
#define REGISTER_CONDITION(Type) REGISTER_TASK(ConditionTask, Type)
