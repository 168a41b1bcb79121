#pragma once

#include <string>
#include <vector>

/// Checks the sounds, sprites and template children that code asks for by a fixed name, and whose lack the game would
/// pass over in silence. All baked content must be mounted. Each fault begins with the file to mend.
std::vector<std::string> CheckFixedContent();
