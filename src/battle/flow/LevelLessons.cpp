// The lessons that come due as the rounds go by, and the request for a rating that follows them.

#include "battle/flow/Level.h"

#include "app/Game.h"
#include "app/GameVersion.h"
#include "battle/flow/BattleContext.h"
#include "content/Locale.h"
#include "engine/widgets/Button.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "platform/Preferences.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/meta/LoadPanel.h"
#include "screens/meta/LoadPanelMB.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

namespace {

struct BreadCrumb {
    const char* lesson;
    int round;
    int moment;
};

constexpr BreadCrumb kBreadCrumbs[] = {
    {"BreadCrumbRound25", 25, 10},
    {"BreadCrumbRound50", 50, 11},
    {"BreadCrumbRound100", 100, 12},
    {"BreadCrumbRound150", 150, 13},
};
constexpr int kRewardsLessonRound = 200;
constexpr int kLastPostRewardRound = 210;
constexpr int kForcePrestigeRound = 600;
constexpr const char* kSeenRatingKey = "SeenRatingPopup";

void StartLesson(const std::string& name, const std::vector<std::any>& args = {})
{
    TeachingMomentsManager::self->Create(name, args);
    TeachingMomentsManager::self->Execute(name);
}

/// The battle screen with nothing over it: no screen, no menu popup (a dialog such as the calendar, or a fanfare) shown
/// or waiting its turn, nor a card still waiting for its tap; toasts and errors do not count. A lesson's popup would
/// otherwise come up over what was just handed over, as the way ahead did over the calendar's first card: queued behind
/// the calendar, it came up as Collect closed it, over the card that Collect handed over.
bool IsBattleInView()
{
    const UIMan& ui = *UIMan::self;
    return dynamic_cast<GamePanel*>(ui.GetActivePanel()) && !ui.OverlayPanel() && !LoadPanel::self &&
           !LoadPanelMB::self && !ui.PopupTypeShowing(UIPopup::kPopupType::Menu) && !ui.HandOverAhead();
}

void MarkRatingSeen()
{
    platform::Preferences::SetInt(kSeenRatingKey, 1);
}

} // namespace

void Level::RunTeachingMoments()
{
    if (Game::self->NeedLoginPassive() || !IsBattleInView() || TutorialManager::self->IsActive())
        return;
    TeachingMomentsManager& moments = *TeachingMomentsManager::self;
    const int round = Round();
    const bool isFirstRun = TheAccount().PrestigeCount() == 0;

    if (isFirstRun && !TheAccount().mCompletedBCPT)
        StartLesson("BreadCrumbPostTutorial");
    for (const BreadCrumb& crumb : kBreadCrumbs) {
        if (isFirstRun && round >= crumb.round && moments.CanRunTeachingMoment(crumb.moment))
            StartLesson(crumb.lesson);
    }
    if (round >= kRewardsLessonRound && !mIsEnemyBoss && moments.CanRunRewardsLesson())
        StartLesson("Rewards", {false});
    if (isFirstRun && round >= kRewardsLessonRound && round <= kLastPostRewardRound)
        StartLesson("BreadCrumbPostRewardLesson");
    if (round >= kForcePrestigeRound && moments.CanRunForcePrestigeLesson())
        StartLesson("ForcePrestige");

    if (!moments.CanRunRewardsLesson() && !moments.RatingsPopup() && platform::Preferences::GetInt(kSeenRatingKey) == 0)
        moments.SetRatingsPopup(ShowRatingsPopup());
}

std::shared_ptr<UIPopup> Level::ShowRatingsPopup()
{
    using enum LocaleIds::kStrings;
    const auto popup = UIPopup::Load("Ratings", UIPopup::kPopupType::Menu);
    popup->SetExitBut("Blocker/BG/ExitBut");
    popup->SetText(Locale::self->GetString(Ratings_Title), "Blocker/BG/Title");
    popup->SetText(Locale::self->GetString(Ratings_Header), "Blocker/BG/Header");
    popup->SetText(Locale::self->GetString(Ratings_Message), "Blocker/BG/Message");
    popup->SetText(Locale::self->GetString(Ratings_Message), "Blocker/BG/btnRate/Text");

    Event<>& onRate = popup->Find("Blocker/BG/btnRate")->Get<Button>()->onClick;
    onRate.Clear();
    onRate.Add([] {
        Screens::OpenPage(GameVersion::StoreURL());
        MarkRatingSeen();
    });
    popup->Destructed.Add(&Level::RatingsPopup_Destructed);
    return popup->shared_from_this();
}

void Level::RatingsPopup_Destructed(UIPopup& popup)
{
    popup.Destructed.Remove(&Level::RatingsPopup_Destructed);
    MarkRatingSeen();
}
