#pragma once

#include "app/Prelude.h"

/// A component that animates one property of its node. It is disabled while idle: a start operation enables it, and it
/// sets the final value and disables itself at the end.
class Tween : public Component {
protected:
    void OnCreate() override;
    void Run();
    bool IsRunning() const { return mHasRun && IsEnabled(); }

private:
    bool mHasRun = false;
};

/// Changes the sprite of its node's image after a delay.
class SpriteSwap : public Tween {
public:
    /// The swap is silent: the two sound paths are not played.
    void StartSwap(SpritePtr swapSprite, std::string_view startAudioPath, std::string_view swapAudioPath,
                   float swapTime);

protected:
    void OnUpdate() override;

private:
    float mSwapTime = 0;
    SpritePtr mSwapSprite;
};

/// Squashes the scale and lets it recover, twice, and perhaps again after a rest. It always ends at scale 1.
class SquashObject : public Tween {
public:
    /// Ignored during a run.
    void StartSquash(float xDistance, float yDistance, float time);
    void SetLoop(bool looping, float waitTime);
    void Disable();

protected:
    void OnUpdate() override;

private:
    void ApplyLeg();

    /// 0 rests, 1 to 4 are the legs of the squash, 5 has finished them.
    int mTransition = 1;
    float mTime = 2;
    float mWaitTime = 0;
    float timer = 0;
    Vec3 mOldScale{};
    Vec3 mSquashScale{};
    bool mIsLooping = false;
};

/// Shakes the position at random along some axes.
class ShakeObject : public Tween {
public:
    /// Each positive component of axis lets that axis shake.
    void StartShake(float shakeDistance, float time, Vec3 axis);
    /// Shakes for good.
    void Loop() { mIsLooping = true; }

protected:
    void OnUpdate() override;

private:
    bool mIsLooping = false;
    float mTime = 0;
    float mDistance = 0;
    Vec3 mAxis{};
    Vec3 oldPosition{};
};

/// Makes a number of full turns about an axis, after a wait.
class RotateObject : public Tween {
public:
    void StartRotation(float fullRotates, float time, Vec3 axis, float waitTime);

protected:
    void OnUpdate() override;

private:
    float mWaitTime = 1;
    float mTime = 0;
    float mDuration = 0;
    float mFullRotates = 0;
    Vec3 mAxis{};
};

/// Brings the scale to a target, after a wait.
class ScaleObject : public Tween {
public:
    void StartScale(Vec3 targetScale, float time, float waitTime);

protected:
    void OnUpdate() override;

private:
    float mWaitTime = 1;
    float mTime = 0;
    float mStartTime = 0;
    Vec3 mTargetScale{};
    Vec3 mOldScale{};
};

/// Pulses the alpha of the sprites at and below its node between a low value and 1.
class PulseSprite : public Tween {
public:
    /// timeBeforeNextPulse is the length of one ramp, up or down.
    void StartPulse(float timeToPulse, float timeBeforeNextPulse, float alpha);
    void SwitchObjectRenderers(float alpha);

protected:
    void OnUpdate() override;

private:
    float mTime = 0;
    float mPulseDuration = 0;
    float mRampLeft = 0;
    bool mIsRising = true;
    float mAlpha = 0;
};

/// A pointing arrow that bobs diagonally while its label "Text" stays level.
class HoverAnimation : public Component {
public:
    float speed = 2.5f;
    float distance = 0.5f;

    void StartHover();

    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;

private:
    Vec3 originalPos{};
    bool up = true;
    bool startHover = false;
};
