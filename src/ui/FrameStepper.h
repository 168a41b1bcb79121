#pragma once

#include <algorithm>
#include <optional>

/// The position of a flip-book animation. It moves at most one frame for each update, so that none is ever skipped.
struct FrameStepper {
    /// How far below its frame count a finished animation rests.
    static constexpr float kClampOffset = 0.001f;

    float mFPS = 0;
    float mFrameNum = 0;
    /// The frame entered last; -1 makes the next step enter its frame again.
    int mFrameIndex = 0;
    bool mIsLoop = false;
    bool mIsPlay = false;

    /// Moves on and gives the frame that this enters, if any.
    std::optional<int> Step(float deltaTime, int frameCount)
    {
        if (!mIsPlay || frameCount == 0)
            return std::nullopt;

        const auto end = static_cast<float>(frameCount);
        mFrameNum += std::min(deltaTime * mFPS, 1.0f);
        if (mFrameNum >= end && mIsLoop) {
            mFrameNum -= end;
            mFrameIndex = -1;
        } else if (mFrameNum >= end) {
            mFrameNum = end - kClampOffset;
            mIsPlay = false;
        }

        const int index = static_cast<int>(std::clamp(mFrameNum, 0.0f, end - 1));
        if (index == mFrameIndex)
            return std::nullopt;
        mFrameIndex = index;
        return index;
    }
};
