#pragma once

#include "app/Prelude.h"

#include <functional>

/// Glides its node to a local position after a wait, and then reports the arrival. Enabled only while it moves.
class Movement : public Component {
public:
    using func = std::function<void()>;

    void StartMovement(Vec3 localPos, float time, float waitTime);
    void SetDoneFunc(func onDone) { mFunc = std::move(onDone); }
    void OnFinished() const;

protected:
    void OnCreate() override { SetEnabled(false); }
    void OnUpdate() override;

private:
    func mFunc;
    float mWaitTime = 0;
    float mTime = 0;
    float mStartTime = 0;
    Vec3 mTargetPos{0};
    Vec3 mOldPos{0};
};
