#pragma once

#include "platform/Settings.h"

namespace backend {

struct Realm;

/// Gives a client this backend's accounts with the ad network, and the address at which views are reported.
/// The web address must be set already. Hold the realm's lock.
void WriteAdSettings(Realm& realm, platform::Settings& settings);

} // namespace backend
