#pragma once

#include <filesystem>

/// Floods a backend apart as peers that misbehave on purpose would, and reports how far its resident memory has grown
/// after the worst of them, once they have gone.
void MeasureBackendFlood(const std::filesystem::path& home);
