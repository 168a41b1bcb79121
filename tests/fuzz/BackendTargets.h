#pragma once

#include "tests/fuzz/Target.h"

#include <functional>

namespace backend {
struct Realm;
}

/// The backend's readers of what its peers send.
namespace fuzz {

/// Over a real connection to one of the backend's socket servers, which the first byte picks: the message server, the
/// matchmaker or the match manager. The rest is the byte stream.
std::unique_ptr<Target> MakeBackendSockets();

/// A request to the web API from a new player, who is still in the tutorial and the lessons: its method from the first
/// byte, its target up to the first line break, then its body. What one request changes is undone before the next.
std::unique_ptr<Target> MakeWebRequests();

/// A request's head as the HTTPS servers read it, then the file that its target names below a folder with links out of
/// it; and the bytes as they are, as a target and as a head too long to read.
std::unique_ptr<Target> MakeHttpHeads();

/// Runs the request, then undoes what it wrote to the realm's database, so that every input meets the same accounts.
void Undoing(backend::Realm& realm, const std::function<void()>& request);

} // namespace fuzz
