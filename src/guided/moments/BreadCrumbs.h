#pragma once

#include "guided/moments/TeachingMomentState.h"
#include "profile/RewardSource.h"

#include <optional>

class UIPopup;

namespace Quorvane::TeachingMoments {

/// A one-state lesson: it freezes the battle and shows the boss progression track at one of its steps until the player
/// closes it. The round milestones then complete their moment and grant what the server gives for it.
class BreadCrumb : public TeachingMomentState {
public:
    struct Milestone {
        int step;
        std::optional<int> momentId;
        RewardSource rewardSource = RewardSource::TeachingMoment;
    };

    BreadCrumb(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers, Milestone milestone)
        : TeachingMomentState(parent, std::move(initialState), registerEventHandlers), mMilestone(milestone)
    {
    }

    void Enter() override;
    void Update() override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    /// What the closing of the track does.
    void Close();
    void OnCompleted(const WebRequest& reply);
    void Finish();

    Milestone mMilestone;
    /// Without a track to close, the lesson closes itself at its next update.
    bool mCloseAtUpdate = false;
    bool mClosed = false;
};

// Each lesson's name is its class's.
#define PELORIN_BREADCRUMB(Name, ...)                                                                                  \
    class Name final : public BreadCrumb {                                                                             \
    public:                                                                                                            \
        Name(IState* parent, std::shared_ptr<IState> initialState, bool registerEventHandlers)                         \
            : BreadCrumb(parent, std::move(initialState), registerEventHandlers, Milestone{__VA_ARGS__})               \
        {                                                                                                              \
        }                                                                                                              \
    }

PELORIN_BREADCRUMB(BreadCrumbPostTutorial, 0, std::nullopt);
PELORIN_BREADCRUMB(BreadCrumbRound25, 1, 10);
// Its grant is presented in the chest's count-up, unlike its three twins'.
PELORIN_BREADCRUMB(BreadCrumbRound50, 2, 11, RewardSource::Chest);
PELORIN_BREADCRUMB(BreadCrumbRound100, 3, 12);
PELORIN_BREADCRUMB(BreadCrumbRound150, 4, 13);
PELORIN_BREADCRUMB(BreadCrumbPostRewardLesson, 5, std::nullopt);

#undef PELORIN_BREADCRUMB

} // namespace Quorvane::TeachingMoments
