/*
 * Measures the processor time that the client takes in a window on a private virtual display.
 * ProcessorShare starts the display, points the environment at it and only then makes the client.
 * After a settling period it compares the client's processor time with the wall clock over a
 * second wait.
 */
#include "bench/RealWindow.h"

#include "backend/Process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace real_window {
namespace {

using Clock = std::chrono::steady_clock;

/// A window of the game's own height fits the virtual display's usable height.
constexpr const char* kDisplaySize = "800x1423x24";

/// A virtual display, which ends with this object.
class Display {
public:
    // Returns once Xvfb has written its display number to the descriptor given with -displayfd.
    // Xvfb picks a free number itself, so runs side by side do not collide.
    Display()
    {
        int ends[2];
        if (pipe(ends) != 0)
            throw std::runtime_error("Cannot wait for the display");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, ends[1], 3);
        std::string fd = "3";
        std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-screen", "0", kDisplaySize, "-nolisten", "tcp"};
        std::vector<char*> arguments;
        // The pointers lead into the words, which must stay as they are until the spawn.
        for (std::string& word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        const int error = posix_spawnp(&mId, "Xvfb", &files, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        // With this end still open here, the read below would block forever if Xvfb quit without
        // writing a number.
        close(ends[1]);
        std::string number;
        for (char c = 0; error == 0 && read(ends[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(ends[0]);
        if (error != 0)
            throw std::system_error(error, std::generic_category(), "Cannot run Xvfb");
        if (number.empty()) {
            // The destructor does not run when the constructor throws, so the child is ended here.
            Stop();
            throw std::runtime_error("Xvfb did not start");
        }
        mName = ":" + number;
    }
    ~Display() { Stop(); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::string& Name() const { return mName; }

private:
    void Stop() const
    {
        kill(mId, SIGTERM);
        waitpid(mId, nullptr, 0);
    }

    pid_t mId = 0;
    std::string mName;
};

/// User and system time of a process so far, in seconds.
double ProcessorSeconds(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(file, line);
    // The name in brackets may hold spaces; the fields after it are plain.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skipped;
    // Skips fields 3 to 13. User and system time follow in clock ticks: 150 and 50 at 100 ticks a
    // second make 2 seconds.
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    double user = 0;
    double system = 0;
    if (!(fields >> user >> system))
        throw std::runtime_error("The client ended");
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// May run past the end by a sleep or a slow callback, so ProcessorShare measures the real elapsed
// time.
void Wait(const Run& run, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (run.whileWaiting)
            run.whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::filesystem::path ClientProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pelorin";
}

} // namespace

double ProcessorShare(const Run& run, double settle, double seconds)
{
    // Declared before the client, so that it is destroyed after it.
    const Display display;
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The environment outlasts this call, so an empty choice has to clear what an earlier run set.
    if (run.renderer.empty())
        unsetenv("SDL_RENDER_DRIVER");
    else
        setenv("SDL_RENDER_DRIVER", run.renderer.c_str(), 1);
    backend::Process client(ClientProgram(), run.home, run.home / "window.log");
    Wait(run, settle);
    const double before = ProcessorSeconds(client.Id());
    const auto start = Clock::now();
    Wait(run, seconds);
    const double used = ProcessorSeconds(client.Id()) - before;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // A child that has ended can still have readable times until it is waited for.
    if (client.HasEnded())
        throw std::runtime_error("The client ended");
    // 3 seconds used in 10 elapsed give 30; several busy threads can exceed 100.
    return used / elapsed * 100;
}

} // namespace real_window
