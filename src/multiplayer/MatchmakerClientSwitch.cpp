// Moving the battle from the player's own host to the game server of a match. Main thread only.

#include "multiplayer/MatchmakerClient.h"

#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "content/Locale.h"
#include "multiplayer/NetMan.h"
#include "online/Shortcuts.h"
#include "screens/battle/GamePanel.h"
#include "screens/clubs/SocialPanel.h"
#include "ui/UIMan.h"

using LocaleIds::kStrings;
using Online::Account;

namespace {

// An attempt is given up once Game::AppTime() has passed its start by more than this.
constexpr float kAttemptSeconds = 2.0f;
// Saved match data younger than this is resumed: at 4.9 minutes it still is, at 5.0 it is cleared.
constexpr double kResumableMinutes = 5.0;

double MinutesSinceMatchBegan()
{
    return (Time::UtcNow() - Account()->mMatchTime).TotalMinutes();
}

// Disconnect also resets the role flags and the match key, so a following Connect has to set both
// again.
void StopLocalSession()
{
    NetMan::self->Disconnect();
    NetMan::self->StopHost();
}

} // namespace

void MatchmakerClient::TriggerSavedMatch()
{
    const auto lock = Lock();
    if (CheckForSavedMatch())
        mTriggerConnect = true;
}

// A port of 0 stands for no saved match. The check has a side effect: data that is too old is
// cleared from the account.
bool MatchmakerClient::CheckForSavedMatch()
{
    if (Account()->mPort == 0)
        return false;
    const double minutes = MinutesSinceMatchBegan();
    Log::Info(Format("Saved match data is {0} minutes old", minutes));
    if (minutes < kResumableMinutes)
        return true;
    Account()->ClearMatchData();
    return false;
}

// NetPlayer calls this when the client's own player object starts, so the deadline keeps running
// until the server has given the client its player, not merely until the transport connects.
void MatchmakerClient::ConnectedToGameServer()
{
    const auto lock = Lock();
    Log::Info(HERE + "\nConnected to game server\n");
    mConnectTimeout = 0;
}

void MatchmakerClient::UpdateSwitch()
{
    // The flag is cleared as it is read, so one request leaves the battle once.
    if (std::exchange(mTriggerConnect, false))
        LeaveLocalBattle();
    // Connecting waits until neither a client nor a server is up any more, however many updates
    // that takes.
    if (mWaitMP && !NetMan::self->IsClientConnected() && !NetMan::self->IsServerActive()) {
        mWaitMP = false;
        _StartConnect();
    }
    // A deadline of 0 means that none is running. An attempt begun at app time 100 has the
    // deadline 102 and fails on the first update after that.
    if (mConnectTimeout > 0) {
        Log::Info(Format("Game server connection timer: {0} > {1}", Game::AppTime(), mConnectTimeout));
        if (Game::AppTime() > mConnectTimeout)
            OnConnectTimeout();
    }
}

void MatchmakerClient::LeaveLocalBattle()
{
    Account()->Save(); // With the match data, so that a restarted game can resume the match.
    StopLocalSession();
    mWaitMP = true;
    UIMan::self->ClearMenuPopups();
    SetLobbyState(kLobbyState::Idle);
    mLastInLobby = Game::AppTime();
    NotifyClub(SocialPanel::kMatchMakerLobbyGone);
}

void MatchmakerClient::_StartConnect()
{
    const UserData& match = *Account();
    Log::Info(Format("Connecting to IPv4 '{0}'/IPv6 '{1}', port {2} for match game", match.mHost4, match.mHost6,
                     match.mPort));
    StopLocalSession();
    UIMan::self->SetOverlayState(UIMan::kState::None);
    Level::self->PrepareForMultiplayer();
    // First, so that a connect that cannot even start still ends in the way back to single play.
    mConnectTimeout = Game::AppTime() + kAttemptSeconds;
    NetMan::self->Connect(match.mHost4, match.mHost6, match.mPort, match.mKey);
}

// While the match is no older than kMatchTimeout minutes, this sets mTriggerConnect again, and the
// next UpdateSwitch repeats the whole sequence of leaving and connecting.
void MatchmakerClient::OnConnectTimeout()
{
    mConnectTimeout = 0;
    if (MinutesSinceMatchBegan() > kMatchTimeout) {
        Online::ShowError(kStrings::Matchmaker_ConnectionTimeout);
        return Level::self->ReturnToSinglePlayer();
    }
    if (GamePanel::self)
        GamePanel::self->ShowConnecting(Locale::self->GetString(kStrings::Multiplayer_Reconnecting));
    NetMan::self->StopClient();
    mTriggerConnect = true;
}
