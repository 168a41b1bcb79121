#pragma once

#include "app/Prelude.h"
#include "screens/UIElement.h"
#include "screens/meta/RewardIcons.h"
#include "screens/meta/SlidingPanel.h"

#include <map>
#include <string>
#include <vector>

struct Quest;
class WebRequest;

/// The quest screen: the player's current quests in four slots, the clocks to the next ones, and the month's calendar.
class QuestPanel : public SlidingPanel {
public:
    using Reward = ListedReward;

    static constexpr int kQuestsNum = 4;

    static inline Ref<QuestPanel> self;

    using Panel::Init;
    void Init(Ref<Node> obj) override;

    // Only the collect-achievement lesson locks the close button.
    void DisableCloseButton();
    void EnableCloseButton();
    void ActivateCloseButtonHandPointer();
    void DeactivateCloseButtonHandPointer();

    /// Shows the month's login rewards, with the days already collected ticked.
    void _DailyRewardPopup();

private:
    void _OnCloseBut();
    void Refresh() override;
    void _QuestsUpdate();
    void _SetupQuest(const UIElement& row, const Quest& quest);
    const std::vector<Reward>& GetQuestRewards(int questId);
    void _SetQuestTime();
    static void _MakeRewardSchedule(const UIElement& content);

    void _OnClaimBut(const UIElement& row, int questId);
    void _OnDiscardQuestBut(int questId);
    static void _OnDiscardChoiceBut(const std::string& name, int questId, Ref<QuestPanel> panel);
    static void _OnRedeemQuestWeb(const WebRequest& request, int questId, Ref<QuestPanel> panel);
    static void _OnDiscardQuestWeb(const WebRequest& request, int questId, Ref<QuestPanel> panel);

    UIElement mCloseButT;
    UIElement mTimeText;
    UIElement mQuestsRT;
    /// The design's reward lines never change while the game runs.
    std::map<int, std::vector<Reward>> mRewardsByQuest;
};
