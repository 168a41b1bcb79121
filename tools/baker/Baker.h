#pragma once

#include <filesystem>

namespace tools {

/// Turns the assets folder into `output`/packaged.zip and the content server's files under `output`/server.
/// What it has rendered before is kept in `output`/cache. Faults are thrown as engine::ContentError.
void Bake(const std::filesystem::path& assets, const std::filesystem::path& output);

} // namespace tools
