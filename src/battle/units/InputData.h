#pragma once

#include "app/Prelude.h"

enum class InputPhase {
    Down,
    Active,
    Up,
};

/// One finger on the battle screen, in screen pixels.
struct InputData {
    InputPhase mPhase = InputPhase::Down;
    Vec3 mStartPos{};
    float mStartTime = 0;
    Vec3 mPos{};
    float mStartDir = 0; // Degrees; the largest float until the finger has moved far enough to have a direction.
    int mID = 0;
};
