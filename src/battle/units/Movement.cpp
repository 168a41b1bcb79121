/*
 * Moves nodes in two ways: Movement glides to one point in a set time, while PatternMovement walks
 * a list of points at a varying speed. Both do their work in OnUpdate and disable themselves at
 * the end, unless the pattern repeats.
 */
#include "battle/units/Movement.h"

#include "battle/units/PatternMovement.h"

REGISTER_COMPONENT(Movement);
REGISTER_COMPONENT(PatternMovement);

void Movement::StartMovement(Vec3 localPos, float time, float waitTime)
{
    SetEnabled(true);
    mOldPos = GetNode().LocalPosition();
    mTargetPos = localPos;
    mStartTime = mTime = time;
    mWaitTime = waitTime;
}

void Movement::OnFinished() const
{
    // Calls a copy, so that the callback may replace mFunc while it runs.
    if (const func onDone = mFunc)
        onDone();
}

void Movement::OnUpdate()
{
    if (mWaitTime > 0) {
        mWaitTime = std::max(mWaitTime - Time::Delta(), 0.0f);
    } else if (mTime > 0) {
        mTime = std::max(mTime - Time::Delta(), 0.0f);
        // With 0.5 left of 2 seconds, the node is 0.75 of the way. A time of zero skips this
        // branch and its division and goes straight to the target.
        GetNode().SetLocalPosition(Lerp(mOldPos, mTargetPos, (mStartTime - mTime) / mStartTime));
    } else {
        // The callback comes last, so that it can start the next movement.
        SetEnabled(false);
        GetNode().SetLocalPosition(mTargetPos);
        OnFinished();
    }
}

void PatternMovement::StartPatternMovement(const std::vector<Vec2>& pattern, float startVel, float midVel, bool repeat)
{
    if (pattern.size() < 2)
        return;
    mPattern.clear();
    // Offsets count from where the node stands at the start.
    for (const Vec2& offset : pattern)
        mPattern.push_back(GetNode().LocalPosition() + Vec3(offset, 0));
    curPatternMove = 0;
    // The first leg has no point behind it, so the last one stands in for Speed.
    oldPatternMove = mPattern.size() - 1;
    mStartVel = startVel;
    mMidVel = midVel;
    mRepeat = repeat;
    SetEnabled(true);
}

void PatternMovement::OnUpdate()
{
    if (mPattern.empty())
        return;
    const Vec3 pos = GetNode().LocalPosition();
    const Vec3 target = mPattern[curPatternMove];
    if (glm::distance(pos, target) >= 0.1f)
        return GetNode().SetLocalPosition(MoveTowards(pos, target, Time::Delta() * Speed()));

    GetNode().SetLocalPosition(target);
    oldPatternMove = std::exchange(curPatternMove, (curPatternMove + 1) % mPattern.size());
    if (curPatternMove == 0 && !mRepeat)
        SetEnabled(false);
}

// Progress along a leg is judged by distances from the parent's origin, so it can fall outside the leg.
float PatternMovement::Speed() const
{
    const float from = glm::length(mPattern[oldPatternMove]);
    const float to = glm::length(mPattern[curPatternMove]);
    // Equal distances would divide by zero below.
    if (from == to)
        return mStartVel;
    const float left = (glm::length(GetNode().LocalPosition()) - to) / (from - to);
    // Fastest or slowest halfway: from 4 to 0, a distance of 2 gives mMidVel, and both ends give
    // mStartVel.
    return Lerp(mMidVel, mStartVel, std::abs(2 * left - 1));
}
