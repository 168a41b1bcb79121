#include "bench/Apart.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace apart {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The exit status of a measurement that has told why it failed.
constexpr int kToldFailure = 3;
/// How long a leftover process may take to end once asked, before it is killed.
constexpr auto kGrace = 2s;

/// While it lives, the processes that a descendant leaves behind when it ends become this process's children rather
/// than those of the system's first process, so that they can be found and stopped.
class Subreaper {
public:
    Subreaper()
    {
        prctl(PR_GET_CHILD_SUBREAPER, &mWas);
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
            throw std::system_error(errno, std::generic_category(), "Cannot take in what a measurement leaves");
    }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, mWas); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;

private:
    int mWas = 0;
};

/// This process's children, with whether each still runs rather than waits to be reaped.
std::map<pid_t, bool> Children()
{
    std::map<pid_t, bool> children;
    const pid_t self = getpid();
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename();
        pid_t id = 0;
        if (const auto [last, fault] = std::from_chars(name.data(), name.data() + name.size(), id);
            fault != std::errc() || last != name.data() + name.size())
            continue;
        std::ifstream file(entry->path() / "stat");
        std::string line;
        // The name in brackets may hold anything; the state and the parent follow it.
        if (!std::getline(file, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == self)
            children.emplace(id, state != 'Z');
    }
    return children;
}

std::string NameOf(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(file, name);
    return name.empty() ? std::to_string(process) : name;
}

/// Waits until `process` has ended or `until` has come, and reaps it; returns whether it ended.
bool Reap(pid_t process, Clock::time_point until)
{
    for (;;) {
        const pid_t reaped = waitpid(process, nullptr, WNOHANG);
        if (reaped != 0)
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

/// Stops and reaps the children that were not there `before`, asking first, then those that they leave in turn.
/// Returns the names of those that still ran.
std::vector<std::string> StopLeftovers(const std::set<pid_t>& before)
{
    std::vector<std::string> running;
    for (std::map<pid_t, bool> left = Children(); !left.empty(); left = Children()) {
        std::erase_if(left, [&](const auto& child) { return before.contains(child.first); });
        if (left.empty())
            break;
        for (const auto& [child, runs] : left) {
            if (runs)
                running.push_back(NameOf(child));
            kill(child, SIGTERM);
        }
        const auto until = Clock::now() + kGrace;
        for (const auto& [child, runs] : left) {
            if (!Reap(child, until)) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }
    }
    return running;
}

[[noreturn]] void Measure(std::string_view name, const std::function<void()>& measure)
{
    int status = kToldFailure;
    // Caught, so that the owners of what the measurement started, a display or a client, stop it on the way out.
    try {
        measure();
        status = 0;
    } catch (const std::exception& error) {
        std::cerr << name << " failed: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << name << " failed: an exception of an unknown kind" << std::endl;
    }
    std::cout.flush();
    std::fflush(nullptr);
    _exit(status);
}

/// Tells how the measurement ended unless it has told it itself; returns whether it succeeded.
bool Ended(std::string_view name, int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status))
        std::cerr << name << " failed: ended by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
                  << ")" << std::endl;
    else if (WEXITSTATUS(status) != kToldFailure)
        std::cerr << name << " failed: ended with status " << WEXITSTATUS(status) << std::endl;
    return false;
}

} // namespace

bool Run(std::string_view name, const std::function<void()>& measure)
{
    const Subreaper subreaper;
    std::set<pid_t> before;
    for (const auto& [child, runs] : Children())
        before.insert(child);
    // What waits in the buffers would otherwise be written by both processes.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "Cannot start a measurement");
    if (child == 0)
        Measure(name, measure);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Cannot wait for a measurement");
    }
    bool succeeded = Ended(name, status);
    if (const std::vector<std::string> left = StopLeftovers(before); !left.empty()) {
        std::cerr << name << " failed: it left processes running, now stopped:";
        for (const std::string& process : left)
            std::cerr << ' ' << process;
        std::cerr << std::endl;
        succeeded = false;
    }
    return succeeded;
}

} // namespace apart
