#pragma once

#include "engine/core/Json.h"
#include "tools/baker/Picture.h"

namespace tools {

/// Packs pictures onto pages. Gives an array of pages as a bundle's sprite index has them, each with its image as the
/// binary member "png" in place of a file name.
engine::Json PackAtlas(const std::vector<Picture>& pictures);

} // namespace tools
