#pragma once

#include <cstdint>
#include <sys/types.h>

namespace backend {

/// Whether `process` holds the far end of a TCP connection over IPv4 loopback: its end has the port `peerPort`, and
/// it leads to `ownPort`. Linux only, and only for processes whose descriptors this one may see, such as its children.
bool HoldsConnection(pid_t process, std::uint16_t ownPort, std::uint16_t peerPort);

} // namespace backend
