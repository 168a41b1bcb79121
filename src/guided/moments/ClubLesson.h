/*
 * Declares the states of a lesson: a root, two plain containers, dialogs that run a script, and
 * steps that wait for a click or an event of the match. The dialogs rest on ClubDialogStep, which
 * takes the choice of the continue button's handler over from DialogStep. A dialog supplies its
 * texts through MakeScript and overrides OnScriptDone where the step has to outlast its dialog.
 * The flags and popups held as members carry what has happened from one callback to the next.
 */
#pragma once

#include "guided/moments/DialogStep.h"

class UIPopup;

namespace Quorvane::TeachingMoments {

// The club lesson: a player without a club is walked through the club screen on made-up data, from joining a club to
// its match, its VIP information and its ladder. It has no moment on the server, and runs when a caller asks for it.

class ClubTM : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void ChildStateCompleted(IState& state) override;
};

class ClubJoin : public ContainerState {
public:
    using ContainerState::ContainerState;
};

class Auctions : public ContainerState {
public:
    using ContainerState::ContainerState;
};

/// A step of the lesson that only passes.
class PassingStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    // The auction and real-club steps below inherit this unchanged, so an edit here reaches them
    // all.
    void Enter() override;
};

/// A dialog of the lesson, whose continue button after the last text lowers it.
class ClubDialogStep : public DialogStep {
public:
    using DialogStep::DialogStep;

protected:
    // The handler returned here goes to EnableContinueButton once the text at that index has been
    // typed out. It replaces the base's closure, which would call ContinueAfter with the index.
    OKButtonHandler ContinueHandler(std::size_t line) override;
    /// The continue buttons of the first and the second text.
    void HandleDialog1() { ContinueAfter(0); }
    // With two texts, ContinueAfter(1) finds no index 2 and lowers the dialog; with three it shows
    // the last one.
    void HandleDialog2() { ContinueAfter(1); }
};

class ClubIntroductionDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;

protected:
    Script MakeScript() const override;
    // Overrides the choice of ClubDialogStep for this dialog alone.
    OKButtonHandler ContinueHandler(std::size_t line) override;
    void HandleDialog_OnClicked() { ContinueAfter(0); }
};

class NavigateToSocialPanelStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnButtonClicked(int button);
};

class JoinFacadeClubStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnJoined();
};

// Differs from its base only in the texts: the entry raises the dialog, and the default
// OnScriptDone completes the step once it is down.
class JoinFacadeClubPostDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;

protected:
    Script MakeScript() const override;
};

class GiveTicketStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
};

class SpendTicketStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnLobbyCreated();
};

class StartMultiplayerMatchPreDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;
    void OnUIBlockerDeactivated() override;

protected:
    Script MakeScript() const override;
};

class StartMultiplayerMatchStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnMatchStarted();
    void OnBattleBegun();
};

class MultiplayerTimerDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;
    void OnUIBlockerDeactivated() override;

protected:
    Script MakeScript() const override;
    // The default version is where DialogStep calls Complete(), so an override has to see to the
    // completion itself.
    void OnScriptDone() override;

private:
    bool mLowering = false;
};

class MultiplayerRewardsDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;
    void Enter() override;
    void OnUIBlockerActivated() override;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;
    // With false, DialogStep::Enter leaves mAwaitsRewards unset and Update never raises the
    // dialog. It stays down until the step calls StartDialog(), which does not wait for a
    // hand-over on the screen.
    bool StartsAtEntry() const override { return false; }

private:
    void OnMatchEnded();

    // Shared ownership: the popup object lives at least as long as this pointer holds it.
    std::shared_ptr<UIPopup> mRewardsSelectionPopup;
    bool mRaising = false;
};

class EndMultiplayerMatchStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;
    // StartsAtEntry keeps its default here, so DialogStep::Enter arms the dialog, and the first
    // Update without a hand-over ahead raises it.
    void Enter() override;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;

private:
    void OnFanfareClosed(UIPopup& popup);
    void CompleteOnceBothAreDown();

    std::shared_ptr<UIPopup> mRewardsReviewPopup;
    bool mFanfareClosed = false;
    bool mDialogDown = false;
};

class NavigateToGVIPBar : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
};

class GVIPDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;

protected:
    Script MakeScript() const override;
};

class NavigateToRankTabStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnLadderOpened();
};

class LadderDialogStep : public ClubDialogStep {
public:
    using ClubDialogStep::ClubDialogStep;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;

private:
    void OnClubScreenClosed();
};

// The auctions' part, whose steps pass at once.

class NavigateToAuctionTabStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class PlacingAuctionPreDialogStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class PlacingAuctionStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class AuctionBiddingPreDialogStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class AuctionBidStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class JoinRealClubPreDialogStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class JoinRealClubStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

class JoinRealClubPostDialogStep : public PassingStep {
public:
    using PassingStep::PassingStep;
};

} // namespace Quorvane::TeachingMoments
