#pragma once

#include "app/Prelude.h"

/// Moves its node from point to point of a path, at one speed near the points and another between them. It disables
/// itself at the end of a path that does not repeat.
class PatternMovement : public Component {
public:
    /// The points are offsets from where the node stands; fewer than two are no path.
    void StartPatternMovement(const std::vector<Vec2>& pattern, float startVel, float midVel, bool repeat);

protected:
    void OnUpdate() override;

private:
    float Speed() const;

    std::vector<Vec3> mPattern;
    bool mRepeat = false;
    float mStartVel = 0;
    float mMidVel = 0;
    std::size_t curPatternMove = 0;
    std::size_t oldPatternMove = 0;
};
