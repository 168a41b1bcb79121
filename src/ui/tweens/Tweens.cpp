/*
 * Animates a node's position, rotation, scale, sprite or alpha frame by frame. In the Tween
 * classes a start method stores the goal and the times and calls Run, which enables the component;
 * OnUpdate advances the time and disables the component at the end. SquashObject counts its time
 * up through numbered legs, while the others count theirs down with CountDown. HoverAnimation is
 * no Tween: it waits for its own flag and then bobs without end.
 */
#include "ui/tweens/Tweens.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/widgets/Image.h"
#include "ui/tweens/Indicator.h"

REGISTER_COMPONENT(SpriteSwap);
REGISTER_COMPONENT(SquashObject);
REGISTER_COMPONENT(ShakeObject);
REGISTER_COMPONENT(RotateObject);
REGISTER_COMPONENT(ScaleObject);
REGISTER_COMPONENT(PulseSprite);
REGISTER_COMPONENT(HoverAnimation);
REGISTER_COMPONENT(Indicator);
REGISTER_COMPONENT(BoulderIndicator);

namespace {

/// Where a squash's four legs begin and end, as parts of its time.
constexpr std::array kLegEnds{0.0f, 3.0f / 9, 5.0f / 9, 7.0f / 9, 1.0f};
constexpr int kLegCount = 4;
constexpr float kArrowAngle = 135;
constexpr float kArrivalDistance = 0.01f;

/// Takes the frame's time off a time that has not run out yet, and tells whether there was any left.
bool CountDown(float& seconds)
{
    // The frame that uses up the last of the time still gets true. A timer of 0.02 s at 0.016 s a
    // frame gives true twice, so callers do their final step in the third frame.
    if (seconds <= 0)
        return false;
    seconds = std::max(seconds - Time::Delta(), 0.0f);
    return true;
}

// Turns the node's offset from the point as well as the node itself. If the point is the node's
// own position, only the rotation changes.
void TurnAround(Node& node, Vec3 point, float degrees)
{
    const Quat turn = Euler(0, 0, degrees);
    node.SetPosition(point + turn * (node.Position() - point));
    node.SetRotation(turn * node.Rotation());
}

} // namespace

void Tween::OnCreate()
{
    // On a hidden node this comes late, and a run may already have been started.
    if (!mHasRun)
        SetEnabled(false);
}

void Tween::Run()
{
    // Set before enabling, so that a late OnCreate leaves the run alone. It also lets IsRunning
    // tell a started tween from one that is enabled merely because OnCreate has yet to come.
    mHasRun = true;
    SetEnabled(true);
}

void SpriteSwap::StartSwap(SpritePtr swapSprite, std::string_view /*startAudioPath*/,
                           std::string_view /*swapAudioPath*/, float swapTime)
{
    mSwapSprite = std::move(swapSprite);
    mSwapTime = swapTime;
    Run();
}

void SpriteSwap::OnUpdate()
{
    if (CountDown(mSwapTime))
        return;
    SetEnabled(false);
    GetNode().Get<Image>()->SetSprite(mSwapSprite);
}

void SquashObject::StartSquash(float xDistance, float yDistance, float time)
{
    // A start in mid-run would store a half-squashed scale as the one to recover to.
    if (IsRunning())
        return;
    mOldScale = GetNode().LocalScale();
    mSquashScale = {xDistance, yDistance, mOldScale.z};
    mTime = time;
    timer = 0;
    Run();
}

void SquashObject::SetLoop(bool looping, float waitTime)
{
    mIsLooping = looping;
    mWaitTime = waitTime;
}

void SquashObject::Disable()
{
    GetNode().SetLocalScale(Vec3(1));
    mTransition = 1;
    SetEnabled(false);
}

void SquashObject::OnUpdate()
{
    // The end is judged by time and not by leg, so slow frames that leave legs unfinished still
    // end at scale 1.
    if (mTransition != 0 && timer >= mTime) {
        GetNode().SetLocalScale(Vec3(1));
        timer = 0;
        mTransition = 0;
        if (!mIsLooping)
            Disable();
        return;
    }

    // The rest hands on to the first leg, which starts in the same frame.
    if (mTransition == 0 && timer > mWaitTime) {
        mTransition = 1;
        timer = 0;
    }
    if (mTransition >= 1 && mTransition <= kLegCount)
        ApplyLeg();
    timer += Time::Delta();
}

void SquashObject::ApplyLeg()
{
    // With a time of 0.9 s, leg 2 runs from 0.3 to 0.5 s. At 0.4 s progress is 0.5, and as even
    // legs recover, the scale is halfway back to mOldScale.
    const float progress = InverseLerp(kLegEnds[mTransition - 1] * mTime, kLegEnds[mTransition] * mTime, timer);
    const bool squashes = mTransition % 2 == 1;
    GetNode().SetLocalScale(Lerp(mOldScale, mSquashScale, squashes ? progress : 1 - progress));
    if (progress >= 1)
        ++mTransition;
}

void ShakeObject::StartShake(float shakeDistance, float time, Vec3 axis)
{
    mDistance = shakeDistance;
    mTime = time;
    mAxis = axis;
    oldPosition = GetNode().LocalPosition();
    Run();
}

void ShakeObject::OnUpdate()
{
    // Starting from the stored position keeps the random offsets from adding up, and the last
    // frame, which adds none, puts the node back.
    Vec3 position = oldPosition;
    if (CountDown(mTime) || mIsLooping) {
        for (int axis = 0; axis < Vec3::length(); ++axis) {
            if (mAxis[axis] > 0)
                position[axis] += Random::Range(-mDistance, mDistance);
        }
    } else {
        SetEnabled(false);
    }
    GetNode().SetLocalPosition(position);
}

void RotateObject::StartRotation(float fullRotates, float time, Vec3 axis, float waitTime)
{
    mTime = mDuration = time;
    mFullRotates = fullRotates;
    mAxis = axis;
    mWaitTime = waitTime;
    Run();
}

void RotateObject::OnUpdate()
{
    if (CountDown(mWaitTime))
        return;

    Vec3 angles = mAxis * (mFullRotates * 360);
    // Two turns in 1 s with 0.25 s left give 720 * 0.75 = 540 degrees. A time of 0 makes CountDown
    // false, so the division by mDuration is not reached.
    if (CountDown(mTime))
        angles *= (mDuration - mTime) / mDuration;
    else
        SetEnabled(false);
    GetNode().SetRotation(Euler(angles.x, angles.y, angles.z));
}

void ScaleObject::StartScale(Vec3 targetScale, float time, float waitTime)
{
    // Taken before the wait, so a scale set during the wait is overwritten by the first step.
    mOldScale = GetNode().LocalScale();
    mTargetScale = targetScale;
    mTime = mStartTime = time;
    mWaitTime = waitTime;
    Run();
}

void ScaleObject::OnUpdate()
{
    if (CountDown(mWaitTime))
        return;

    if (CountDown(mTime)) {
        GetNode().SetLocalScale(Lerp(mOldScale, mTargetScale, (mStartTime - mTime) / mStartTime));
    } else {
        GetNode().SetLocalScale(mTargetScale);
        SetEnabled(false);
    }
}

void PulseSprite::StartPulse(float timeToPulse, float timeBeforeNextPulse, float alpha)
{
    mTime = timeToPulse;
    mPulseDuration = mRampLeft = timeBeforeNextPulse;
    mIsRising = true;
    mAlpha = alpha;
    Run();
}

void PulseSprite::OnUpdate()
{
    if (!CountDown(mTime)) {
        SwitchObjectRenderers(1);
        SetEnabled(false);
        return;
    }

    mRampLeft -= Time::Delta();
    const float left = mRampLeft / mPulseDuration;
    // With a low alpha of 0.2 and a fifth of the ramp left, a rising ramp gives 0.84 and a falling
    // one 0.36.
    SwitchObjectRenderers(Lerp(mAlpha, 1.0f, mIsRising ? 1 - left : left));
    if (mRampLeft <= 0) {
        mRampLeft = mPulseDuration;
        mIsRising = !mIsRising;
    }
}

void PulseSprite::SwitchObjectRenderers(float alpha)
{
    for (const Ref<SpriteRenderer>& renderer : GetNode().GetAllInChildren<SpriteRenderer>())
        renderer->SetAlpha(alpha);
}

void HoverAnimation::Bind(Fields& f)
{
    f("speed", speed);
    f("distance", distance);
}

void HoverAnimation::StartHover()
{
    Node& node = GetNode();
    originalPos = node.LocalPosition();
    up = true;
    startHover = true;

    const Vec3 center = node.Position();
    // Turning the node carries its label along, so the label is turned back by the same angle
    // about the same centre, which restores its place and keeps it level.
    TurnAround(node, center, -kArrowAngle);
    if (const Ref<Node> label = node.TryFind("Text"))
        TurnAround(*label, center, kArrowAngle);
}

void HoverAnimation::OnUpdate()
{
    if (!startHover)
        return;
    // With a distance of 0.5 the two ends lie about 1.41 apart, so at speed 2.5 one way takes
    // about 0.57 s.
    const Vec3 destPos = originalPos + Vec3(1, 1, 0) * (up ? distance : -distance);
    const Vec3 position = MoveTowards(GetNode().LocalPosition(), destPos, speed * Time::Delta());
    GetNode().SetLocalPosition(position);
    if (glm::distance(position, destPos) < kArrivalDistance)
        up = !up;
}

void Indicator::Bind(Fields& f)
{
    f("m_SpawnRate", m_SpawnRate);
    f("m_LifeSpan", m_LifeSpan);
}
