#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Where the game keeps what it writes. Each folder is made on first use, readable by its owner only.
namespace Folders {
/// PELORIN_HOME, or else "pelorin" in the user's data folder.
std::filesystem::path Home();
/// A folder below Home(), such as "bundles".
std::filesystem::path InHome(const std::filesystem::path& name);
/// For files that can be made again, such as the copies of the two databases.
std::filesystem::path TemporaryCache();
} // namespace Folders

/// Renames a file that could not be understood to the first free "<name>.unreadable-N", so that nothing overwrites it.
std::filesystem::path SetAside(const std::filesystem::path& file);

} // namespace platform
