#pragma once

#include <csignal>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>

/// One T in memory that a test shares with the lives it forks afterwards, so that they can tell it how far they came.
template <class T>
class SharedMemory {
public:
    SharedMemory() : mValue(Map()) {}
    ~SharedMemory()
    {
        mValue->~T();
        munmap(mValue, sizeof(T));
    }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    T& operator*() const { return *mValue; }
    T* operator->() const { return mValue; }

private:
    static T* Map()
    {
        void* shared = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            throw std::runtime_error("no shared memory");
        return new (shared) T();
    }

    T* mValue;
};

/// Whether a forked life has ended, leaving it to be reaped.
inline bool HasEnded(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

/// PELORIN_KILLS, the number of kills that a test's lives are to survive, or else `otherwise`.
inline int KillCount(int otherwise)
{
    const char* setting = std::getenv("PELORIN_KILLS");
    return setting ? std::stoi(setting) : otherwise;
}

/// Reaps a life that is to end by a kill, and fails when it ended by itself.
inline testing::AssertionResult EndedByKill(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return testing::AssertionFailure() << "there is no life " << child;
    if (!testing::KilledBySignal(SIGKILL)(status))
        return testing::AssertionFailure() << "it ended by itself";
    return testing::AssertionSuccess();
}

/// Kills a life and reaps it; fails when it had already ended by itself.
inline testing::AssertionResult KillAndReap(pid_t child)
{
    kill(child, SIGKILL);
    return EndedByKill(child);
}
