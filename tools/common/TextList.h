#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools {

struct TextEntry {
    std::string name;
    int id = 0;
    /// Whether the code names it as a member of LocaleIds::kStrings; the others are found by tag only.
    bool inCode = false;
    /// By locale, such as "en-US". English is always there.
    std::map<std::string, std::string> wording;
};

/// All texts: those of the tables in `folder`, which the code names, and those in its folder "tags". A text without an
/// id of its own gets the next free one from 3000 up, so neighbours in a table are neighbours in number. "\n" is a line
/// break. Of two entries of one name the first holds.
std::vector<TextEntry> ReadTexts(const std::filesystem::path& folder);

} // namespace tools
