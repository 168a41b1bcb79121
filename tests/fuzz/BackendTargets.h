#pragma once

#include "tests/fuzz/Target.h"

/// The backend's readers of what its peers send.
namespace fuzz {

/// Over a real connection to one of the backend's socket servers, which the first byte picks: the message server, the
/// matchmaker or the match manager. The rest is the byte stream.
std::unique_ptr<Target> MakeBackendSockets();

/// A request to the web API: its method from the first byte, its target up to the first line break, then its body.
std::unique_ptr<Target> MakeWebRequests();

} // namespace fuzz
