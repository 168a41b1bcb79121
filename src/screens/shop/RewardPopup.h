#pragma once

#include "app/Prelude.h"

namespace engine {
class Animator;
class Image;
class Text;
} // namespace engine

/// Counts a reward popup's bar up from the amount held before a grant to the amount held after it.
class RewardPopup : public Component {
public:
    /// Shows the starting count. A `barMax` of 0 or less gives a plain number without a bar.
    void Setup(const Ref<Node>& fillBarT, float startCount, float barMax, float endCount);
    /// The opening animation's event, which lets the count begin.
    void AnimationEnded() { mIsTriggered = true; }

    void Bind(Fields& f) override;

    // The hero reveal switches these.
    Ref<Node> m_EndChestFrame;
    Ref<Node> m_EndCaseFrame;
    Ref<Node> m_GuitarParticles;
    Ref<Node> m_TallowbyParticles;
    Ref<Node> m_JessalyParticles;

protected:
    void OnUpdate() override;

private:
    void _Step();
    void _Show(float count);

    float mBarMax = 0;
    float mStartCount = 0;
    float mCurrentCount = 0; ///< The next value to show.
    float mEndCount = 0;
    float mTimer = 0;
    Ref<engine::Image> mBarImg;
    Ref<engine::Text> mFillText;
    Ref<engine::Animator> mAnim;
    bool mIsTriggered = false;
    bool mIsFinished = false;
    /// A plain number without a bar.
    bool mIsLimitless = false;
};
