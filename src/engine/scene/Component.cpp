/*
 * Drives a component's life and keeps the table of registered classes. Changes of the enabled flag
 * and retirement both go through Refresh, which compares what should run with what does and calls
 * the hooks for the difference. The component and its callers hold only weak handles to started
 * routines. Flags are set before the hooks they guard, so a hook may call back in here.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Stage.h"
#include "engine/scene/TreeChanges.h"

#include <map>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace {

// byClass points into byName, which works because std::map does not move its entries.
struct ComponentTypes {
    std::map<std::string_view, ComponentType> byName;
    std::unordered_map<std::type_index, const ComponentType*> byClass;
};

// Built on first use, as registration runs from static variables whose order across source files
// is not fixed.
ComponentTypes& Types()
{
    static ComponentTypes types;
    return types;
}

} // namespace

void RoutineHandle::Run::Step()
{
    if (!routine)
        return;
    // Stays true if the routine's Step leaves by an exception, so that the routine counts as
    // ended.
    bool ended = true;
    executing = true;
    Contained([&] {
        ended = routine->Step(stopped);
        routine->RethrowError();
    });
    executing = false;
    if (ended || stopped)
        Stop();
}

void RoutineHandle::Run::Stop()
{
    // A routine that stops itself runs on to its next wait, and is unwound from there.
    stopped = true;
    if (!executing)
        std::exchange(routine, std::nullopt);
}

bool RoutineHandle::IsRunning() const
{
    const auto run = mRun.lock();
    return run && !run->stopped;
}

void RoutineHandle::Stop()
{
    if (const auto run = mRun.lock())
        run->Stop();
}

bool Component::IsOfType(std::string_view typeName) const
{
    const ComponentType* named = ComponentType::Find(typeName);
    const ComponentType* own = ComponentType::Find(typeid(*this));
    // Each name of a class has an entry of its own, so the create functions are compared, not the
    // entries.
    return named && own && named->create == own->create;
}

void Component::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (mNode)
        Refresh();
}

void Component::Destroy()
{
    if (mRetired)
        return;
    Retire();
    mNode->Remove(*this);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (mRetired || !mNode->IsActiveInScene()) {
        Log::Warning("A routine cannot start on the inactive node " + mNode->Path());
        return {};
    }
    const auto run = std::make_shared<RoutineHandle::Run>(RoutineHandle::Run{std::move(routine)});
    Stage::Get().routines.push_back(run);
    std::erase_if(mRoutines, [](const RoutineHandle& old) { return !old.IsRunning(); });
    mRoutines.emplace_back(run);
    // The handle is stored first, so a routine that deactivates its node in this first step is
    // reached by StopAllRoutines.
    run->Step();
    return RoutineHandle(run);
}

void Component::StopAllRoutines()
{
    for (RoutineHandle& routine : std::exchange(mRoutines, {}))
        routine.Stop();
}

void Component::Refresh()
{
    const auto isOnStage = [this] { return !mRetired && mNode->IsActiveInScene(); };
    if (isOnStage() && !std::exchange(mCreated, true))
        Contained([this] { OnCreate(); });
    // Only the node and retirement count here: disabling the component alone leaves its routines
    // running.
    if (!isOnStage())
        StopAllRoutines();

    const bool shouldRun = mEnabled && isOnStage();
    if (std::exchange(mRunning, shouldRun) == shouldRun)
        return;
    TreeChanges::Note(*mNode);
    if (shouldRun && HasFrameHooksLeft() && !std::exchange(mListed, true))
        Stage::Get().List(*this);
    if (!shouldRun && mListed)
        Stage::Get().mayHaveStopped = true;
    // Last, since the hook may re-enter: when OnEnable calls SetEnabled(false), the inner Refresh
    // finds mRunning true and runs OnDisable.
    Contained([&] { shouldRun ? OnEnable() : OnDisable(); });
}

void Component::Retire()
{
    if (std::exchange(mRetired, true))
        return;
    // With mRetired set, this stops the routines and, if the component was running, calls
    // OnDisable, which so comes before OnDestroy.
    Refresh();
    if (mCreated)
        Contained([this] { OnDestroy(); });
}

const ComponentType* ComponentType::Find(std::string_view name)
{
    const auto found = Types().byName.find(name);
    return found == Types().byName.end() ? nullptr : &found->second;
}

const ComponentType* ComponentType::Find(const std::type_info& type)
{
    const auto found = Types().byClass.find(type);
    return found == Types().byClass.end() ? nullptr : found->second;
}

bool ComponentType::Register(const std::type_info& type, ComponentType description)
{
    const std::string_view name = description.name;
    const auto [entry, isNew] = Types().byName.emplace(name, std::move(description));
    if (!isNew)
        throw std::logic_error("Two component classes are registered as " + std::string(name));
    // A second name for the same class does not replace the first, so lookup by class gives the
    // entry registered first.
    Types().byClass.emplace(type, &entry->second);
    return true;
}

} // namespace engine
