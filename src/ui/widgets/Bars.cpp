/*
 * Shows a fraction as a bar in three ways. UIBar loads a template and passes each call straight on
 * to its image and label. UIBarFill stores its range in Activate, and OnUpdate then moves the fill
 * each frame until the time is up. MaskedBar leaves the fill alone and places a blocker in
 * proportion to the value.
 */
#include "ui/widgets/Bars.h"

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/Gfx.h"

REGISTER_COMPONENT(UIBarFill);
REGISTER_COMPONENT(MaskedBar);

void UIBar::Init(const Ref<Node>& uiT, std::string_view resName)
{
    mObj = Gfx::Load(Format("UI/{0}", resName), uiT);
    if (!mObj)
        return;
    mBarImage = mObj->Find<Image>("Bar");
    mBarText = mObj->TryFind<Text>("Text");
    if (mBarText)
        mBarText->SetEnabled(false);
}

void UIBar::Destruct()
{
    if (mObj)
        mObj->Destroy();
}

void UIBar::Set(float percent, const std::string& text)
{
    Set(percent);
    Set(text);
}

void UIBar::Set(float percent)
{
    if (mBarImage)
        mBarImage->SetFillAmount(percent);
}

void UIBar::Set(const std::string& text)
{
    if (mBarText)
        mBarText->SetText(text);
}

void UIBarFill::Bind(Fields& f)
{
    f("mFillBar", mFillBar);
}

void UIBarFill::OnStart()
{
    if (!mFillBar)
        mFillBar = GetNode().Get<Image>();
    if (!mFillBar)
        SetEnabled(false);
}

void UIBarFill::Activate(float startPercent, float endPercent, float time)
{
    mStartPercent = Clamp01(startPercent);
    mEndPercent = Clamp01(endPercent);
    mLerpTime = time;
    mIsFilling = true;
}

void UIBarFill::OnUpdate()
{
    if (!mIsFilling)
        return;

    mTimer += Time::Delta();
    if (mTimer < mLerpTime) {
        // Smoothstep starts and ends gently: from 0.2 to 0.6 over 2 seconds, the fill after 0.5
        // seconds is 0.2 + 0.4 * 0.156, about 0.26.
        mFillBar->SetFillAmount(Lerp(mStartPercent, mEndPercent, glm::smoothstep(0.0f, mLerpTime, mTimer)));
        return;
    }

    mIsFilling = false;
    mTimer = 0;
    mFillBar->SetFillAmount(mEndPercent);
    // Runs on a copy, with the state already reset, so the callback may set another end function
    // or call Activate again.
    if (const auto onEnd = mEndFunction)
        onEnd();
}

void MaskedBar::Bind(Fields& f)
{
    f("mFullPercent", mFullPercent);
    f("mBar", mBar);
    f("mBlocker", mBlocker);
}

void MaskedBar::SetFill(float value, float max, float min)
{
    if (!mBar || !mBlocker)
        return;
    const float fraction = (value - min) / (max - min);
    // With a width of 200, a mFullPercent of 0.9 and a value of 30 between 0 and 100, the blocker
    // moves to 0.3 * 200 * 0.9 = 54.
    mBlocker->GetNode().SetLocalPosition({Clamp01(fraction) * mBar->Width() * mFullPercent, 0, 0});
    MinValue = min;
    Value = value;
    MaxValue = max;
    // Not clamped, unlike the position: 120 of 100 is stored as 120.
    FillAmount = fraction * 100;
}
