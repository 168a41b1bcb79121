#pragma once

#include "app/LogCaller.h"
#include "app/Prelude.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

/// Drives the loading screen: a bar of four equal shares (bundles, grunts, login, level), rotating tips, and the door
/// that opens when the bar is full and hands over to the battle.
class LoadPanelMB : public Component {
public:
    static inline Ref<LoadPanelMB> self;

    void Bind(Fields& f) override;

    void SetBundlePercent(float percent);
    /// The first pack starts the login.
    void OnBundlePackDownloaded(int pack);
    void SetLoginDone(bool done);
    void SetLevelDone(bool done) { mIsLevelLoaded = done; }
    void UpdateLoadingBar();

    /// Opens the door, once. With `passThrough` its fades carry out the hand-over to the battle.
    void ActivateIlverasDoor(bool passThrough);
    void IdleIlverasDoor();
    void LoadingIlverasDoor();
    void FadeIlverasDoorToWhite();
    void FadeIlverasDoorToNothing();
    void OnAnimationEventString(const std::string& event);

    /// A subscriber takes over what follows the fade.
    Event<> FadeOutToWhite;
    Event<> FadeInFromWhite;

    /// True shows the next tip at once and lets the tips rotate; false ends them.
    void ShowTips(bool show);
    void ClearText1();
    void ClearFlavorText();

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Self_GruntPrefabsLoaded();
    void OnLoadingComplete();

    void FireDoorTrigger(const std::string& trigger);
    void OnFadedToWhite();
    /// `caller` is the "Class::Method" that its error names.
    void OnFadedFromWhite(LogCaller caller);

    void _RandomizeNumberOrder();
    void _SetTooltip();
    void _EndTips();

    Ref<Node> m_IlverasDoor;
    Ref<Text> mText1;
    Ref<Text> mFlavorText;
    Ref<Image> m_LoadingBar;
    Ref<Text> m_LoadingPercentText;
    Ref<Text> tipText;
    int tipCount = 4;
    float tipTime = 4.0f;

    float mBundlePercent = 0;
    float mGruntPercent = 0;
    bool mIsLoginDone = false;
    bool mIsLevelLoaded = false;

    bool mIsActivating = false;
    bool mPassThrough = false;

    bool showTips = true;
    float mTimer = 0;
    std::size_t mTipIndex = 0;
    std::vector<int> mTipOrder;
};
