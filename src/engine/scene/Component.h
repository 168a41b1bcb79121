#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Fields;
class Node;
struct FieldContext;
struct Markup;

/// Something whose fields are authored in a content file.
class Authored {
public:
    virtual ~Authored() = default;

    /// Names the authored fields. Only these are copied to a clone, and only these can be animated.
    virtual void Bind(Fields&) {}
    /// Offers a child element that is no field; true when it was taken.
    virtual bool ReadElement(const Markup&, const FieldContext&) { return false; }
    /// The fields were set from outside: read, cloned or animated. Also called on templates.
    virtual void OnFieldsChanged() {}
};

/// Watches, and can stop, a routine that was started on a component.
class RoutineHandle {
public:
    struct Run;

    RoutineHandle() = default;
    explicit RoutineHandle(const std::shared_ptr<Run>& run) : mRun(run) {}

    bool IsRunning() const;
    void Stop();

private:
    std::weak_ptr<Run> mRun;
};

/// A piece of behaviour on a node. It may disable or destroy itself in any hook. On a template no hook runs.
class Component : public Authored, public Tracked {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// Still there after destruction, until the end of the frame.
    Node& GetNode() const { return *mNode; }

    /// Whether its class is registered under this name.
    bool IsOfType(std::string_view typeName) const;

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    /// Enabled, and on a node that is active in the scene.
    bool IsActiveAndEnabled() const { return mRunning; }

    /// Removes this component; its node stays.
    void Destroy();

    /// Runs the routine up to its first wait. It stops when the node is deactivated or the component destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

protected:
    /// Once, when the node is first active in the scene (even if the component is disabled), after its fields are set.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    /// Once, before the first active frame.
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    /// After the routines; for animators and what else plays by itself.
    virtual void OnAnimate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    /// Only if OnCreate has run. Refs to the component, its node and the node's children still hold.
    virtual void OnDestroy() {}

    /// The node was given another parent, or its children were added, removed, reordered or switched on or off.
    virtual void OnParentChanged() {}
    virtual void OnChildrenChanged() {}

private:
    friend class Node;
    friend class Stage;
    friend class TemplateBuilder;

    void Refresh();
    void Retire();

    Node* mNode = nullptr;
    std::vector<RoutineHandle> mRoutines;
    bool mEnabled = true;
    bool mCreated = false;
    bool mRunning = false;
    bool mStarted = false;
    bool mListed = false;
    bool mRetired = false;
};

/// What templates and clones know of a component class.
struct ComponentType {
    std::string_view name;
    std::unique_ptr<Component> (*create)();
    /// Classes that are added before this one when the node lacks them.
    std::vector<const std::type_info*> required;

    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& type);

    template <class T, class... Required>
    static bool Register(std::string_view name)
    {
        return Register(
            typeid(T),
            {name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, {&typeid(Required)...}});
    }

private:
    static bool Register(const std::type_info& type, ComponentType description);
};

} // namespace engine

/// Makes a component class known to templates and clones: REGISTER_COMPONENT(Image, RectTransform);
/// The further classes are those it needs on its node.
#define REGISTER_COMPONENT(Type, ...) REGISTER_COMPONENT_AS(#Type, Type __VA_OPT__(, ) __VA_ARGS__)
/// The same under another element name. A class may have several.
#define REGISTER_COMPONENT_AS(name, ...)                                                                               \
    [[maybe_unused]] static const bool ENGINE_CONCAT(kRegistered, __COUNTER__) =                                       \
        ::engine::ComponentType::Register<__VA_ARGS__>(name)
