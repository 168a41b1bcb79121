#pragma once

#include "app/Prelude.h"

namespace engine {
class Camera;
class ScreenOverlay;
} // namespace engine

/// Steers the battle scene's camera: eases it to its viewing point, shakes it and fades the picture in and out.
class GameCamera : public Tracked {
public:
    enum class kFade { None, In, Out };

    static constexpr float kFadeMax = 2.0f;

    static inline Ref<GameCamera> self;
    /// Raised when a timed fade-out starts.
    static inline Event<> FadeOutEvent;

    GameCamera();

    /// Binds to the camera of the scene that the world has taken over.
    void WorldLoaded();
    void FrameUpdate();

    Vec3 Pos() const { return mPos; }
    void SetPos(Vec2 pos) { mPos = Vec3(pos.x, pos.y, 0); }
    /// Shakes for 0.4 seconds more than `time`; ignored while a shake runs.
    void Shake(float time);

    /// Covers the picture at once.
    void FadeOut();
    void FadeOut(float duration);
    void FadeIn(float duration);
    bool IsFading() const { return mFade != kFade::None; }

    /// Where a screen point meets the plane z = 0; zero when it does not.
    Vec3 ScreenToGroundPos(Vec3 screenPos) const;
    float GetScreenToWorldScale() const { return mMouseZoom / 1.8f; }

private:
    void Seek();
    void UpdateShake();
    void StartFade(kFade fade, float to, float duration);
    void _FadeUpdate();

    Ref<engine::Camera> mCamera;
    Ref<Node> mCameraT;
    Ref<engine::ScreenOverlay> mScreenOverlay;
    float mMouseZoom = 0;
    Vec3 mPos{0, 0, 0};
    Vec3 mSeekPos{100.0f, 31.8f, -48.1f};

    float mShakeTime = 0;
    float mShakeCycle = 0;
    Vec2 mShakeOffset{0, 0};
    bool mIsShaking = false;

    kFade mFade = kFade::None;
    float mFadeCurrent = 0;
    float mFadeFrom = 0;
    float mFadeTo = 0;
    float mFadeDuration = 0;
    float mFadeTime = 0;
};
