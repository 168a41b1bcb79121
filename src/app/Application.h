#pragma once

/// The running client, with or without a window. Making it wires the platform and the application's events into the
/// engine and asks for the first scene; whoever owns it then steps the engine's frames. Destroying it quits: the game
/// saves and disconnects, and the scenes and the platform are shut down.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};
