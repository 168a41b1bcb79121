/*
 * Starts a child program with a controlled environment, file descriptors and signal mask, and
 * makes sure that it is gone and reaped when the object dies. The constructor either yields a
 * running child or throws, and HasEnded remembers the end once it has been seen.
 */
#include "backend/Process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace backend {

Process::Process(const std::filesystem::path& program, const std::filesystem::path& home,
                 const std::filesystem::path& log)
{
    constexpr std::string_view kHomeVariable = "PELORIN_HOME=";
    // The environment array holds bare pointers, so this string must live until posix_spawn has
    // returned.
    std::string homeEntry = std::string(kHomeVariable) + home.string();
    std::vector<char*> environment{homeEntry.data()};
    for (char** entry = environ; *entry; ++entry) {
        // An inherited value is left out, so that the child sees a single PELORIN_HOME.
        if (!std::string_view(*entry).starts_with(kHomeVariable))
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);

    // The child must hold none of the backend's sockets and locks, nor inherit its blocked signals.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The actions run in this order in the child: stderr opens the log, stdout becomes a copy of
    // it, then all descriptors from 3 up are closed.
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    // Without this flag the mask set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    std::string name = program.string();
    char* const arguments[] = {name.data(), nullptr};
    const int error = posix_spawn(&mId, program.c_str(), &files, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns its error code rather than setting errno.
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "Cannot run " + program.string());
}

Process::~Process()
{
    if (HasEnded())
        return;
    kill(mId, SIGKILL);
    // Waiting after the kill collects the child, which would otherwise remain as a zombie.
    waitpid(mId, nullptr, 0);
}

bool Process::HasEnded()
{
    // waitpid gives 0 while the child runs. Once it has been reaped its id may be reused, so the
    // remembered flag keeps waitpid and kill from being applied to it again.
    mHasEnded = mHasEnded || waitpid(mId, nullptr, WNOHANG) != 0;
    return mHasEnded;
}

} // namespace backend
