#pragma once

#include "engine/core/JsonFwd.h"

#include <filesystem>
#include <string>

namespace platform {

/// The JSON object in a file of the home folder; an empty one when there is no file. A file that holds anything else
/// is set aside, with an error in the log.
engine::Json LoadHomeFile(const std::string& name);

/// Replaces the file atomically. A failure is logged.
bool SaveHomeFile(const std::string& name, const engine::Json& object);

/// Where a file of that name in the home folder lies.
std::filesystem::path HomeFile(const std::string& name);

} // namespace platform
