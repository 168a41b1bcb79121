#pragma once

#include "engine/scene/Node.h"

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
    void FixedUpdate() { RunHook(&Component::OnFixedUpdate); }
    void Update() { RunHook(&Component::OnUpdate); }
    void Animate() { RunHook(&Component::OnAnimate); }
    void LateUpdate() { RunHook(&Component::OnLateUpdate); }
    void ResumeRoutines();
    void Free();

    std::vector<std::unique_ptr<Node>> roots;
    /// The roots of all loaded templates.
    std::vector<std::unique_ptr<Node>> templates;
    std::vector<Component*> running;
    std::vector<std::shared_ptr<RoutineHandle::Run>> routines;
    std::vector<std::unique_ptr<Node>> deadNodes;
    std::vector<std::unique_ptr<Component>> deadComponents;
    int activeScene = 0;

private:
    void RunHook(void (Component::*hook)());
};

} // namespace engine
