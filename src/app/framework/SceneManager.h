#pragma once

#include "app/framework/Graph.h"
#include "app/framework/Operations.h"
#include "engine/scene/Scenes.h"

namespace Quorvane::Scenes {

using LoadSceneMode = engine::Scenes::Mode;

namespace Operations {

/// An operation on one named scene.
class SceneOperation : public Quorvane::Operations::Operation {
public:
    explicit SceneOperation(std::string sceneName) : m_SceneName(std::move(sceneName)) {}

protected:
    std::string m_SceneName;
};

/// Loads a scene unless it is loaded already.
class LoadSceneOperation final : public SceneOperation {
public:
    /// Raised at each update that finds the load unfinished.
    static inline Event<const SceneLoad&> LoadSceneAsyncOperationUpdate;

    LoadSceneOperation(std::string sceneName, LoadSceneMode mode);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    LoadSceneMode m_LoadSceneMode;
    std::shared_ptr<const SceneLoad> m_LoadSceneAsyncOperation;
};

/// Unloads a scene, which the engine does at once.
class UnloadSceneOperation final : public SceneOperation {
public:
    using SceneOperation::SceneOperation;

    void Execute() override { engine::Scenes::Unload(m_SceneName); }
    void Update(float /*deltaTime*/) override { m_IsDone = true; }
};

} // namespace Operations

/// A scene that the manager may load and unload.
struct SceneMetaData {
    std::string m_SceneName;
};

/// Relays the engine's scene events, and loads and unloads the scenes that it knows, one at a time.
class SceneManager : public Tracked {
public:
    static inline Lazy<SceneManager> Instance;

    Event<const std::string&, LoadSceneMode> SceneLoaded;
    Event<const std::string&> SceneUnloaded;
    Event<const std::string&, const std::string&> ActiveSceneChanged;

    std::vector<SceneMetaData> m_SceneMetaData;

    SceneManager();

    // A handler is an owner and its method.
    void RegisterSceneLoadedHandler(auto... handler) { SceneLoaded.Add(handler...); }
    void UnRegisterSceneLoadedHandler(auto... handler) { SceneLoaded.Remove(handler...); }
    void RegisterSceneUnloadedHandler(auto... handler) { SceneUnloaded.Add(handler...); }
    void UnRegisterSceneUnloaedHandler(auto... handler) { SceneUnloaded.Remove(handler...); }
    void RegisterActiveSceneChangedHandler(auto... handler) { ActiveSceneChanged.Add(handler...); }
    void UnRegisterActiveSceneChangedHandler(auto... handler) { ActiveSceneChanged.Remove(handler...); }

    void Init() {}
    const SceneMetaData* GetSceneMetaData(const std::string& sceneName) const;
    void LoadScene(const std::string& sceneName, LoadSceneMode mode);
    void UnloadScene(const std::string& sceneName);
    /// All but the scene "Application".
    void UnloadActiveGameScenes();
    void OnUpdate(float deltaTime) { m_SceneOperations.Update(deltaTime); }

private:
    Quorvane::Operations::OperationsManager<Operations::SceneOperation> m_SceneOperations;
};

} // namespace Quorvane::Scenes

/// A scene in the graph of transitions.
class SceneTransitionGraphNode : public Quorvane::DataStructures::Graphs::Nodes::GraphNode<SceneTransitionGraphNode> {};

/// Which scene may follow which.
class SceneTransitionGraph : public Quorvane::DataStructures::Graphs::Graph<SceneTransitionGraphNode> {};
