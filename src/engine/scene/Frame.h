#pragma once

#include "engine/core/Event.h"

namespace engine {

/// One turn of the game: input, scene loads, fixed steps, start hooks, updates, routines, animators, late updates,
/// layout, drawing, freeing. The other layers of the engine join in through the events.
class Frame {
public:
    /// Polling of the machine and the network, and pointer events.
    static inline Event<> sOnInput;
    static inline Event<> sOnLayout;
    static inline Event<> sOnDraw;

    static void Run();

    /// Moves the stepped clock on, then runs a frame.
    static void Step(double seconds = 1.0 / 30);

    /// Destroys every node, also the persistent ones.
    static void DestroyScene();
};

} // namespace engine
