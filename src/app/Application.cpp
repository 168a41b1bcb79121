/*
 * Ties the engine's frames, the platform and the game's events together from start to end. Window
 * events become the static focus and pause events or a request to quit. The end depends on its
 * order: quit listeners run while the scene still exists, and what they leave in preferences or
 * transfers is dealt with before the platform goes.
 */
#include "app/Application.h"

#include "app/Prelude.h"
#include "engine/assets/Resources.h"
#include "engine/render/Window.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Scenes.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"

#include <thread>

namespace {

/// Gives the last check-in a moment to reach the server.
void FinishTransfers()
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // No frame polls the platform any more, so the transfers are driven by hand, for two seconds
    // at most.
    while (platform::HttpTransfer::InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        platform::HttpTransfer::PollAll();
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace

Application::Application()
{
    // Read here, so that a broken file stops the start with its own message.
    platform::Settings::Current();
    Resources::Mount(Resources::ContentFolder() / "packaged.zip");
    Frame::sOnInput.Add(this, [] { platform::Poll(); });
    Scenes::Load(0);
}

Application::~Application()
{
    sOnQuit.Raise();
    platform::Preferences::Save();
    FinishTransfers();
    Frame::DestroyScene();
    platform::Shutdown();
}

void Application::Follow(Window& window)
{
    window.onCloseRequested.Add(this, [] { Quit(); });
    window.onFocusChanged.Add(this, [](bool hasFocus) { sOnFocus.Raise(hasFocus); });
    window.onMinimized.Add(this, &Application::SetPaused);
}

void Application::SetPaused(bool paused)
{
    // A repeated value stops here, so listeners hear only real changes.
    if (std::exchange(mIsPaused, paused) == paused)
        return;
    sOnPause.Raise(paused);
    platform::Preferences::Save();
}
