#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <cstdint>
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

/// The hooks that a frame runs on every started component, each a bit of a mask. A frame's passes visit only the
/// components whose class has the hook, and the start pass only those that have any of them.
enum class FrameHook : std::uint8_t { Start, FixedUpdate, Update, Animate, LateUpdate };
inline constexpr std::size_t kFrameHookCount = 5;
using FrameHooks = std::uint8_t;
inline constexpr FrameHooks kEveryFrameHook = (1u << kFrameHookCount) - 1;

constexpr FrameHooks HookBit(FrameHook hook)
{
    return static_cast<FrameHooks>(1u << static_cast<unsigned>(hook));
}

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
    bool Has(FrameHook hook) const { return (mHooks & HookBit(hook)) != 0; }
    /// Whether a frame still has hooks of this one to run.
    bool HasFrameHooksLeft() const { return mStarted ? (mHooks & ~HookBit(FrameHook::Start)) != 0 : mHooks != 0; }

    Node* mNode = nullptr;
    std::vector<RoutineHandle> mRoutines;
    /// Which frame hooks its class overrides; all of them where that is not known.
    FrameHooks mHooks = kEveryFrameHook;
    bool mEnabled = true;
    bool mCreated = false;
    bool mRunning = false;
    bool mStarted = false;
    bool mListed = false;
    bool mRetired = false;
};

namespace detail {

/// Whether a pointer to a hook names Component's own, which does nothing.
template <class Member>
concept ComponentsOwn = std::is_same_v<Member, void (Component::*)()>;

constexpr FrameHooks HookIf(FrameHook hook, bool overridden)
{
    return overridden ? HookBit(hook) : FrameHooks{0};
}

/// Looks at T's hooks from a class of its own, since T may declare them protected. A hook that cannot be named from
/// here is private to T, and so overridden.
template <class T>
struct HookProbe : T {
    // Each is true where T has only Component's own.
    static constexpr bool kOwnStart = requires { requires ComponentsOwn<decltype(&HookProbe::OnStart)>; };
    static constexpr bool kOwnFixedUpdate = requires { requires ComponentsOwn<decltype(&HookProbe::OnFixedUpdate)>; };
    static constexpr bool kOwnUpdate = requires { requires ComponentsOwn<decltype(&HookProbe::OnUpdate)>; };
    static constexpr bool kOwnAnimate = requires { requires ComponentsOwn<decltype(&HookProbe::OnAnimate)>; };
    static constexpr bool kOwnLateUpdate = requires { requires ComponentsOwn<decltype(&HookProbe::OnLateUpdate)>; };

    static constexpr FrameHooks kHooks =
        HookIf(FrameHook::Start, !kOwnStart) | HookIf(FrameHook::FixedUpdate, !kOwnFixedUpdate) |
        HookIf(FrameHook::Update, !kOwnUpdate) | HookIf(FrameHook::Animate, !kOwnAnimate) |
        HookIf(FrameHook::LateUpdate, !kOwnLateUpdate);
};

} // namespace detail

/// The frame hooks that the class T overrides, worked out from its declarations. A final class cannot be looked at
/// so, and is taken to have them all.
template <class T>
constexpr FrameHooks FrameHooksOf()
{
    if constexpr (std::is_final_v<T>)
        return kEveryFrameHook;
    else
        return detail::HookProbe<T>::kHooks;
}

/// What templates and clones know of a component class.
struct ComponentType {
    std::string_view name;
    std::unique_ptr<Component> (*create)();
    /// Classes that are added before this one when the node lacks them.
    std::vector<const std::type_info*> required;
    FrameHooks hooks = kEveryFrameHook;

    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& type);

    template <class T, class... Required>
    static bool Register(std::string_view name)
    {
        return Register(typeid(T), {name,
                                    []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                                    {&typeid(Required)...},
                                    FrameHooksOf<T>()});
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
