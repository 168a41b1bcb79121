#pragma once

#include "app/Prelude.h"

#include <filesystem>

namespace Quorvane::Games {

/// A game as the framework runs it.
class IGame {
public:
    virtual ~IGame() = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsPaused() const = 0;
    virtual void PersistObject(const Ref<Node>& object) = 0;
    virtual void UnloadPersistentObjects() = 0;
    virtual void Dispose() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void OnApplicationPause(bool isPaused) = 0;
};

/// A game that can be paused, for good, and that keeps nodes across scene loads until it is disposed of.
class Game : public IGame {
public:
    void Start() override {}
    void Stop() override {}
    void Pause() override { m_PauseTime = Time::Real(); }
    bool IsPaused() const override { return m_PauseTime.has_value(); }
    void PersistObject(const Ref<Node>& object) override;
    void UnloadPersistentObjects() override;
    void Dispose() override { UnloadPersistentObjects(); }
    void Update(float /*deltaTime*/) override {}
    void OnApplicationPause(bool /*isPaused*/) override {}

private:
    std::optional<double> m_PauseTime;
    std::vector<Ref<Node>> m_PersistentObjects;
};

/// A way of playing a game.
class IGameMode {
public:
    virtual ~IGameMode() = default;
};

class GameMode : public IGameMode {};

} // namespace Quorvane::Games

namespace Quorvane::Application {

/// The framework's controller: it runs the services, and a framework game once a framework user interface exists.
class Admiral {
public:
    static inline Lazy<Admiral> Instance;

    /// Null while stopped.
    Games::IGame* Game() const { return m_Game.get(); }

    void Init();
    void Shutdown();
    void Reset();
    void RegisterServices();
    void StartServices();
    void StopServices();
    void UnRegisterServices();
    void StartGame();
    void StopGame();
    void OnApplicationPause(bool isPaused);
    void Update(float deltaTime);

private:
    std::unique_ptr<Games::IGame> m_Game;
    /// Never cleared, so the game starts by itself only once.
    bool m_UserInterfaceReady = false;
};

/// Drives the controller while it is enabled. No scene of this game carries one.
class Application final : public Component {
protected:
    void OnCreate() override;
    void OnEnable() override { Admiral::Instance->Init(); }
    void OnUpdate() override { Admiral::Instance->Update(Time::Delta()); }
    void OnDisable() override { Admiral::Instance->Shutdown(); }
};

} // namespace Quorvane::Application

/// For developers: rewrites the C++ files in a folder and below it.
class CodeTools {
public:
    /// Only files that change are written.
    static void SearchAndReplace(const std::filesystem::path& folder, std::string_view find,
                                 std::string_view replacement);
    static void TabifyAllCode(const std::filesystem::path& folder) { SearchAndReplace(folder, "    ", "\t"); }
    static void UnTabifyAllCode(const std::filesystem::path& folder) { SearchAndReplace(folder, "\t", "    "); }
};
