#pragma once

#include "tools/common/TextList.h"

#include <filesystem>

namespace tools {

// Both write an SQLite file that does not exist yet, and give the same bytes for the same input on the same day.
// Faults are thrown as engine::ContentError, with file and line.

void BakeDesignDatabase(const std::filesystem::path& designFolder, const std::filesystem::path& output);

/// A text that has no wording in this locale gets its English one.
void BakeLocaleDatabase(const std::vector<TextEntry>& texts, const std::string& locale,
                        const std::filesystem::path& output);

} // namespace tools
