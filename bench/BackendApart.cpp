/*
 * Runs a backend in a forked child process that follows this process's clock. The constructor maps
 * a block of memory that both share, forks, and waits on a pipe until the child has its servers up
 * and the client settings written. From then on each `sOnInput` event copies the current time into
 * the block, where the child's loop polls it. The destructor raises the stop flag there and reaps
 * the child.
 */
#include "bench/BackendApart.h"

#include "backend/Backend.h"
#include "engine/assets/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/Frame.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using engine::DateTime;
using engine::Time;

struct BackendApart::Shared {
    std::atomic<std::int64_t> utcTicks;
    std::atomic<bool> stop;
};

namespace {

// Points into the shared block of the one living instance; null means that there is none.
std::atomic<std::int64_t>* sClock = nullptr;

void HandOnClock()
{
    *sClock = Time::UtcNow().ticks;
}

/// Runs in the child: serves until the parent stops it or ends.
[[noreturn]] void Serve(const std::filesystem::path& home, const std::function<void(backend::Backend&)>& arrange,
                        const std::atomic<std::int64_t>& clock, const std::atomic<bool>& stop, int ready)
{
    using namespace std::chrono_literals;
    // A child whose parent ends gets another parent, so a changed id ends the loop below even when
    // nobody set `stop`.
    const pid_t parent = getppid();
    try {
        // Set before the servers are built, so that they start at the given time; afterwards
        // `ticks` holds the last value applied.
        std::int64_t ticks = clock;
        Time::SetUtcNow({ticks});
        {
            // The resident players hold still: living by the wall clock, they would speak, come online and earn
            // points at moments that depend on the machine's load, and the screens would show it.
            backend::Backend servers({.folder = home / "backend",
                                      .content = engine::Resources::ContentFolder() / "server",
                                      .residentsOnTheirOwn = false});
            if (arrange)
                arrange(servers);
            servers.WriteClientSettings(home);
            if (write(ready, "+", 1) != 1)
                _exit(1);
            while (!stop && getppid() == parent) {
                if (const std::int64_t now = clock; now != ticks)
                    Time::SetUtcNow({ticks = now});
                std::this_thread::sleep_for(1ms);
            }
        }
        // Reached once the servers have been destroyed; `_exit` skips the exit handlers and stream
        // buffers copied from the parent.
        _exit(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The backend failed: %s\n", error.what());
        _exit(1);
    }
}

} // namespace

BackendApart::BackendApart(const std::filesystem::path& home, DateTime now,
                           const std::function<void(backend::Backend&)>& arrange)
{
    if (sClock)
        throw std::logic_error("Only one backend runs apart at a time");
    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("Cannot share the clock with the backend");
    mShared = new (memory) Shared{now.ticks, false};

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("Cannot wait for the backend");
    mId = fork();
    if (mId == 0) {
        close(pipeEnds[0]);
        Serve(home, arrange, mShared->utcTicks, mShared->stop, pipeEnds[1]);
    }
    // While this end stayed open, a child that died early would leave the read below waiting
    // forever instead of returning 0.
    close(pipeEnds[1]);
    char answer = 0;
    const bool started = mId > 0 && read(pipeEnds[0], &answer, 1) == 1;
    close(pipeEnds[0]);
    if (!started) {
        if (mId > 0)
            waitpid(mId, nullptr, 0);
        munmap(mShared, sizeof(Shared));
        throw std::runtime_error("The backend did not start");
    }
    sClock = &mShared->utcTicks;
    engine::Frame::sOnInput.Add(&HandOnClock);
}

void BackendApart::SetNow(DateTime now)
{
    mShared->utcTicks = now.ticks;
}

BackendApart::~BackendApart()
{
    // Goes first, as the handler writes through `sClock` without checking it.
    engine::Frame::sOnInput.Remove(&HandOnClock);
    sClock = nullptr;
    mShared->stop = true;
    waitpid(mId, nullptr, 0);
    munmap(mShared, sizeof(Shared));
}
