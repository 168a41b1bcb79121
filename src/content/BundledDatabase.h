#pragma once

#include "platform/sqlite/Connection.h"

/// Copies a database out of a loaded bundle to a file, replacing that, and opens the copy read-only.
/// Throws when the bundle or the asset is missing, or the file cannot be written.
std::shared_ptr<platform::sqlite::Connection>
OpenBundledDatabase(const std::string& bundleName, const std::string& assetPath, const std::filesystem::path& copy);
