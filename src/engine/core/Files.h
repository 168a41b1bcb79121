#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The bytes of a file; none when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

/// Makes the folder, and those above it that are missing, each for its owner alone whatever the umask; one that is
/// there already is left as it is. False when one could not be made.
[[nodiscard]] bool MakePrivateFolder(const std::filesystem::path& folder);

/// Replaces a file, making its folder for its owner alone if need be, so that a kill at any moment leaves the old or
/// the new content. The file is readable by its owner only. False when it could not be written.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace engine
