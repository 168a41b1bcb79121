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
    std::vector<Component*> affected;
    for (auto& node : nodes) {
        TreeChanges::Note(*node);
        node->mScene = scene;
        roots.emplace_back(std::move(node))->SpreadActive(affected);
    }
    for (Component* component : affected)
        component->Refresh();
}

Ref<Node> Stage::Enter(std::unique_ptr<Node> node, const Ref<Node>& parent)
{
    node->mScene = activeScene;
    if (!parent)
        TreeChanges::Note(*node);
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

void Stage::List(Component& component)
{
    for (const FrameHook hook :
         {FrameHook::FixedUpdate, FrameHook::Update, FrameHook::Animate, FrameHook::LateUpdate}) {
        if (component.Has(hook))
            Listed(hook).push_back(&component);
    }
    if (!component.mStarted)
        Listed(FrameHook::Start).push_back(&component);
}

// The lists grow while they are walked, hence the indices. Nothing leaves them before the end of the frame, except
// what has started leaving the start list once its pass is over.

void Stage::StartComponents()
{
    std::vector<Component*>& starting = Listed(FrameHook::Start);
    for (std::size_t i = 0; i < starting.size(); ++i) { // NOLINT(modernize-loop-convert): it grows as it is walked
        Component& component = *starting[i];
        if (component.mRunning && !std::exchange(component.mStarted, true) && component.Has(FrameHook::Start))
            Contained([&] { component.OnStart(); });
    }
    std::erase_if(starting, [](Component* component) {
        if (!component->mStarted)
            return false;
        // One that has nothing left to do is in no list now.
        component->mListed = component->HasFrameHooksLeft();
        return true;
    });
}

void Stage::RunHook(FrameHook hook, void (Component::*method)())
{
    std::vector<Component*>& listed = Listed(hook);
    for (std::size_t i = 0; i < listed.size(); ++i) { // NOLINT(modernize-loop-convert): it grows as it is walked
        Component& component = *listed[i];
        if (component.mRunning && component.mStarted)
            Contained([&] { (component.*method)(); });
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
        if (std::exchange(mayHaveStopped, false)) {
            for (std::vector<Component*>& listed : running) {
                std::erase_if(listed, [](Component* component) { return !(component->mListed = component->mRunning); });
            }
        }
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
