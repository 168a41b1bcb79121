/*
 * Runs a relog as a state machine that Update steps once per call. The path leads from an optional
 * check-in through the rest of the delay and the disconnects to the load panel, then to the login
 * panel, where the account manager reconnects. The static sExclusive admits one relog at a time,
 * and a second one goes straight to Done. A check-in that fails or stays unanswered holds the
 * relog up but does not stop it.
 */
#include "online/RelogOperation.h"

#include "app/LogManager.h"
#include "battle/flow/Player.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "online/AccountManager.h"
#include "online/MessageClient.h"
#include "online/Shortcuts.h"
#include "online/WebRequest.h"
#include "screens/meta/LoginPanel.h"
#include "ui/UIMan.h"

namespace {

// Seconds to wait for an answer to the check-in before going on without it.
constexpr float kCheckinPatience = 15.0f;

} // namespace

RelogOperation::RelogOperation(bool sendCheckin, float delay, bool forceBundleReload)
    : mDelay(delay), mSendCheckin(sendCheckin), mForceBundleReload(forceBundleReload)
{
    if (Player* player = Game::self->GetPlayer()) {
        TutorialManager::self->SetOldUserData(player->SharedUserData());
        player->GetUserData()->postLogin = true;
    }
}

void RelogOperation::SetState(kState state)
{
    mState = state;
    mStateTime = 0;
    if (state != kState::Done)
        return;
    // A relog turned away in Begin also ends here, and it must not release the slot that the
    // running one holds.
    if (sExclusive.Get() == this)
        sExclusive = nullptr;
    TutorialManager::self->SetHasRelogged(true);
    mIsDone = true;
}

void RelogOperation::Update(float deltaTime)
{
    mStateTime += deltaTime;
    // Runs down in every state, so time spent on the check-in counts towards the delay.
    mDelay -= deltaTime;
    switch (mState) {
    case kState::Initial: return Begin();
    case kState::SendCheckin: return SendCheckin();
    case kState::WaitCheckin:
        if (mStateTime > kCheckinPatience)
            SetState(kState::WaitDelay);
        return;
    case kState::WaitDelay:
        if (mDelay <= 0) {
            MessageClient::self->Disconnect(true);
            SetState(kState::ActivateLoadPanel);
        }
        return;
    case kState::ActivateLoadPanel: return ActivateLoadPanel();
    case kState::WaitForLoginPanel: return WaitForLoginPanel();
    case kState::Done: return;
    }
}

void RelogOperation::Begin()
{
    // The check-in has to be the last thing the player does, so the delay comes before it. Meanwhile other relogs
    // may run.
    if (mSendCheckin && mDelay > 0)
        return;
    if (sExclusive)
        return SetState(kState::Done);
    sExclusive = this;
    SetState(mSendCheckin ? kState::SendCheckin : kState::WaitDelay);
}

void RelogOperation::SendCheckin()
{
    if (NetMan::self->IsMultiplayer() || !Online::Account())
        return SetState(kState::WaitDelay);
    SetState(kState::WaitCheckin); // Before the save, whose answer may come at once.
    Online::Account()->Save(Guard(this, &RelogOperation::OnCheckin));
}

void RelogOperation::OnCheckin(const WebRequest* request)
{
    // An answer that comes after the wait was given up must not throw a later state back.
    if (mState != kState::WaitCheckin)
        return;
    // The counter rises only on a failure. The first three failures find 0, 1 and 2 and send
    // again; the fourth finds 3 and moves on.
    const bool moveOn = (request && request->IsOK()) || mRetries++ >= kMaxRetries;
    SetState(moveOn ? kState::ActivateLoadPanel : kState::SendCheckin);
}

// The early returns keep the state, so the next Update tries again until the match is over and the
// UI exists.
void RelogOperation::ActivateLoadPanel()
{
    if (NetMan::self->IsMultiplayer())
        return;
    if (MatchmakerClient::self)
        MatchmakerClient::self->Disconnect(true);
    if (MessageClient::self)
        MessageClient::self->Disconnect(true);
    if (!UIMan::self)
        return;

    if (UIMan::self->OverlayState() != UIMan::kState::None)
        UIMan::self->SetOverlayState(UIMan::kState::None);
    UIMan::self->SetState(UIMan::kState::Load);
    SetState(kState::WaitForLoginPanel);
    // The last moment at which the save can be found by its user id, in case the login reloads the content.
    Online::SaveStatus();
    // Has to follow SaveStatus, which writes nothing for a user id of 0.
    GameValues::self->m_UserID = 0;
}

void RelogOperation::WaitForLoginPanel()
{
    // Asks for the login screen on each update until its panel is the active one; only then does
    // the reconnect run.
    if (!dynamic_cast<LoginPanel*>(UIMan::self->GetActivePanel()))
        return UIMan::self->SetState(UIMan::kState::Login);
    LogManager::InfoFormat(
        LogTypes::PassiveProgression,
        "{0} Calling LoginPanel.self.Reconnect that will execute a LoginOperation that will runPassive set to TRUE",
        HERE);
    AccountManager::self->Reconnect(mForceBundleReload);
    SetState(kState::Done);
}
