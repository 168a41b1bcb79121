#pragma once

#include "engine/core/Files.h"
#include "tests/support/Support.h"
#include "tools/script/Driver.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

/// Only a failing test waits this long.
inline constexpr double kPatience = 240;

inline void Await(const std::function<bool()>& condition, const std::string& what, double seconds = kPatience)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw tools::StepFailed("waited in vain for " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// What the processes of one test share: they keep in step by leaving notes in a folder.
struct Notes {
    void Write(const std::string& name, const std::string& text = {}) const
    {
        EXPECT_TRUE(engine::ReplaceFile(folder / name, text));
    }

    /// Throws once any process has failed, so that nobody waits for it.
    bool Has(const std::string& name) const
    {
        if (exists(folder / "failed"))
            throw tools::StepFailed("another process has failed");
        return exists(folder / name);
    }

    std::string Read(const std::string& name, double seconds = kPatience) const
    {
        Await([&] { return Has(name); }, name, seconds);
        return engine::ReadFile(folder / name).value();
    }

    TempFolder folder;
    DateTime noon = Time::UtcNow().Date().AddHours(12);
};

/// Forks a process that lives `life` and ends, failed when `life` throws or one of its checks fails; a failed one
/// leaves the note "failed", which ends the other processes' waits. The parent gets the child's id. Must come before
/// the test starts any thread.
inline pid_t ForkProcess(const Notes& notes, const std::string& name, const std::function<void()>& life)
{
    std::fflush(nullptr);
    if (const pid_t child = fork(); child != 0)
        return child;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        life();
    } catch (const std::exception& error) {
        ADD_FAILURE() << name << ": " << error.what();
    }
    const bool failed = testing::Test::HasFailure();
    if (failed)
        notes.Write("failed");
    std::fflush(nullptr);
    _exit(failed ? EXIT_FAILURE : EXIT_SUCCESS);
}
