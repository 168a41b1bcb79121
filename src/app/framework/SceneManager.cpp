/*
 * Queues scene loads and unloads, and passes the engine's scene events on to the manager's own
 * subscribers. A request first has to match an entry in m_SceneMetaData; it then becomes an
 * operation, which starts only when OnUpdate drives the queue.
 */
#include "app/framework/SceneManager.h"

#include "app/FindLast.h"
#include "engine/core/Reversed.h"

namespace Quorvane::Scenes {
namespace Operations {

LoadSceneOperation::LoadSceneOperation(std::string sceneName, LoadSceneMode mode)
    : SceneOperation(std::move(sceneName)), m_LoadSceneMode(mode)
{
}

void LoadSceneOperation::Execute()
{
    m_IsDone = std::ranges::any_of(engine::Scenes::LoadedNames(),
                                   [this](const std::string& name) { return EqualsIgnoreCase(name, m_SceneName); });
    if (!m_IsDone)
        m_LoadSceneAsyncOperation = engine::Scenes::Load(m_SceneName, m_LoadSceneMode);
}

void LoadSceneOperation::Update(float /*deltaTime*/)
{
    // A missing load counts as done, which also covers a scene that Execute found loaded already.
    m_IsDone = !m_LoadSceneAsyncOperation || m_LoadSceneAsyncOperation->done;
    if (!m_IsDone)
        LoadSceneAsyncOperationUpdate.Raise(*m_LoadSceneAsyncOperation);
}

} // namespace Operations

SceneManager::SceneManager()
{
    // The lambda keeps a reference to the manager's own event, not a copy, so handlers added later
    // are reached too.
    const auto relay = [this](auto& from, const auto& to) {
        from.Add(this, [&to](const auto&... args) { to.Raise(args...); });
    };
    relay(engine::Scenes::sOnActiveChanged, ActiveSceneChanged);
    relay(engine::Scenes::sOnLoaded, SceneLoaded);
    relay(engine::Scenes::sOnUnloaded, SceneUnloaded);
}

const SceneMetaData* SceneManager::GetSceneMetaData(const std::string& sceneName) const
{
    return FindLast(m_SceneMetaData, [&](const SceneMetaData& scene) { return scene.m_SceneName == sceneName; });
}

void SceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode)
{
    // An unknown name is ignored without notice, and unlike the loaded check in Execute this match
    // is case-sensitive.
    if (GetSceneMetaData(sceneName))
        m_SceneOperations.Add(std::make_shared<Operations::LoadSceneOperation>(sceneName, mode));
}

void SceneManager::UnloadScene(const std::string& sceneName)
{
    if (GetSceneMetaData(sceneName))
        m_SceneOperations.Add(std::make_shared<Operations::UnloadSceneOperation>(sceneName));
}

void SceneManager::UnloadActiveGameScenes()
{
    const std::vector<std::string> loaded = engine::Scenes::LoadedNames();
    // The last name listed goes first; UnloadScene skips names without metadata.
    for (const std::string& name : Reversed(loaded)) {
        if (name != "Application")
            UnloadScene(name);
    }
}

} // namespace Quorvane::Scenes
