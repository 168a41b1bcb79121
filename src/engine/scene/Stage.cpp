#include "engine/scene/Stage.h"

#include "engine/core/Time.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/TreeChanges.h"

namespace engine {

Stage& Stage::Get()
{
    // Never destroyed: at exit the statics that components use may be gone already.
    static auto* stage = new Stage;
    return *stage;
}

void Stage::Enter(std::vector<std::unique_ptr<Node>> nodes, int scene)
{
    TreeChanges::Note();
    std::vector<Component*> affected;
    for (auto& node : nodes) {
        node->mScene = scene;
        roots.emplace_back(std::move(node))->SpreadActive(affected);
    }
    for (Component* component : affected)
        component->Refresh();
}

Ref<Node> Stage::Enter(std::unique_ptr<Node> node, const Ref<Node>& parent)
{
    node->mScene = activeScene;
    TreeChanges::Note();
    Node& entered = parent ? parent->Adopt(std::move(node)) : *roots.emplace_back(std::move(node));
    Ref<Node> result = &entered;
    if (parent) {
        entered.Notify(&Component::OnParentChanged);
        parent->Notify(&Component::OnChildrenChanged);
    }
    entered.RefreshActive();
    return result;
}

void Stage::DestroyRoots(std::optional<int> scene, bool persistentToo)
{
    std::vector<Node*> doomed;
    for (const auto& root : roots) {
        if ((persistentToo || !root->mPersistent) && root->mScene == scene.value_or(root->mScene))
            doomed.push_back(root.get());
    }
    for (Node* root : doomed)
        root->Destroy();
}

// The lists grow while they are walked, hence the indices. Nothing leaves them before the end of the frame.

void Stage::StartComponents()
{
    for (std::size_t i = 0; i < running.size(); ++i) { // NOLINT(modernize-loop-convert): it grows as it is walked
        Component& component = *running[i];
        if (component.mRunning && !std::exchange(component.mStarted, true))
            Contained([&] { component.OnStart(); });
    }
}

void Stage::RunHook(void (Component::*hook)())
{
    for (std::size_t i = 0; i < running.size(); ++i) { // NOLINT(modernize-loop-convert): it grows as it is walked
        Component& component = *running[i];
        if (component.mRunning && component.mStarted)
            Contained([&] { (component.*hook)(); });
    }
}

void Stage::ResumeRoutines()
{
    // NOLINTNEXTLINE(modernize-loop-convert): it grows as it is walked
    for (std::size_t i = 0, count = routines.size(); i < count; ++i)
        routines[i]->Step();
}

void Stage::Free()
{
    // A destructor may destroy further nodes.
    do {
        std::erase_if(routines, [](const auto& run) { return !run->routine; });
        std::erase_if(running, [](Component* component) { return !(component->mListed = component->mRunning); });
        const auto components = std::exchange(deadComponents, {});
        const auto nodes = std::exchange(deadNodes, {});
    } while (!deadNodes.empty() || !deadComponents.empty());
}

void Frame::Run()
{
    Stage& stage = Stage::Get();
    Time::BeginFrame();
    sOnInput.Raise();
    Scenes::FinishLoads();
    while (Time::NextFixedStep())
        stage.FixedUpdate();
    stage.StartComponents();
    stage.Update();
    stage.ResumeRoutines();
    // What the updates have made is started, and so posed, before it is first drawn.
    stage.StartComponents();
    stage.Animate();
    stage.LateUpdate();
    sOnLayout.Raise();
    sOnDraw.Raise();
    stage.Free();
}

void Frame::Step(double seconds)
{
    Time::Advance(seconds);
    Run();
}

void Frame::DestroyScene()
{
    Stage::Get().DestroyRoots(std::nullopt, true);
    Stage::Get().Free();
}

} // namespace engine
