#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// Follows every reference of the design tables, to other rows, texts, units and sprites, and checks what the game's
/// code takes for granted of them. All baked content must be mounted. Each fault begins with its file and line.
std::vector<std::string> CheckDesign(const std::filesystem::path& assetsFolder);
