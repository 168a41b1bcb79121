/*
 * Steps a number and its bar from a start count to an end count, one unit at a time. Setup finds
 * the widgets around the fill bar and shows the start, the animation event sets the trigger flag,
 * and the frame update then waits out the timer between steps. The last step marks the count as
 * finished, and the next frame disables the component.
 */
#include "screens/shop/RewardPopup.h"

#include "app/LogManager.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

REGISTER_COMPONENT(RewardPopup);

namespace {

/// Seconds between two steps of the count.
constexpr float kWaitTime = 0.2f;

} // namespace

void RewardPopup::Bind(Fields& f)
{
    f("m_EndChestFrame", m_EndChestFrame);
    f("m_EndCaseFrame", m_EndCaseFrame);
    f("m_GuitarParticles", m_GuitarParticles);
    f("m_TallowbyParticles", m_TallowbyParticles);
    f("m_JessalyParticles", m_JessalyParticles);
    f.Method("AnimationEnded", [this] { AnimationEnded(); });
}

void RewardPopup::Setup(const Ref<Node>& fillBarT, float startCount, float barMax, float endCount)
{
    mAnim = fillBarT->Parent()->Get<Animator>();
    mBarImg = fillBarT->Get<Image>();
    mFillText = fillBarT->Find<Text>("Text");
    mStartCount = startCount;
    mBarMax = barMax;
    mEndCount = endCount;
    mIsLimitless = barMax <= 0;
    _Show(mStartCount);
    mCurrentCount = startCount + 1;
}

void RewardPopup::OnUpdate()
{
    if (!mBarImg || !mFillText || !mAnim)
        LOG_ERROR(Rewards, "Bar image, mFillText text or animation is NULL");
    else if (mIsFinished)
        SetEnabled(false);
    else if (mIsTriggered && mTimer > kWaitTime)
        _Step();
    else if (mIsTriggered)
        mTimer += Time::Delta();
}

// From 3 to 5, Setup shows 3 and leaves 4 as the next value, so the steps show 4 and then 5. A
// start equal to the end, or a fractional end such as 4.5, still finishes on the exact end count.
void RewardPopup::_Step()
{
    // Above 2^24 adding one no longer changes a float, and the count would never arrive.
    mIsFinished = mEndCount <= mCurrentCount || mCurrentCount + 1 == mCurrentCount;
    _Show(mIsFinished ? mEndCount : mCurrentCount);
    mAnim->SetTrigger("Pop");
    mCurrentCount += 1;
    mTimer = 0;
}

void RewardPopup::_Show(float count)
{
    // A limit of 0 never reaches the division.
    mBarImg->SetFillAmount(mIsLimitless ? 0 : count / mBarMax);
    mFillText->SetText(Format(mIsLimitless ? "{0}" : "{0}/{1}", count, mBarMax));
}
