#pragma once

#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "ui/widgets/Swipe.h"

/// Presents the sales on offer, one banner after another in a loop. A tap opens the sale in the shop.
class SalesPopup : public Widget {
public:
    enum class Direction { Forward, Backward };
    enum class State { Idle, Moving };

    /// Holds the local date ("yyyy-MM-dd") on which the popup is not to open by itself, or nothing.
    static constexpr const char* kDoNotShowPreference = "DoNotShowSalesPopupDate";

    Ref<Node> m_BannerArea;
    Ref<Button> m_CloseButton;
    Ref<Text> m_TitleText;
    Ref<Text> m_CountText;
    Ref<Toggle> m_DoNotShowAgainUntilTomorrow;
    Ref<Swipe> m_Swipe;
    /// A sliding banner this near to its target snaps onto it.
    float m_LockThreshold = 1.0f;
    /// The part of the remaining way that a banner covers in a second.
    float m_MoveSpeed = 2.0f;
    /// Real seconds for which a banner is held.
    float m_HoldDuration = 5.0f;

    void OnSwipe(kSwipeDir direction);
    void RemoveSale(int saleId);

    void Bind(Fields& f) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void SetUpControls();
    void LoadTemplates();
    void LoadQualifiedSalesKeys();
    std::optional<int> CurrentSaleId() const;
    void UpdateSalesCount();

    void MoveCurrent();
    void Advance();
    void MoveNext();
    void MovePrevious();
    /// -1 sends the banner on show to the left, +1 to the right.
    void SetupNextState(int direction);
    void CreateNextBanner();
    Vec2 CalculateNextBannerPosition() const;
    bool MoveBanner(const Ref<Node>& banner, Vec2 destination) const;
    void Slide();
    void OnBannerClicked();

    Ref<Node> mSaleTemplate;
    Ref<Node> mFirstTimeBuyerTemplate;
    Ref<Node> mCurrentBanner;
    Ref<Node> mNextBanner;
    std::vector<int> mQualifiedSalesKeys;
    int mQualifiedSalesIndex = 0;
    Direction mDirection = Direction::Forward;
    State mState = State::Idle;
    /// When the banner on show arrived; none while no advance is pending.
    std::optional<double> m_HoldStartTime;
    Vec2 mCurrentExitPosition{0};
};
