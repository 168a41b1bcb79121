#pragma once

#include <functional>
#include <string_view>

/// Runs one measurement in a process of its own, as each needs: a process holds only one game.
namespace apart {

/// Runs `measure` in a child process and returns whether it succeeded. A failure, whether the measurement throws,
/// crashes or leaves a process running, is told on the standard error stream under `name`. Whatever the child started
/// and left running, however it ended, is stopped before this returns.
bool Run(std::string_view name, const std::function<void()>& measure);

} // namespace apart
