#pragma once

#include "app/Game.h"
#include "tools/common/TempFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

class Application;

namespace backend {
class Backend;
}
namespace engine {
class Window;
}

namespace tools {

/// A step of a script or of a test that could not be done.
class StepFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Plays the real game without a window, on a stepped clock, through the real input path, against a backend of its own.
/// A path is any unique tail of a node's path; points are screenshot pixels, from the top left. A step that cannot be
/// done throws StepFailed. The game's managers are process-wide, so a process can have only one driver in its life.
class Driver {
public:
    struct Options {
        /// The client's folder, with the backend's inside it. Default: a fresh one, removed afterwards.
        std::optional<std::filesystem::path> home;
        /// Default: today at noon in a fresh home, else the machine's time.
        std::optional<DateTime> now;
        std::uint32_t seed = 1;
        /// Called before the game starts, to arrange accounts or failures.
        std::function<void(backend::Backend&)> arrange;
        /// Without a backend of its own the game goes where the home's settings.json leads.
        bool ownBackend = true;
        /// Keeps frames to the wall clock, for playing with other processes.
        bool realTime = false;
        /// The lessons that follow the tutorial are still to come; otherwise the player has been through them.
        bool lessons = false;
        /// A new account meets the tutorial, as a real one does; otherwise it has played it already.
        bool newPlayer = false;
    };

    Driver();
    explicit Driver(Options options);
    /// Quits the game as closing its window does.
    ~Driver();

    const std::filesystem::path& Home() const { return mHome; }
    backend::Backend& Backend();
    void StopBackend();
    void StartBackend();
    /// For a new account that is yet to come: its lessons are still to come.
    void KeepLessons() { mOptions.lessons = true; }
    engine::Window& Window() { return *mWindow; }

    /// One frame. Web requests are answered between frames, so that a slow machine plays the same game.
    void Step();
    void Run(double seconds);
    /// Lets time pass without a frame, as when the machine sleeps.
    void Sleep(double seconds);
    void WaitUntil(const std::function<bool()>& condition, double seconds, std::string_view what = "a condition");
    void WaitForState(Game::kState state, double seconds);
    /// Until the loading screen is gone and an enemy can be tapped.
    void WaitForBattle(double seconds = 90);
    Ref<Node> Wait(std::string_view path, double seconds = 10);
    void WaitUntilGone(std::string_view path, double seconds = 10);

    /// A node that is shown goes before those that are not.
    Ref<Node> Find(std::string_view path) const;
    bool IsShown(std::string_view path) const;
    /// The node's text, or the first one below it.
    std::string TextOf(std::string_view path) const;
    /// The middle of a widget, or where a node of the world is seen.
    Vec2 PointOf(const Node& node) const;
    /// Every control that a finger can reach now, by its path, with the point at its middle.
    std::vector<std::pair<std::string, Vec2>> Controls() const;
    /// The nodes from `path` down; without one, those of the scene that are shown.
    std::string Tree(std::string_view path = {}) const;

    void Press(Vec2 point, int finger = 0);
    void Move(Vec2 point, int finger = 0);
    void Release(Vec2 point, int finger = 0);
    void Tap(Vec2 point);
    /// Waits a moment for the node to be shown and to come to rest; fails if it stays covered.
    void Tap(std::string_view path);
    void Hold(std::string_view path, double seconds);
    /// Ten a second.
    void Taps(int count, Vec2 point);
    void Drag(Vec2 from, Vec2 to, double seconds = 0.4);
    void Drag(std::string_view from, std::string_view to);
    /// Holds a node until it comes loose, and then drags it.
    void Carry(std::string_view from, std::string_view to);
    void Type(std::string text);
    void Shot(const std::filesystem::path& file);

    /// The exceptions and failed lookups that were logged since the last call.
    std::vector<std::string> TakeFaults();

private:
    std::vector<Node*> Matches(std::string_view path, bool shownOnly) const;
    Vec2 ReachablePoint(std::string_view path);
    void SlideAndRelease(Vec2 from, Vec2 to, double seconds);
    void AwaitNetwork() const;

    Options mOptions;
    std::optional<TempFolder> mFreshHome;
    std::filesystem::path mHome;
    std::mutex mFaultsMutex;
    std::vector<std::string> mFaults;
    Log::Subscription mLog;
    std::unique_ptr<backend::Backend> mBackend;
    std::unique_ptr<engine::Window> mWindow;
    std::unique_ptr<Application> mApplication;
    std::chrono::steady_clock::time_point mNextFrame;
};

} // namespace tools
