#pragma once

#include "engine/core/Event.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DrawList;
enum class Painting;

/// Where draw lists become pixels and where input comes from: a desktop window, or a picture in memory.
class Window {
public:
    enum class Kind { Desktop, Windowless };

    /// Throws if the window cannot be made.
    Window(const std::string& title, Kind kind);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Raised with true when the window is minimised, and with false when it comes back.
    Event<bool> onMinimized;
    Event<bool> onFocusChanged;
    Event<> onCloseRequested;

    /// Hands what the user did to Input, and raises the events above.
    void PumpEvents();

    /// Builds the draw list of the scene as it is now; nothing is drawn yet.
    const DrawList& BuildDrawList();
    /// As BuildDrawList, with or without what graphics kept from their last painting.
    const DrawList& BuildDrawList(Painting painting);
    /// Draws the list that was built last, and shows it.
    void Present();
    /// Writes the scene as it is now to a PNG file of the screen's size; throws if that fails.
    void SaveScreenshot(const std::filesystem::path& file);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace engine
