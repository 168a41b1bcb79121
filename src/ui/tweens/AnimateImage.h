#pragma once

#include "app/Prelude.h"
#include "ui/FrameStepper.h"

/// Plays a list of sprites on the image of its node. Without sprites it does nothing.
class AnimateImage : public Component {
public:
    void SetSprites(std::vector<SpritePtr> sprites) { mSprites = std::move(sprites); }
    void SetFPS(float fps) { mStepper.mFPS = fps; }
    void SetIsLoop(bool loop) { mStepper.mIsLoop = loop; }
    bool IsPlaying() const { return mStepper.mIsPlay; }
    SpritePtr GetFinalSprite() const { return mSprites.empty() ? nullptr : mSprites.back(); }

    void Play();
    /// Jumps to the last sprite and stops.
    void End();

    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;

private:
    void Reveal(const SpritePtr& sprite);

    std::vector<SpritePtr> mSprites;
    FrameStepper mStepper{.mFPS = 20, .mIsLoop = true};
};
