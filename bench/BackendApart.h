#pragma once

#include "engine/core/DateTime.h"

#include <filesystem>
#include <functional>
#include <sys/types.h>

namespace backend {
class Backend;
}

/// The backend in a process of its own, as it runs beside a player's game, so that what is measured of the client
/// leaves out the servers' memory and start. Its clock keeps to the client's stepped one, which each frame hands on.
/// Made before anything has started a thread; at most one at a time.
class BackendApart {
public:
    /// Serves the home as the driver's own backend would, but with its resident players still, from `now` on; `arrange`
    /// runs before the first client comes.
    BackendApart(const std::filesystem::path& home, engine::DateTime now,
                 const std::function<void(backend::Backend&)>& arrange = {});
    BackendApart(const BackendApart&) = delete;
    BackendApart& operator=(const BackendApart&) = delete;
    /// Stops the servers as their program does when it is told to end.
    ~BackendApart();

    /// Moves the backend's clock, for a client that runs on the wall clock in a process of its own.
    void SetNow(engine::DateTime now);

    pid_t ProcessId() const { return mId; }

private:
    struct Shared;

    Shared* mShared;
    pid_t mId = 0;
};
