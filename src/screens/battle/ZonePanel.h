#pragma once

#include "app/Prelude.h"
#include "screens/PanelSlide.h"
#include "screens/UIElement.h"
#include "ui/Panel.h"

#include <cstdint>
#include <string>
#include <vector>

class UIBut;

/// The adventure map: the way to the next reward bag, what the bags hold, and the prestige timer and button.
class ZonePanel : public Panel {
public:
    static inline Ref<ZonePanel> self;
    Event<> CloseButton_Clicked;
    Event<> ChestDetailsPopup;

    using Panel::Init;
    void Init(Ref<Node> obj) override;
    void Open(const std::string& args) override;
    void Update() override;
    void Close() override;

    /// The stage at which prestige opens is written only with init; the countdown on every call.
    void UpdateTimerText(bool init);

    // For lessons, which lock the bags and point at them.
    Ref<Node> GetRewardTransform(int index) const;
    void EnableRewardHandPointer(int index);
    void DisableRewardHandPointer(int index);
    void EnableRewards();
    void DisableRewards();
    void EnableReward(int index);
    void DisableReward(int index);

private:
    void _SlideOut();
    void _OnCloseBut();
    void _OnPrestigeBut();
    void _InitRewards();
    void _UpdateBar(std::int64_t round);
    void _UpdateRewards(std::int64_t round);
    void _UpdateHighest();
    /// A bag's button, whose datum is the bag's round.
    void _OnBagBut(UIBut& but, bool isDown);

    PanelSlide mSlide;
    UIElement mProgress;
    UIElement mBagList;
    UIElement mSuperChargeBG;
    UIElement mTimerText;
    UIElement mRoundBar;
    DateTime mPrestigeTime;
    std::vector<UIElement> mBagTs;
    int mNextBagNum = 0;
};
