#pragma once

#include "ui/widgets/Swipe.h"

#include <array>

/// The strip at the top of the shop: it shows one banner at a time, moves on by itself or when swiped, and tells the
/// shop of a tap. A banner is named "sale_" and its sale's id, or by the number of a special banner.
class StoreBannerManager : public Component {
public:
    enum class kBanners { FTBP = 0, Subscription = 1, IlveraCase = 4, Halvard = 5 };

    static constexpr float kMoveSpeed = 1800.0f;
    static constexpr std::array ilveraCaseSaleIDs = {5, 6, 7, 8, 9, 10, 11};

    /// The carousel that started last, for as long as it exists.
    static inline Ref<StoreBannerManager> mSelf;

    /// Templates; an empty entry is passed over.
    std::vector<Ref<Node>> m_Banners;
    /// Top the list up while it holds no more than m_BannerThreshold entries.
    std::vector<Ref<Node>> m_SecondaryBanners;
    float scrollTime = 25.0f;
    float pauseTime = 40.0f;
    int m_BannerThreshold = 5;

    /// Drops the banners whose reason is gone. One that is on show stays until the next move.
    void RemoveOldSales();
    void _BannerInput(kSwipeDir direction);

    void Bind(Fields& f) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void AddSaleBanner(int saleId);
    Ref<Node> HiddenCopy(std::string_view path, int saleId);
    void TopUp();
    bool HasAnyBanner() const;

    void _SetBanner(int index);
    void _Move(bool isForward);
    Ref<Node> _MakeNewBanner(float x);
    void Slide();
    void _EndMoving();
    void CountTime();
    static void _BannerClicked(const std::string& name);
    static void UpdateTimeLeft(const Ref<Node>& banner);
    static void _SetBannerText(const Node& banner);

    Ref<Node> mCurrentBannerObj;
    Ref<Node> mIncomingBannerObj;
    float mTimer = 0;
    int mBannerIndex = 0;
    bool mIsAutoScrolling = true;
    /// While banners slide, input is ignored and no time is counted.
    bool mIsMovingThings = false;
    Vec2 mCurrentMovePos{0};
};
