#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"
#include "screens/meta/SlidingPanel.h"

#include <array>
#include <cstdint>
#include <string>

class UIPopup;
class WebRequest;

/// The player's profile: name and icon, which can be changed, the VIP level with its benefits page by page, and a few
/// statistics.
class AccountPanel : public SlidingPanel {
public:
    enum class kStatNames { Round, Prestiges, Taps, Heroes, Age, TeamPower };

    static constexpr int kVIPLvls = 11;
    using LevelTable = std::array<int, kVIPLvls>;

    static inline Ref<AccountPanel> self;

    using Panel::Init;
    void Init(Ref<Node> obj, int tab) override;

    /// The share of the way to the next VIP level, full at the top level.
    static float VipFill(int level, int pointsBeyond);

private:
    void _StatsInit();
    void _InitVip();
    void _UpdateRewards(int increment);
    void _MakeDescText(LocaleIds::kStrings format, const LevelTable& table, int playerLevel);
    /// A benefit shows its text alone; a line of a level follows the row template's own text.
    void _AddRow(bool isNew, const std::string& text, bool afterTemplateText);

    void _OnIconBut();
    void _SetupIconPopup(UIPopup& popup);
    void _OnIcon(const UIElement& list, std::uint64_t id);
    void _OnIconChoiceBut(const std::string& name);
    static void _OnIconChoiceWeb(const WebRequest& request, std::uint64_t iconId, Ref<AccountPanel> panel);
    void _UpdateIcon();

    static constexpr LevelTable mDailyTickets{0, 0, 0, 2, 4, 4, 4, 6, 8, 8, 8};
    static constexpr LevelTable mStoneLimit{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    static constexpr LevelTable mMaxBids{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    static constexpr LevelTable mAuctionCooldown{0, 0, 30, 30, 30, 60, 60, 90, 90, 90, 120};
    static constexpr LevelTable mPowerupDuration{4, 9, 15, 22, 30, 39, 49, 60, 72, 85, 100};
    static constexpr LevelTable mTicketCap{0, 0, 1, 1, 1, 2, 3, 3, 4, 5, 6};

    UIElement mInfoRect;
    std::uint64_t mChosenIcon = 0;
    UIElement mStatsRT;
    UIElement mStatsGLG;
    UIElement mTitleText;
    UIElement mContentT;
    UIElement mOldT;
    UIElement mNewT;
    int mPageIndex = 1;
};

/// Sends an invitation to the game through the device's invitation service; a control of the screen calls it.
class AccountPanelMB : public Component {
public:
    void SendInvite();
};
