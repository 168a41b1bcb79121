/*
 * Runs the framework from one controller, which registers and starts the services, starts a game,
 * and passes frames on to services, cameras, scenes and the game. The Application component drives
 * it: enabling calls Init, updating calls Update, disabling calls Shutdown. Services are
 * registered before they start, and shutting down takes them back in reverse once the game has
 * stopped. A separate helper rewrites source files on disk.
 */
#include "app/framework/Admiral.h"

#include "app/Application.h"
#include "app/framework/CameraManager.h"
#include "app/framework/SceneManager.h"
#include "app/framework/UserInterface.h"
#include "engine/core/Files.h"
#include "engine/core/Reversed.h"
#include "online/services/Services.h"
#include "online/services/ServicesManager.h"

#include <fstream>

namespace Quorvane::Games {

void Game::PersistObject(const Ref<Node>& object)
{
    // A node already on the list is left alone, so UnloadPersistentObjects meets it only once.
    if (std::ranges::count(m_PersistentObjects, object) > 0)
        return;
    object->MakePersistent();
    m_PersistentObjects.push_back(object);
}

void Game::UnloadPersistentObjects()
{
    for (; !m_PersistentObjects.empty(); m_PersistentObjects.pop_back()) {
        if (const Ref<Node> object = m_PersistentObjects.back())
            object->Destroy();
    }
}

} // namespace Quorvane::Games

namespace Quorvane::Application {
namespace {

using Services::ServicesManager;

/// In the order in which they start; they stop in the reverse.
constexpr std::array kServices = {"GooglePlayGames", "Facebook", "PlayFab"};

void ForEachFromLast(void (ServicesManager::*step)(const std::string&))
{
    for (const char* name : Reversed(kServices))
        (*ServicesManager::Instance.*step)(name);
}

} // namespace

REGISTER_COMPONENT(Application);

void Application::OnCreate()
{
    ::Application::sOnPause.Add(this, [](bool isPaused) { Admiral::Instance->OnApplicationPause(isPaused); });
}

void Admiral::Init()
{
    RegisterServices();
    StartServices();
}

void Admiral::Shutdown()
{
    StopGame();
    StopServices();
    UnRegisterServices();
}

void Admiral::Reset()
{
    // Registering again creates new service objects. A game that had started by itself does not
    // return until StartGame is called, because m_UserInterfaceReady stays set.
    Shutdown();
    Init();
}

void Admiral::RegisterServices()
{
    ServicesManager& services = *ServicesManager::Instance;
    // The indexes tie each name to its type, so reordering kServices means changing these lines
    // too.
    services.Register(kServices[0], std::make_shared<Services::ServiceGooglePlayGames>());
    services.Register(kServices[1], std::make_shared<Services::ServiceFacebook>(std::vector<std::string>{"email"}));
    services.Register(kServices[2], std::make_shared<Services::ServicePlayFab>());
}

void Admiral::StartServices()
{
    for (const char* name : kServices)
        ServicesManager::Instance->StartService(name);
}

void Admiral::StopServices()
{
    ForEachFromLast(&ServicesManager::StopService);
}

void Admiral::UnRegisterServices()
{
    ForEachFromLast(&ServicesManager::UnRegister);
}

void Admiral::StartGame()
{
    if (m_Game)
        return;
    // Stored before Start runs, so code called from there can already reach it through Game().
    m_Game = std::make_unique<Games::Game>();
    m_Game->Start();
}

void Admiral::StopGame()
{
    if (UI::FadePanel::Instance)
        UI::FadePanel::Instance->FadeOut();
    // Moving the game out first makes Game() return null while it stops, and lets a second call
    // skip this block. The game is destroyed at the closing brace, before the scenes are queued
    // for unloading.
    if (const auto game = std::move(m_Game)) {
        game->Stop();
        game->Dispose();
    }
    Scenes::SceneManager::Instance->UnloadActiveGameScenes();
}

void Admiral::OnApplicationPause(bool isPaused)
{
    if (m_Game)
        m_Game->OnApplicationPause(isPaused);
}

void Admiral::Update(float deltaTime)
{
    // A game started here also gets its first update in this same call, unless it is paused.
    if (!m_UserInterfaceReady && UI::UserInterface::Instance) {
        StartGame();
        m_UserInterfaceReady = true;
    }
    ServicesManager::Instance->Update(deltaTime);
    if (const auto cameras = Cameras::CameraManager::Instance())
        cameras->OnUpdate(deltaTime);
    Scenes::SceneManager::Instance->OnUpdate(deltaTime);
    if (m_Game && !m_Game->IsPaused())
        m_Game->Update(deltaTime);
}

} // namespace Quorvane::Application

void CodeTools::SearchAndReplace(const std::filesystem::path& folder, std::string_view find,
                                 std::string_view replacement)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::filesystem::path& file = entry.path();
        // The extension must match exactly, so .hpp or .H files yield no text and are skipped
        // below.
        const auto text = file.extension() == ".h" || file.extension() == ".cpp" ? ReadFile(file) : std::nullopt;
        if (const std::string changed = ReplaceAll(text.value_or(""), find, replacement); text && changed != *text)
            std::ofstream(file, std::ios::binary) << changed;
    }
}
