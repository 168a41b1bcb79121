#pragma once

#include "engine/scene/Node.h"

namespace engine {

/// Sets one number of a node or of one of its components; does nothing once that is gone.
using PropertySetter = std::function<void(float)>;

/// The setter for a track's "set", such as "scale.x" or "Image.color.a"; empty when the node has no such property.
PropertySetter BindProperty(Node& node, std::string_view property);

} // namespace engine
