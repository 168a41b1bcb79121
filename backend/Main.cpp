#include "backend/Account.h"
#include "backend/Backend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

/// Blocks the signals that end the program, for this thread and those it starts, so that they can be waited for.
sigset_t BlockEndSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::filesystem::path> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    if (argc != 5 || !options.contains("--home") || !options.contains("--content")) {
        std::fputs("Usage: pelorin-backend --home FOLDER --content FOLDER\n", stderr);
        return 2;
    }

    const sigset_t signals = BlockEndSignals();
    try {
        backend::Backend servers({.folder = options["--home"] / "backend", .content = options["--content"]});
        // For scripts that want a player who is past the tutorial, as the tests' own backends make them.
        if (std::getenv("PELORIN_PAST_TUTORIAL"))
            servers.OnNewAccount(backend::PastTheTutorial);
        servers.WriteClientSettings(options["--home"]);
        std::fputs("ready\n", stderr);
        int received = 0;
        sigwait(&signals, &received);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelorin-backend: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
