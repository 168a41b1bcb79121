/*
 * Registers the six progression lessons and runs the one state that all of them share. Control
 * goes from Enter to Close, either through the popup's Destructed event or, when no popup came up,
 * through the next Update. Close finishes at once for a milestone without a moment id; for the
 * others it sends a request and OnCompleted finishes once the reply is there.
 */
#include "guided/moments/BreadCrumbs.h"

#include "app/Game.h"
#include "battle/flow/BattleContext.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIPopup.h"

namespace Quorvane::TeachingMoments {
namespace {

constexpr const char* kRewardIcon = "chest_0";

// One builder serves every lesson here and ignores its arguments, because step, moment and reward
// source are fixed by the lesson's class.
template <class Lesson>
class BreadCrumbBuilder final : public ILessonBuilder {
public:
    std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& /*args*/) override
    {
        return LessonMachine(std::make_shared<Lesson>(nullptr, nullptr, true));
    }
};

using BreadCrumbPostTutorialBuilder = BreadCrumbBuilder<BreadCrumbPostTutorial>;
using BreadCrumbRound25Builder = BreadCrumbBuilder<BreadCrumbRound25>;
using BreadCrumbRound50Builder = BreadCrumbBuilder<BreadCrumbRound50>;
using BreadCrumbRound100Builder = BreadCrumbBuilder<BreadCrumbRound100>;
using BreadCrumbRound150Builder = BreadCrumbBuilder<BreadCrumbRound150>;
using BreadCrumbPostRewardsLessonBuilder = BreadCrumbBuilder<BreadCrumbPostRewardLesson>;

// Each key equals its lesson's class name, which is also what Finish passes to SetComplete, so a
// renamed class needs its key changed too.
const Registry<ILessonBuilder>::Entry<BreadCrumbPostTutorialBuilder> kPostTutorial("BreadCrumbPostTutorial");
const Registry<ILessonBuilder>::Entry<BreadCrumbRound25Builder> kRound25("BreadCrumbRound25");
const Registry<ILessonBuilder>::Entry<BreadCrumbRound50Builder> kRound50("BreadCrumbRound50");
const Registry<ILessonBuilder>::Entry<BreadCrumbRound100Builder> kRound100("BreadCrumbRound100");
const Registry<ILessonBuilder>::Entry<BreadCrumbRound150Builder> kRound150("BreadCrumbRound150");
const Registry<ILessonBuilder>::Entry<BreadCrumbPostRewardsLessonBuilder> kPostRewards("BreadCrumbPostRewardLesson");

/// Kept on the device at once, so that a restart does not show it again.
void MarkPostTutorialSeen()
{
    TheAccount().mCompletedBCPT = true;
    TheAccount().SaveStatus();
}

} // namespace

void BreadCrumb::Enter()
{
    TeachingMomentState::Enter();
    Game::self->SetFrozen(true);
    // Without a battle panel the Ref stays empty and takes the same path as a popup that could not
    // be created.
    const Ref<UIPopup> popup =
        GamePanel::self ? GamePanel::self->CreateBossProgressionPopup(mMilestone.step) : Ref<UIPopup>();
    if (popup)
        popup->Destructed.Add(this, [this](UIPopup& closed) { UIPopup_Destructed(closed); });
    else
        mCloseAtUpdate = true;
}

void BreadCrumb::Update()
{
    TeachingMomentState::Update();
    if (std::exchange(mCloseAtUpdate, false))
        Close();
}

void BreadCrumb::UIPopup_Destructed(UIPopup& uiPopup)
{
    TeachingMomentState::UIPopup_Destructed(uiPopup);
    Close();
}

void BreadCrumb::Close()
{
    // The first call sets the flag and goes on; a later one returns here, so the moment is
    // requested at most once.
    if (std::exchange(mClosed, true))
        return;
    // BreadCrumbRound25 (step 1, moment 10) skips this block and asks the server.
    // BreadCrumbPostRewardLesson (step 5, no moment) only unfreezes and finishes, while step 0 is
    // also recorded as seen.
    if (!mMilestone.momentId) {
        Game::self->SetFrozen(false);
        if (mMilestone.step == 0)
            MarkPostTutorialSeen();
        return Finish();
    }
    // The battle stays frozen until the server has answered.
    CompleteMoment(*mMilestone.momentId, [this](const WebRequest& reply) { OnCompleted(reply); });
}

void BreadCrumb::OnCompleted(const WebRequest& reply)
{
    // A refused moment stays pending and is offered again in a later run; the battle must not wait for it.
    if (reply.IsOK()) {
        Game::self->SetFrozen(false);
        // The id can be dereferenced because Close sends the request only for a milestone that has
        // one.
        std::erase(Moments().MomentIDs(), *mMilestone.momentId);
        TheAccount().SetRewardData(reply.GetJSONData(), mMilestone.rewardSource, kRewardIcon, true);
    }
    Finish();
}

void BreadCrumb::Finish()
{
    Moments().SetComplete(ClassName());
}

} // namespace Quorvane::TeachingMoments
