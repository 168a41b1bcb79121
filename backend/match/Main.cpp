// The game server of one match. The backend's match manager runs it, with a home folder of its own.

#include "app/Application.h"
#include "backend/match/MatchServer.h"
#include "engine/core/FramePacer.h"
#include "engine/render/Window.h"
#include "engine/scene/Frame.h"

#include <csignal>
#include <iostream>

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // Nothing is drawn, but cameras and texts want to know the size of the screen.
        const engine::Window window("Pelorin", engine::Window::Kind::Windowless);
        backend::MatchServer server;
        const Application application;
        for (engine::FramePacer pacer; !Application::IsQuitRequested(); pacer.Wait()) {
            engine::Frame::Run();
            server.Update();
        }
    } catch (const std::exception& error) {
        std::cerr << "pelorin-match: " << error.what() << '\n';
        return 1;
    }
}
