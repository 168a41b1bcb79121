#include "backend/net/PeerProcess.h"

#include "engine/core/Format.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace backend {
namespace {

/// The port of an address in the kernel's socket list, "0100007F:1F90".
std::optional<std::uint16_t> PortOf(const std::string& address)
{
    const auto colon = address.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    try {
        return static_cast<std::uint16_t>(std::stoul(address.substr(colon + 1), nullptr, 16));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The inode of the socket whose local end has the port `local` and whose remote end has the port `remote`.
std::optional<std::string> SocketInode(std::uint16_t local, std::uint16_t remote)
{
    std::ifstream list("/proc/net/tcp");
    std::string line;
    std::getline(list, line); // The column names.
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state, queues, timer, retransmits, user, timeouts, inode;
        fields >> slot >> localAddress >> remoteAddress >> state >> queues >> timer >> retransmits >> user >>
            timeouts >> inode;
        if (PortOf(localAddress) == local && PortOf(remoteAddress) == remote && inode != "0")
            return inode;
    }
    return std::nullopt;
}

} // namespace

bool HoldsConnection(pid_t process, std::uint16_t ownPort, std::uint16_t peerPort)
{
    const std::optional<std::string> inode = SocketInode(peerPort, ownPort);
    if (!inode)
        return false;
    const std::string wanted = "socket:[" + *inode + "]";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(engine::Format("/proc/{0}/fd", process), error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable).string() == wanted)
            return true;
    }
    return false;
}

} // namespace backend
