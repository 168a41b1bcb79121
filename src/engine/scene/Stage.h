#pragma once

#include "engine/scene/Node.h"

#include <array>

namespace engine {

struct RoutineHandle::Run {
    /// Empty once it has ended.
    std::optional<Routine> routine;
    bool stopped = false;
    bool executing = false;

    void Step();
    void Stop();
};

/// The owner of the scene's nodes and of the lists that a frame walks. Private to the engine's scene code.
class Stage {
public:
    static Stage& Get();

    /// Brings finished nodes into the scene; all can be found before the first of their hooks runs.
    void Enter(std::vector<std::unique_ptr<Node>> nodes, int scene);
    Ref<Node> Enter(std::unique_ptr<Node> node, const Ref<Node>& parent);
    /// Destroys the roots of one scene, or of all, except the persistent ones unless those are asked for too.
    void DestroyRoots(std::optional<int> scene, bool persistentToo);

    void StartComponents();
    void FixedUpdate() { RunHook(FrameHook::FixedUpdate, &Component::OnFixedUpdate); }
    void Update() { RunHook(FrameHook::Update, &Component::OnUpdate); }
    void Animate() { RunHook(FrameHook::Animate, &Component::OnAnimate); }
    void LateUpdate() { RunHook(FrameHook::LateUpdate, &Component::OnLateUpdate); }
    void ResumeRoutines();
    void Free();

    std::vector<std::unique_ptr<Node>> roots;
    /// The roots of all loaded templates.
    std::vector<std::unique_ptr<Node>> templates;
    /// The running components that a frame visits, by hook: those whose class has it, and under Start those with any
    /// hook that have yet to start. Each list keeps the order in which its components began to run.
    std::array<std::vector<Component*>, kFrameHookCount> running;
    /// A listed component has stopped running since the lists were last cleared of such.
    bool mayHaveStopped = false;
    std::vector<std::shared_ptr<RoutineHandle::Run>> routines;
    std::vector<std::unique_ptr<Node>> deadNodes;
    std::vector<std::unique_ptr<Component>> deadComponents;
    int activeScene = 0;

private:
    friend class Component;

    void List(Component& component);
    void RunHook(FrameHook hook, void (Component::*method)());
    std::vector<Component*>& Listed(FrameHook hook) { return running[static_cast<std::size_t>(hook)]; }
};

} // namespace engine
