#include "backend/net/Ports.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace backend {
namespace {

constexpr int kPicks = 32;
constexpr int kLowestPick = 20000;
/// Linux's default start of its range, for a machine that does not say.
constexpr int kSystemRangeStart = 32768;
constexpr int kSpareDescriptors = 16;

int SystemRangeStart()
{
    const auto range = engine::ReadFile("/proc/sys/net/ipv4/ip_local_port_range");
    if (!range)
        return kSystemRangeStart;
    return engine::ParseNumber<int>(engine::SplitOnce(*range, '\t').first).value_or(kSystemRangeStart);
}

} // namespace

std::vector<std::uint16_t> PortsToTry(std::uint16_t kept)
{
    std::vector<std::uint16_t> ports;
    if (kept != 0)
        ports.push_back(kept);
    const int end = SystemRangeStart();
    if (end - 1 > kLowestPick) {
        std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(kLowestPick, end - 1);
        std::generate_n(std::back_inserter(ports), kPicks, [&] { return static_cast<std::uint16_t>(pick(random)); });
    }
    ports.push_back(0);
    return ports;
}

bool HasDescriptorsToSpare(int open)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return true;
    // The system gives out the lowest free descriptor: when that is this high, at most the spare ones are left.
    const int lowestFree = fcntl(open, F_DUPFD_CLOEXEC, 0);
    if (lowestFree < 0)
        return false;
    close(lowestFree);
    return static_cast<rlim_t>(lowestFree) + kSpareDescriptors < limit.rlim_cur;
}

} // namespace backend
