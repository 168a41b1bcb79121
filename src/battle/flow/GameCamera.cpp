/*
 * Moves the battle camera, shakes it and fades the screen. WorldLoaded must find the scene's
 * camera first; until then FrameUpdate does nothing. Each frame Seek moves mPos, UpdateShake
 * computes an offset, and only their sum is written to the node, so shaking never shifts the
 * followed position. The fade level outlives a scene: WorldLoaded applies it to the new overlay,
 * and a screen faded out stays so until a fade in.
 */
#include "battle/flow/GameCamera.h"

#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "content/design/GameValues.h"
#include "engine/render/Camera.h"

namespace {

/// Each scene opens with the camera gliding in from this far back.
constexpr float kEntryDistance = 120;
/// Further than this beyond the dead zone the camera hurries.
constexpr float kNearDistance = 2;
// Added to the seek fraction for each unit past kNearDistance: 50 units past it add 0.1.
constexpr float kHurryPerUnit = 0.002f;
// Added to each requested shake time, so Shake(0.6f) runs for a full second.
constexpr float kShakeTail = 0.4f;
constexpr float kShortestShake = 0.2f;

Vec3 Forward(const Node& node)
{
    return node.Rotation() * Vec3(0, 0, 1);
}

} // namespace

GameCamera::GameCamera()
{
    self = this;
}

void GameCamera::WorldLoaded()
{
    LOG_CALL(Cameras);
    mMouseZoom = 0;
    mCameraT = World::self ? World::self->CameraObj() : nullptr;
    if (!mCameraT) {
        LOG_WARNING(Cameras, "Camera object is null!");
        return;
    }
    mCamera = mCameraT->Get<Camera>();
    mPos = mCameraT->Position() - Forward(*mCameraT) * kEntryDistance;
    mScreenOverlay = mCameraT->Get<ScreenOverlay>();
    if (mScreenOverlay) {
        mScreenOverlay->intensity = mFadeCurrent;
        mScreenOverlay->SetEnabled(mFadeCurrent > 0);
    }
}

void GameCamera::FrameUpdate()
{
    if (!mCameraT)
        return;
    Seek();
    UpdateShake();
    mCameraT->SetLocalPosition(mPos + Vec3(mShakeOffset, 0));
    _FadeUpdate();
}

void GameCamera::Seek()
{
    const auto& tuning = GameValues::self->m_Camera;
    const Vec3 offset = mSeekPos - Forward(*mCameraT) * mMouseZoom - mPos;
    const float distance = glm::length(offset);
    if (distance <= tuning.m_DeadZone)
        return;

    float step = tuning.m_SeekPercent;
    if (const float beyond = distance - tuning.m_DeadZone; beyond > kNearDistance)
        step += (beyond - kNearDistance) * kHurryPerUnit;
    else if (Level::self && Level::self->EnemyUnit())
        Level::self->EnemyUnit()->PauseFSM(false); // The opponent waits for the camera to arrive.
    // Only the part of the offset outside the dead zone is followed. With a dead zone of 1, a
    // distance of 5 and a seek fraction of 0.1, the step is 0.1 + 2 * 0.002 = 0.104 and the camera
    // moves 4 * 0.104 = 0.416. The early return above keeps a zero distance out of the division.
    mPos += (offset - offset * (tuning.m_DeadZone / distance)) * step;
}

void GameCamera::Shake(float time)
{
    // A request during a running shake is dropped, so shakes neither add up nor grow longer.
    if (mIsShaking)
        return;
    mShakeTime = time + kShakeTail;
    if (mShakeTime < kShortestShake)
        mShakeCycle = 0;
    else
        mIsShaking = true;
}

void GameCamera::UpdateShake()
{
    if (mShakeTime <= 0) {
        mIsShaking = false;
        mShakeOffset = Vec2(0);
        return;
    }
    const auto& tuning = GameValues::self->m_Camera;
    // The square of the time left lets the shake die away smoothly: at half a second it has a
    // quarter of the strength it has at one second.
    const float strength = mShakeTime * mShakeTime * tuning.m_ShakeScale;
    // The cycle counts seconds as full turns, which makes m_ShakeFreq the number of swings per
    // second on each axis.
    const float angle = mShakeCycle * 360 * kDegToRad;
    mShakeOffset = {strength * std::sin(angle * tuning.m_ShakeFreq.x) * 0.3f,
                    strength * std::sin(angle * tuning.m_ShakeFreq.y)};
    mShakeTime -= Time::Delta();
    mShakeCycle += Time::Delta();
}

void GameCamera::FadeOut()
{
    if (!mScreenOverlay)
        return;
    mFadeCurrent = kFadeMax;
    mScreenOverlay->SetEnabled(true);
    mScreenOverlay->intensity = mFadeCurrent;
}

void GameCamera::FadeOut(float duration)
{
    // Raised before StartFade, so listeners hear it even when the scene has no overlay.
    FadeOutEvent.Raise();
    StartFade(kFade::Out, kFadeMax, duration);
}

void GameCamera::FadeIn(float duration)
{
    StartFade(kFade::In, 0, duration);
}

void GameCamera::StartFade(kFade fade, float to, float duration)
{
    if (!mScreenOverlay)
        return;
    mFade = fade;
    // Starting from the current level lets a fade reverse halfway without a jump.
    mFadeFrom = mFadeCurrent;
    mFadeTo = to;
    mFadeDuration = duration;
    mFadeTime = 0;
    mScreenOverlay->SetEnabled(true);
    mScreenOverlay->intensity = mFadeCurrent;
}

void GameCamera::_FadeUpdate()
{
    if (mFade == kFade::None || !mScreenOverlay)
        return;
    mFadeTime += Time::Delta();
    // A duration of 0 goes straight to the end value and never reaches the division.
    if (mFadeTime < mFadeDuration) {
        mFadeCurrent = Lerp(mFadeFrom, mFadeTo, mFadeTime / mFadeDuration);
    } else {
        mFadeCurrent = mFadeTo;
        // After a fade in the overlay is invisible and is switched off; after a fade out it must
        // stay on to keep the screen covered.
        if (std::exchange(mFade, kFade::None) == kFade::In)
            mScreenOverlay->SetEnabled(false);
    }
    mScreenOverlay->intensity = mFadeCurrent;
}

// Casts a ray through the screen point onto the plane z = 0. A ray that misses gives the origin,
// which callers cannot tell from a hit there. WorldLoaded must have set mCamera.
Vec3 GameCamera::ScreenToGroundPos(Vec3 screenPos) const
{
    const Ray ray = mCamera->ScreenPointToRay(Vec2(screenPos));
    const auto distance = ray.DistanceToPlane(Vec3(0), Vec3(0, 0, -1));
    return distance ? ray.At(*distance) : Vec3(0);
}
