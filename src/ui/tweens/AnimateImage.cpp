/*
 * Lets a frame stepper turn elapsed time into a sprite index and shows that sprite on the node's
 * image, while Play and End restart or stop the stepper and show the first or last sprite at once.
 */
#include "ui/tweens/AnimateImage.h"

#include "engine/widgets/Image.h"

REGISTER_COMPONENT(AnimateImage);

void AnimateImage::Bind(Fields& f)
{
    f("mSprites", mSprites);
    f("mFPS", mStepper.mFPS);
    f("mIsLoop", mStepper.mIsLoop);
    f("mIsPlaying", mStepper.mIsPlay);
    f.Setter<std::string>("frames",
                          [this](const std::string& folder) { mSprites = Resources::LoadAll<Sprite>(folder); });
}

void AnimateImage::Play()
{
    if (mSprites.empty())
        return;
    mStepper.mFrameIndex = 0;
    mStepper.mFrameNum = 0;
    mStepper.mIsPlay = true;
    Reveal(mSprites.front());
}

void AnimateImage::End()
{
    mStepper.mIsPlay = false;
    if (!mSprites.empty())
        Reveal(mSprites.back());
}

// Also enables the image, so Play and End bring back a hidden one, which the steps in OnUpdate do
// not.
void AnimateImage::Reveal(const SpritePtr& sprite)
{
    if (const Ref<Image> image = GetNode().Get<Image>()) {
        image->SetSprite(sprite);
        image->SetEnabled(true);
    }
}

void AnimateImage::OnUpdate()
{
    const std::optional<int> index = mStepper.Step(Time::Delta(), static_cast<int>(mSprites.size()));
    if (const Ref<Image> image = index ? GetNode().Get<Image>() : nullptr)
        image->SetSprite(mSprites[*index]);
}
