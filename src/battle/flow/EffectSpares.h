#pragma once

#include "app/Prelude.h"

#include <string>

/// Copies of effect templates that have played and wait, hidden, to play again. A tap makes a figure and a burst, many
/// times a second, and building and destroying their copies cost more than the rest of the tap. A spare comes back as a
/// fresh copy of its template would: with every node's transform and active state, every drawing order and every
/// particle system's looping as the template has them. Whatever else an effect sets on its object, it sets on each
/// spawn.
namespace EffectSpares {

/// A copy of the template at a resource path, as the newest root: a spare, or else a fresh copy. None for a missing
/// template, which is recorded as a failed lookup.
Ref<Node> Take(const std::string& name);
/// Hides a copy of that template for a later Take, in place of destroying it. It leaves its parent at once, as a
/// destroyed copy would, and serves again from the next frame on, once the frame has let go of its components.
void Give(const std::string& name, const Ref<Node>& copy);

} // namespace EffectSpares
