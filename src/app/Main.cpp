/*
 * Starts the program, runs the frame loop until a signal or the game asks to stop, and turns a
 * fatal exception into exit code 1. Play owns the window, the audio device and the application;
 * each pass pumps window events first and then, unless the game is paused, runs and presents a
 * frame.
 */
#include "app/Application.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/FramePacer.h"
#include "engine/render/Window.h"
#include "engine/scene/Frame.h"
#include "platform/Http.h"

#include <csignal>
#include <iostream>

using namespace engine;

namespace {

// A signal handler may do little more than set a flag of this type, so the loop polls it.
volatile std::sig_atomic_t gQuit = 0;

void Play()
{
    Window window("Pelorin", Window::Kind::Desktop);
    AudioDevice audio;
    Application application;

    window.onMinimized.Add(&application, [&](bool minimized) { audio.SetSuspended(minimized); });
    application.Follow(window);

    for (FramePacer pacer; !gQuit && !Application::IsQuitRequested(); pacer.Wait()) {
        window.PumpEvents();
        if (application.IsPaused()) {
            // The check-in that the pause began still has to go out.
            platform::HttpTransfer::PollAll();
            // This still reaches pacer.Wait, so a paused game polls at the paced rate instead of
            // spinning.
            continue;
        }
        Frame::Run();
        window.BuildDrawList();
        window.Present();
    }
}

} // namespace

int main()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, [](int) { gQuit = 1; });
    // Writing to a closed connection then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        Play();
    } catch (const std::exception& error) {
        std::cerr << "Pelorin cannot run: " << error.what() << '\n';
        return 1;
    }
}
