#pragma once

#include "ui/FrameStepper.h"
#include "ui/GfxSpriteAnimGroup.h"

class ParticleEffect;
namespace engine {
class SpriteRenderer;
}

/// Plays the animations of a group on a sprite renderer, as its owner's updates move it on.
class GfxSpriteAnim : public Tracked {
public:
    using TriggerFunc = std::function<void()>;

    explicit GfxSpriteAnim(const Ref<SpriteRenderer>& spriteRenderer);

    void LoadAnimGroup(const std::string& path);
    void SetAnimGroup(const Ref<Node>& animObj);
    void SetAnimGroup(const Ref<GfxSpriteAnimGroup>& anims) { mAnimGroup = anims; }
    const Ref<GfxSpriteAnimGroup>& AnimGroup() const { return mAnimGroup; }

    /// Starts an animation; the next update enters its first frame. False, after an error, when it cannot be played.
    bool PlayAnim(std::string_view name, bool looped);
    /// Shows the first frame of an animation at once, without playing it, so that a unit stands in its pose before
    /// anything has played.
    void ShowFirstFrame(std::string_view name) const;
    /// Goes on in another animation from the same relative position.
    void ChangeAnim(std::string_view name);
    void FrameUpdate();

    std::string Name() const { return mAnim ? mAnim->m_Name : std::string(); }
    int FrameCount() const { return mAnim ? static_cast<int>(mAnim->m_Frames.size()) : 0; }
    float Percent() const;
    void SetPercent(float percent);

    // A changed rate lasts until the animation changes.
    float FPS() const { return mStepper.mFPS; }
    void SetFPS(float fps) { mStepper.mFPS = fps; }
    void ScaleFPS(float scale);

    bool IsPlay() const { return mStepper.mIsPlay; }
    void SetIsPlay(bool play) { mStepper.mIsPlay = play; }
    bool IsLoop() const { return mStepper.mIsLoop; }
    void SetIsLoop(bool loop) { mStepper.mIsLoop = loop; }
    bool IsFlip() const { return mIsFlip; }
    void SetFlip(bool flip);
    /// Mirrors where the frames' effects appear.
    void SetMirrorX(bool mirror) { mMirrorX = mirror; }
    void SetTriggerFunc(TriggerFunc func) { mTriggerFunc = std::move(func); }

    void ClearActiveEffects();
    void CopySpriteTo(SpriteRenderer& toRenderer) const;

private:
    void Begin(float percent);
    void EnterFrame(int index);
    void SpawnEffect(const GfxSpriteAnimGroup::FrameEffect& frameEffect);

    Ref<SpriteRenderer> mSpriteRenderer;
    Ref<GfxSpriteAnimGroup> mAnimGroup;
    std::shared_ptr<const GfxSpriteAnimGroup::Anim> mAnim;
    std::vector<std::shared_ptr<ParticleEffect>> mActiveEffects;
    FrameStepper mStepper;
    bool mIsFlip = false;
    bool mMirrorX = false;
    TriggerFunc mTriggerFunc;
};
