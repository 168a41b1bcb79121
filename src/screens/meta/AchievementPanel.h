#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"
#include "screens/UIElement.h"
#include "screens/meta/RewardIcons.h"
#include "screens/meta/SlidingPanel.h"

#include <map>
#include <string>
#include <vector>

class WebRequest;

/// The achievement screen: every achievement with its claimed degrees, its way to the next one and that one's rewards.
class AchievementPanel : public SlidingPanel {
public:
    using Reward = ListedReward;

    static inline Ref<AchievementPanel> self;

    using Panel::Init;
    void Init(Ref<Node> obj) override;

    // Only the collect-achievement lesson locks the close button and lifts rows above its overlay.
    void DisableCloseButton();
    void EnableCloseButton();
    void ActivateCloseButtonHandPointer();
    void DeactivateCloseButtonHandPointer();
    void HighlightAchievementClaimButton(int achievementId, int sortingOrder);
    void UnHighlightAchievementClaimButton(int achievementId);
    void DisableAchievementHandPointer(int achievementId);

    void SetCount(int count);

private:
    struct Degrees {
        /// By quantity, lowest first.
        std::vector<SQL::AchievementDegrees> rows;
        const SQL::AchievementDegrees* Next(int lastClaimed) const;
        int Below(int quantity) const;
    };

    void _OnCloseBut();
    void Refresh() override;
    void _AchievementsUpdate();
    void _SortAchievementList();
    void _SetupAchievement(const UIElement& row, int id, int progress, int lastClaimed);
    const std::vector<Reward>& GetDegreeRewards(int degreeId);
    UIElement Row(int achievementId) const;
    void _OnClaimBut(const UIElement& claim, int id, const SQL::AchievementDegrees& degree);
    static void _OnRedeemAchievementWeb(const WebRequest& request, int id, int quantity, Ref<AchievementPanel> panel);

    UIElement mCloseButT;
    UIElement mAchievementTitleT;
    UIElement mCountText;
    int mDegreeCount = 0;
    std::vector<SQL::Achievements> mAchievementList;
    int mCompletedAchievementCount = 0;
    bool mClaimButtonHighlighted = false;
    /// The lesson's claim has been answered: the close button's hand waits for its reward to be taken.
    bool mCloseHandDue = false;
    /// The design's rows never change while the game runs.
    std::map<int, Degrees> mDegrees;
    std::map<int, std::vector<Reward>> mRewardsByDegree;
};
