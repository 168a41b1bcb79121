#pragma once

#include <filesystem>
#include <functional>

/// The real client in a real window, on a virtual display of its own, while the caller's backend serves it.
namespace real_window {

struct Run {
    /// The client's home, where the backend has written its settings.
    std::filesystem::path home;
    /// Empty for SDL's own choice of renderer.
    std::string renderer;
    /// Runs now and then while the client plays, on the caller's thread.
    std::function<void()> whileWaiting;
};

/// The client's processor time over `seconds` of play after `settle` seconds, in percent of one core.
double ProcessorShare(const Run& run, double settle, double seconds);

} // namespace real_window
