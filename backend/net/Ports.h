#pragma once

#include <cstdint>
#include <vector>

namespace backend {

/// The ports that a listener tries in turn, the first that binds being taken: the one it had before, if any, then a few
/// chosen at random below the range that the system hands out for "any port", then any port. A backend that restarts
/// comes back on its old ports, which running clients return to; the system gives none of those to another program
/// while the backend is down, as it could give one of its own.
std::vector<std::uint16_t> PortsToTry(std::uint16_t kept);

/// Whether the process could open a few more files than another connection takes. A listener waits while it could not,
/// so that what it has taken in, the databases and the logs still find a descriptor when they need one. `open` is any
/// descriptor that is open, such as the listener's own.
bool HasDescriptorsToSpare(int open);

} // namespace backend
