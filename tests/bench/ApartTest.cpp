#include "bench/Apart.h"

#include <gmock/gmock.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

using testing::AllOf;
using testing::HasSubstr;

/// A pipe from the measurement's process to the test.
class Pipe {
public:
    Pipe()
    {
        if (pipe(mEnds) != 0)
            throw std::runtime_error("no pipe");
    }
    ~Pipe()
    {
        close(mEnds[0]);
        close(mEnds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int In() const { return mEnds[1]; }

    void Write(const std::string& text) const
    {
        if (write(In(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
    }

    /// All that has been written, once no process writes any more.
    std::string Read()
    {
        close(std::exchange(mEnds[1], -1));
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = read(mEnds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int mEnds[2];
};

/// A shell, in a process group of its own, that starts a sleeper and waits for it, as a display server or a client
/// stands in the bench. Both ids go down the pipe before it returns.
pid_t StartShellAndSleeper(const Pipe& ids)
{
    Pipe own;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, own.In(), STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::string program = "sh";
    std::string option = "-c";
    std::string script = "sleep 600 >/dev/null & echo $$ $!; exec >&-; wait";
    char* const arguments[] = {program.data(), option.data(), script.data(), nullptr};
    pid_t shell = 0;
    const int error = posix_spawnp(&shell, "sh", &files, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        std::abort();
    ids.Write(own.Read() + " ");
    return shell;
}

bool Exists(pid_t process)
{
    return kill(process, 0) == 0;
}

/// The ids that went down the pipe, none of which may still run.
void ExpectNoneRuns(const std::string& ids)
{
    std::istringstream words(ids);
    int count = 0;
    for (pid_t process = 0; words >> process; ++count)
        EXPECT_FALSE(Exists(process)) << process;
    EXPECT_GE(count, 2) << ids;
}

/// Stops its shell and the shell's sleeper, as the display's and the client's owners stop what they start.
class Owner {
public:
    explicit Owner(const Pipe& ids) : mIds(ids), mShell(StartShellAndSleeper(ids)) {}
    ~Owner()
    {
        kill(-mShell, SIGKILL);
        waitpid(mShell, nullptr, 0);
        mIds.Write("stopped");
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

private:
    const Pipe& mIds;
    pid_t mShell;
};

TEST(MeasuredApart, AMeasurementThatThrowsIsToldAndTheOwnersOfWhatItStartedStopIt)
{
    Pipe ids;
    testing::internal::CaptureStderr();
    const bool succeeded = apart::Run("window", [&] {
        const Owner display(ids);
        throw std::system_error(ENOENT, std::generic_category(), "Cannot run pelorin");
    });
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string written = ids.Read();

    EXPECT_FALSE(succeeded);
    EXPECT_EQ(told, "window failed: Cannot run pelorin: No such file or directory\n");
    EXPECT_THAT(written, HasSubstr("stopped"));
    ExpectNoneRuns(written.substr(0, written.find("stopped")));
}

struct Ending {
    std::string_view name;
    /// Whether the measurement stops what it started, as an owner does.
    bool stops;
    void (*end)();
    bool succeeds;
    /// What is told of how it ended.
    std::string_view told;
};

void Abort()
{
    std::abort();
}

void ExitOnItsOwn()
{
    _exit(5);
}

void Return() {}

class Endings : public testing::TestWithParam<Ending> {};

TEST_P(Endings, WhatTheMeasurementLeftIsStoppedAndItsFailureTold)
{
    const Ending& ending = GetParam();
    Pipe ids;
    testing::internal::CaptureStderr();
    const bool succeeded = apart::Run("memory", [&] {
        if (ending.stops) {
            const Owner owner(ids);
        } else {
            StartShellAndSleeper(ids);
        }
        ending.end();
    });
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(succeeded, ending.succeeds);
    if (ending.stops)
        EXPECT_EQ(told, ending.told);
    else
        EXPECT_THAT(told, AllOf(HasSubstr(ending.told),
                                HasSubstr("memory failed: it left processes running, now stopped: sh sleep\n")));
    ExpectNoneRuns(ids.Read());
}

INSTANTIATE_TEST_SUITE_P(
    MeasuredApart, Endings,
    testing::Values(Ending{"StoppingWhatItStarted", true, &Return, true, ""},
                    Ending{"Crashing", false, &Abort, false, "memory failed: ended by signal 6 (Aborted)\n"},
                    Ending{"ExitingOnItsOwn", false, &ExitOnItsOwn, false, "memory failed: ended with status 5\n"},
                    Ending{"ReturningWithoutStoppingIt", false, &Return, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
