#pragma once

#include "app/Prelude.h"

#include <optional>

/// Moves an overlay screen up into view from below the display, and back down again.
class PanelSlide {
public:
    static constexpr float kMoveSpeed = 5680;

    /// Puts the screen below the display and starts it on its way up.
    void In(Ref<Node> root);
    void Out();
    /// Moves the screen by one frame. True in the frame in which it has left the display.
    [[nodiscard]] bool Update();

private:
    Ref<Node> mRoot;
    std::optional<float> mTargetY;
};
