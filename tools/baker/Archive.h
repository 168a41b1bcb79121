#pragma once

#include <map>
#include <string>

namespace tools {

/// File names and their bytes.
using Files = std::map<std::string, std::string>;

/// The bytes of a zip archive; the same files always give the same bytes.
std::string Zip(const Files& files);

} // namespace tools
