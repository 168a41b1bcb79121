#pragma once

#include "engine/core/Event.h"

namespace engine {
class Window;
}

/// The running client, with or without a window. Making it mounts the packaged content, joins the platform to the
/// engine's frame and asks for the first scene; whoever owns it then runs the frames. Destroying it quits: the game
/// saves and disconnects, and the scene and the platform are shut down.
class Application : public engine::Tracked {
public:
    static inline engine::Event<bool> sOnFocus;
    static inline engine::Event<bool> sOnPause;
    static inline engine::Event<> sOnQuit;

    /// Throws when the settings or the packaged content are broken.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Minimising the window pauses and closing it asks to quit; a change of focus is only passed on.
    void Follow(engine::Window& window);

    /// No frames should run while the application is paused: the gap tells the game how long it was away.
    bool IsPaused() const { return mIsPaused; }
    void SetPaused(bool paused);

    /// Asks whoever runs the frames to stop after this one.
    static void Quit() { sQuitRequested = true; }
    static bool IsQuitRequested() { return sQuitRequested; }

private:
    static inline bool sQuitRequested = false;

    bool mIsPaused = false;
};
