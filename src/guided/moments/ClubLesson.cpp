/*
 * Plays the club lesson as a tree of states: a root, a branch for joining a club and its match,
 * and a branch for auctions. A step waits for a dialog, a button, a club screen event or the start
 * or end of the match, and then calls Complete, which reports to its parent. Several steps change
 * shared state that a later one restores: the lent ticket, the team's invincibility, the made-up
 * ladder and the switch that hides the real clubs. Steps therefore cannot be removed or reordered
 * without looking for their counterpart.
 */
#include "guided/moments/ClubLesson.h"

#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "content/Locale.h"
#include "engine/widgets/Canvas.h"
#include "guided/moments/LessonSupport.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/BossRewards.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

namespace Quorvane::TeachingMoments {
namespace {

using UI = GamePanelMB::GamePanelUI;
using Buttons = GamePanel::Buttons;
using enum LocaleIds::kStrings;
using StatePtr = std::shared_ptr<States::IState>;

/// The boss of the club's match, fought with computer-controlled club mates.
constexpr int kFacadeBoss = 19;
constexpr int kFacadeRewardTier = 1;
// Shown on the enemy timer bar when the match begins; the end of the match sets the bar to 0 and
// switches it off.
constexpr float kFullTimer = 200;
/// Where the lesson's popups stand while its dialog speaks of them: under the dialog, above the blockers.
constexpr int kUnderTheDialog = 199;
// Goes with the UIPopup layer, whereas kUnderTheDialog goes with the UI layer. A popup starts at
// 199 on UI and moves to 2 on UIPopup when the dialog is done with it.
constexpr int kPopupOrder = 2;

// Calls the work before returning, or drops it when there is no club screen. Steps that must go on
// regardless call Complete outside the work.
void OnClubScreen(const std::function<void(SocialPanel&)>& work)
{
    if (SocialPanel::self)
        work(*SocialPanel::self);
}

/// A popup is drawn in its screen's order unless it has a canvas of its own, which it is given here.
void MoveCanvas(const std::shared_ptr<UIPopup>& popup, engine::SortingLayer layer, int order)
{
    // The popup may have failed to load, or the player may have closed it while the step still
    // holds its pointer.
    if (!popup || popup->IsDestructed() || !popup->PopupObj())
        return;
    const Ref<Node>& root = popup->PopupObj();
    // A later call finds the canvas added by the first one and only changes its layer and order.
    const auto canvas = root->GetOrAdd<engine::Canvas>();
    root->GetOrAdd<engine::Raycaster>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingLayer(layer);
    canvas->SetSortingOrder(order);
}

/// Shows a popup of the lesson, which any of its buttons closes.
std::shared_ptr<UIPopup> ShowLessonPopup(std::string_view name)
{
    // Callers get null when the popup cannot be loaded and must be able to go on without it.
    const Ref<UIPopup> popup = UIPopup::Load(name, UIPopup::kPopupType::Menu);
    if (!popup)
        return nullptr;
    // The handler is empty because the buttons have nothing to do but close the popup; a step that
    // cares about the closing listens to Destructed.
    popup->SetButtonFunc([](const std::string&) {}, true);
    // The caller shares ownership, so the object outlives its closing for as long as the step
    // keeps the pointer.
    auto held = std::static_pointer_cast<UIPopup>(popup->shared_from_this());
    MoveCanvas(held, engine::SortingLayer::UI, kUnderTheDialog);
    return held;
}

/// The victory's title is drawn in English; other languages have it written.
void WriteTheVictory(UIPopup& popup)
{
    if (!Locale::self->IsEnglish())
        Screens::ShowWrittenTitle(popup.PopupObj(), Multiplayer_Victory);
}

/// A control of the club screen that a step leaves to the player: how it is armed and disarmed, and the event of its
/// use.
struct ClubControl {
    // Pointers to members let one helper serve the ticket, info, ladder and close buttons,
    // whichever panel object is current.
    void (SocialPanel::*arm)();
    void (SocialPanel::*disarm)();
    Event<> SocialPanel::*used;
};

/// Arms the control until the club screen raises its event; then disarms it and calls `then`.
void ArmUntilUsed(TeachingMomentState& step, ClubControl control, std::function<void()> then)
{
    // The outer lambda may capture `then` by reference because OnClubScreen runs it immediately.
    // The inner one is kept by the event, so it owns its copies of the control and of `then`; the
    // step itself must outlive the subscription.
    OnClubScreen([&step, control, &then](SocialPanel& club) {
        (club.*control.arm)();
        (club.*control.used).Add(&step, [&step, control, then = std::move(then)] {
            // The control is disarmed and the subscription dropped before `then` runs. `then`
            // usually completes the step, and disarming afterwards could switch off a button that
            // a following step had just armed.
            OnClubScreen([&step, control](SocialPanel& used) {
                (used.*control.disarm)();
                (used.*control.used).RemoveAll(&step);
            });
            then();
        });
    });
}

/// Each dialog has texts about its own step: placeholder texts, such as a hero's ability descriptions, would tell the
/// player of something else in the middle of the club lesson.
DialogStep::Script Texts(std::initializer_list<LocaleIds::kStrings> ids)
{
    DialogStep::Script script;
    for (const LocaleIds::kStrings id : ids)
        script.lines.push_back({id});
    return script;
}

class ClubTMBuilder final : public ILessonBuilder {
public:
    std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& /*args*/) override
    {
        const auto root = std::make_shared<ClubTM>(nullptr, nullptr, true);
        // Auctions has to stay the last child, since ClubTM takes its completion as the end of the
        // whole lesson.
        Chain(*root, {MakeState<CreateTutorialPanel>(*root, nullptr), BuildJoiningClub(*root), BuildAuctions(*root)});
        return LessonMachine(root);
    }

    // The order carries dependencies. The ticket is given before it is spent, the match starts
    // before the steps about its timer and rewards, and EndMultiplayerMatchStep opens the club
    // screen on which the four steps after it work.
    static StatePtr BuildJoiningClub(States::IState& parent)
    {
        const auto join = MakeState<ClubJoin>(parent, nullptr, true);
        Chain(*join,
              {MakeState<ClubIntroductionDialogStep>(*join, nullptr, true),
               MakeState<NavigateToSocialPanelStep>(*join, nullptr, true),
               MakeState<JoinFacadeClubStep>(*join, nullptr, true),
               MakeState<JoinFacadeClubPostDialogStep>(*join, nullptr, true),
               MakeState<GiveTicketStep>(*join, nullptr, true), MakeState<SpendTicketStep>(*join, nullptr, true),
               MakeState<StartMultiplayerMatchPreDialogStep>(*join, nullptr, true),
               MakeState<StartMultiplayerMatchStep>(*join, nullptr, true),
               MakeState<MultiplayerTimerDialogStep>(*join, nullptr, true),
               MakeState<MultiplayerRewardsDialogStep>(*join, nullptr, true),
               MakeState<EndMultiplayerMatchStep>(*join, nullptr, true),
               MakeState<NavigateToGVIPBar>(*join, nullptr, true), MakeState<GVIPDialogStep>(*join, nullptr, true),
               MakeState<NavigateToRankTabStep>(*join, nullptr, true),
               MakeState<LadderDialogStep>(*join, nullptr, true)});
        return join;
    }

    // Each step gets the branch as its parent, because Complete reports there and not to the root.
    static StatePtr BuildAuctions(States::IState& parent)
    {
        const auto auctions = MakeState<Auctions>(parent, nullptr, true);
        Chain(*auctions, {MakeState<NavigateToAuctionTabStep>(*auctions, nullptr, true),
                          MakeState<PlacingAuctionPreDialogStep>(*auctions, nullptr, true),
                          MakeState<PlacingAuctionStep>(*auctions, nullptr, true),
                          MakeState<AuctionBiddingPreDialogStep>(*auctions, nullptr, true),
                          MakeState<AuctionBidStep>(*auctions, nullptr, true),
                          MakeState<JoinRealClubPreDialogStep>(*auctions, nullptr, true),
                          MakeState<JoinRealClubStep>(*auctions, nullptr, true),
                          MakeState<JoinRealClubPostDialogStep>(*auctions, nullptr, true)});
        return auctions;
    }
};

// The key is the name that ClubTM passes to SetComplete; it differs from the class's own name, so
// the two strings must be kept equal by hand.
const Registry<ILessonBuilder>::Entry<ClubTMBuilder> kClub("Club");

} // namespace

void ClubTM::Enter()
{
    TeachingMomentState::Enter();
    // Set before the children run, so that every step already finds the real clubs hidden. It
    // stays so until the auctions branch completes.
    Moments().SetShowRealGuilds(false);
    ExecuteChildren();
}

void ClubTM::ChildStateCompleted(IState& state)
{
    // The base class hears of every child; only the completion of the auctions branch goes on to
    // the clean-up below.
    TeachingMomentState::ChildStateCompleted(state);
    if (!dynamic_cast<Auctions*>(&state))
        return;
    if (TutorialPanel::self)
        TutorialPanel::self->DeactivateUIBlocker();
    // The club screen shows the player's own clubs again.
    Moments().SetShowRealGuilds(true);
    Moments().SetComplete("Club");
    HandBackTheBattle();
    // Undoes the DisableInteractables of NavigateToSocialPanelStep.
    OnBattleScreen([](GamePanelMB& hook) { hook.EnableInteractables(); });
}

// Needs nothing from the player: entering the step is all it takes to complete it.
void PassingStep::Enter()
{
    TeachingMomentState::Enter();
    Complete();
}

DialogStep::OKButtonHandler ClubDialogStep::ContinueHandler(std::size_t line)
{
    switch (line) {
    case 0: return [this] { HandleDialog1(); };
    case 1: return [this] { HandleDialog2(); };
    default: return DialogStep::ContinueHandler(line);
    }
}

DialogStep::Script ClubIntroductionDialogStep::MakeScript() const
{
    return Texts({Club_TM_Introduction});
}

// The script has a single line, so the index makes no difference.
DialogStep::OKButtonHandler ClubIntroductionDialogStep::ContinueHandler(std::size_t /*line*/)
{
    return [this] { HandleDialog_OnClicked(); };
}

void NavigateToSocialPanelStep::Enter()
{
    TeachingMomentState::Enter();
    if (GamePanel::self)
        GamePanel::self->ButtonClicked.Add(this, [this](Buttons button) { OnButtonClicked(ToUnderlying(button)); });
    OnBattleScreen([](GamePanelMB& hook) {
        // Everything is disabled first and the club button enabled after it; in the opposite order
        // the one button the player needs would be disabled too.
        hook.DisableInteractables();
        hook.EnableHandPointer(UI::kClubButtonHandPointer);
        hook.EnableInteractable(UI::kClubButton);
        hook.HighlightTransform(UI::kClubButton, kHighOrder);
    });
}

void NavigateToSocialPanelStep::OnButtonClicked(int button)
{
    // Other buttons leave the step waiting, with its highlight and its subscription in place.
    if (button != ToUnderlying(Buttons::kClub))
        return;
    OnBattleScreen([](GamePanelMB& hook) {
        hook.DisableHandPointer(UI::kClubButtonHandPointer);
        hook.DisableInteractable(UI::kClubButton);
        hook.UnHighlightTransform(UI::kClubButton);
    });
    GamePanel::self->ButtonClicked.RemoveAll(this);
    Complete();
}

void JoinFacadeClubStep::Enter()
{
    TeachingMomentState::Enter();
    // The step touches no control itself; it waits until the lesson manager reports that the
    // made-up club was joined.
    Moments().JoinedFacadeGuild.Add(this, &JoinFacadeClubStep::OnJoined);
}

void JoinFacadeClubStep::OnJoined()
{
    Moments().JoinedFacadeGuild.RemoveAll(this);
    Complete();
}

DialogStep::Script JoinFacadeClubPostDialogStep::MakeScript() const
{
    return Texts({Club_TM_Joined_1, Club_TM_Joined_2});
}

void GiveTicketStep::Enter()
{
    TeachingMomentState::Enter();
    // Lent for the club's first match; the server never hears of it.
    TheAccount().SetTickets(TheAccount().Tickets() + 1);
    // Called after the count has changed, so that the club screen works with the new number.
    OnClubScreen([](SocialPanel& club) { club.ChatUpdate(); });
    Complete();
}

void SpendTicketStep::Enter()
{
    TeachingMomentState::Enter();
    ArmUntilUsed(
        *this,
        {&SocialPanel::ActivateTicketButton, &SocialPanel::DeactivateTicketButton, &SocialPanel::PurchasedFacadeTicket},
        [this] { OnLobbyCreated(); });
}

// Takes back the ticket lent by GiveTicketStep: a player with 3 tickets has 4 while the button
// waits and 3 again afterwards.
void SpendTicketStep::OnLobbyCreated()
{
    TheAccount().SetTickets(TheAccount().Tickets() - 1);
    OnClubScreen([](SocialPanel& club) { club.ChatUpdate(); });
    Complete();
}

DialogStep::Script StartMultiplayerMatchPreDialogStep::MakeScript() const
{
    return Texts({Club_TM_Lobby_1, Club_TM_Lobby_2});
}

void StartMultiplayerMatchPreDialogStep::OnUIBlockerDeactivated()
{
    ClubDialogStep::OnUIBlockerDeactivated();
    HideSystemDialog();
}

// Uses the same ticket button as SpendTicketStep but waits for a different event, StartFacadeMatch
// instead of PurchasedFacadeTicket.
void StartMultiplayerMatchStep::Enter()
{
    TeachingMomentState::Enter();
    ArmUntilUsed(
        *this,
        {&SocialPanel::ActivateTicketButton, &SocialPanel::DeactivateTicketButton, &SocialPanel::StartFacadeMatch},
        [this] { OnMatchStarted(); });
}

void StartMultiplayerMatchStep::OnMatchStarted()
{
    if (!Level::self)
        return;
    // Subscribed before StartAIGame, so that a start raised during that call is not missed.
    Level::self->StartMP.Add(this, &StartMultiplayerMatchStep::OnBattleBegun);
    // Stays in force through the timer and rewards steps, until EndMultiplayerMatchStep is
    // entered.
    TutorialManager::self->SetTeamInvincible(true);
    Level::self->StartAIGame(kFacadeBoss, false);
}

void StartMultiplayerMatchStep::OnBattleBegun()
{
    if (GamePanel::self)
        GamePanel::self->SetEnemyTimerBar(kFullTimer, true);
    Level::self->StartMP.RemoveAll(this);
    Complete();
}

DialogStep::Script MultiplayerTimerDialogStep::MakeScript() const
{
    return Texts({Club_TM_Timer});
}

// The step does not complete here but when the blocker has gone. The flag tells that lowering from
// any other one the step may hear of, and is set before the call in case the event comes at once.
void MultiplayerTimerDialogStep::OnScriptDone()
{
    mLowering = true;
    DeactivateUIBlocker();
}

void MultiplayerTimerDialogStep::OnUIBlockerDeactivated()
{
    ClubDialogStep::OnUIBlockerDeactivated();
    if (std::exchange(mLowering, false))
        Complete();
}

void MultiplayerRewardsDialogStep::Enter()
{
    ClubDialogStep::Enter();
    if (Level::self)
        Level::self->EndMP.Add(this, &MultiplayerRewardsDialogStep::OnMatchEnded);
}

// The match's end starts a sequence: the timer goes off, the rewards popup comes up, the blocker
// is raised, and the dialog starts when the blocker reports that it is active. A popup that did
// not load does not stop the dialog.
void MultiplayerRewardsDialogStep::OnMatchEnded()
{
    Level::self->EndMP.RemoveAll(this);
    if (GamePanel::self)
        GamePanel::self->SetEnemyTimerBar(0, false);
    mRewardsSelectionPopup = ShowLessonPopup("Lobby/RewardSelection");
    if (mRewardsSelectionPopup) {
        UIPopup& popup = *mRewardsSelectionPopup;
        // What the boss's crate holds, as after a real match; the made-up match has one tier only.
        ShowBossRewards(popup, kFacadeBoss, kFacadeRewardTier);
        popup.SetText(Locale::self->GetString(Confirm), "BG/SelectBut/Text");
        for (const char* arrow : {"BG/LeftBut", "BG/RightBut"})
            ScreenHooks::Show(popup.Find(arrow), false);
        WriteTheVictory(popup);
        popup.Destructed.Add(this, [this](UIPopup& closed) { closed.Destructed.RemoveAll(this); });
    }
    // Set before the blocker is raised, so that OnUIBlockerActivated recognises the event even if
    // it comes during the call.
    mRaising = true;
    ActivateUIBlocker();
}

void MultiplayerRewardsDialogStep::OnUIBlockerActivated()
{
    ClubDialogStep::OnUIBlockerActivated();
    if (std::exchange(mRaising, false))
        StartDialog();
}

DialogStep::Script MultiplayerRewardsDialogStep::MakeScript() const
{
    return Texts({Club_TM_Rewards});
}

void MultiplayerRewardsDialogStep::OnScriptDone()
{
    // The step completes without waiting for the popup to be closed, so the popup is first moved
    // to its lasting place. If the player has already closed it, MoveCanvas does nothing.
    MoveCanvas(mRewardsSelectionPopup, engine::SortingLayer::UIPopup, kPopupOrder);
    Complete();
}

void EndMultiplayerMatchStep::Enter()
{
    // Ends the invincibility given in StartMultiplayerMatchStep, whether or not the fanfare can be
    // shown.
    TutorialManager::self->SetTeamInvincible(false);
    ClubDialogStep::Enter();
    mRewardsReviewPopup = ShowLessonPopup("TeamBattleFanfare");
    if (mRewardsReviewPopup) {
        // The made-up match earns nothing: no points and no list of rewards.
        UIPopup& fanfare = *mRewardsReviewPopup;
        WriteTheVictory(fanfare);
        for (const char* number : {"Points/Numbers/Points", "Points/TotalBG/Text"})
            fanfare.SetText("0", number);
        for (const char* empty : {"Points/Numbers/HostBonus", "Points/Labels/HostBonus", "Scroll"})
            fanfare.SetActive(false, empty);
        fanfare.Destructed.Add(this, &EndMultiplayerMatchStep::OnFanfareClosed);
    } else
        mFanfareClosed = true;
}

DialogStep::Script EndMultiplayerMatchStep::MakeScript() const
{
    return Texts({Club_TM_End});
}

void EndMultiplayerMatchStep::OnScriptDone()
{
    // The dialog no longer speaks of the fanfare, which must stay above the club screen for the player to close it.
    MoveCanvas(mRewardsReviewPopup, engine::SortingLayer::UIPopup, kPopupOrder);
    SocialPanel::Opened.Add(this, [this] { SocialPanel::Opened.RemoveAll(this); });
    // Opened before the completion check, because NavigateToGVIPBar arms its button on the club
    // screen as soon as it is entered.
    UIMan::self->SetOverlayState(UIMan::kState::Social);
    mDialogDown = true;
    CompleteOnceBothAreDown();
}

void EndMultiplayerMatchStep::OnFanfareClosed(UIPopup& popup)
{
    popup.Destructed.RemoveAll(this);
    MoveCanvas(mRewardsReviewPopup, engine::SortingLayer::UIPopup, kPopupOrder);
    mFanfareClosed = true;
    CompleteOnceBothAreDown();
}

// Called from both sides, as the two can end in either order. If the fanfare is closed first,
// mDialogDown is still false and nothing happens; OnScriptDone then sets it and completes. With no
// fanfare, Enter has already set mFanfareClosed and the dialog alone decides.
void EndMultiplayerMatchStep::CompleteOnceBothAreDown()
{
    // The next step works on the club screen, which only the dialog's going down opens.
    if (mFanfareClosed && mDialogDown)
        Complete();
}

void NavigateToGVIPBar::Enter()
{
    TeachingMomentState::Enter();
    ArmUntilUsed(
        *this, {&SocialPanel::ActivateInfoButton, &SocialPanel::DeactivateInfoButton, &SocialPanel::InfoButton_Clicked},
        [this] { Complete(); });
}

DialogStep::Script GVIPDialogStep::MakeScript() const
{
    return Texts({Club_TM_VIP});
}

void NavigateToRankTabStep::Enter()
{
    TeachingMomentState::Enter();
    ArmUntilUsed(*this,
                 {&SocialPanel::ActivateLadderButton, &SocialPanel::DeactivateLadderButton,
                  &SocialPanel::TournamentButton_Clicked},
                 [this] { OnLadderOpened(); });
}

// The made-up ladder is put up before completing, so that it is there when LadderDialogStep speaks
// of it; that step also takes it down.
void NavigateToRankTabStep::OnLadderOpened()
{
    OnClubScreen([](SocialPanel& club) { club.ActivateFacadeLadder(); });
    Complete();
}

DialogStep::Script LadderDialogStep::MakeScript() const
{
    return Texts({Club_TM_Ladder});
}

// The end of the script does not complete the step: the player still has to close the club screen.
void LadderDialogStep::OnScriptDone()
{
    // ArmUntilUsed would arm nothing without a club screen and its callback would never run, so
    // the step completes at once.
    if (!SocialPanel::self)
        return Complete();
    ArmUntilUsed(
        *this,
        {&SocialPanel::ActivateCloseButton, &SocialPanel::DeactivateCloseButton, &SocialPanel::CloseButton_Clicked},
        [this] { OnClubScreenClosed(); });
}

void LadderDialogStep::OnClubScreenClosed()
{
    // Done before Complete, which ends the joining branch and lets the auctions begin.
    OnClubScreen([](SocialPanel& club) { club.DeactivateFacadeLadder(); });
    Complete();
}

} // namespace Quorvane::TeachingMoments
