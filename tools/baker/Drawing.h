#pragma once

#include "engine/scene/Markup.h"
#include "tools/baker/Picture.h"

namespace tools {

/// What every drawing is rendered with: the text of art/shared.svg and of art/poses.xml.
struct SharedArt {
    std::string definitions;
    std::string poses;
};

/// Renders an SVG file into its sprites: itself, the symbols of a sheet, or the frames of a posed unit.
/// `path` is its resource path. Faults are thrown as engine::ContentError.
std::vector<Picture> RenderDrawing(const std::string& svg, const std::string& path, const SharedArt& shared);

} // namespace tools
