// The level's side of a match: leaving single play, the countdown, the match's states, and the way back.

#include "battle/flow/Level.h"

#include "app/LogManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/Enemy.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/UnitMan.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "platform/services/Device.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "ui/UIMan.h"

namespace {

// Level 4 of a match is fought at round 40; Level::MPDifficulty divides by the same ten.
constexpr int kRoundsPerMatchLevel = 10;
constexpr float kEndMatchTime = 1;

// Either object may be absent while a match is being taken down, so each is tested by itself.
void HideBossTimer()
{
    if (NetState::self)
        NetState::self->SetBossTimerBar(-1);
    if (GamePanel::self)
        GamePanel::self->SetEnemyTimerBar(0, false);
}

} // namespace

void Level::SaveSinglePlayerProgress()
{
    GoldUnit::FinishAll();
    UnitMan::self->Reset();
    // Has to be read before the match calls SetRound, which overwrites the same three indices.
    mRoundSP = Round();
    // Read before the next line forces the flag to true; both ways back from a match restore it
    // from here.
    mReadyForBossSP = ThePlayer().IsReady();
    ThePlayer().SetIsReady(true);
    ThePlayer().PrepareForMultiplayer();
}

// SetRound turns the saved number into indices, and ZoneInit reloads stage and scene from them.
// Entering Init comes last, so that the state machine starts on the restored round.
void Level::RestoreSinglePlayerRound()
{
    SetRound(mRoundSP);
    ZoneInit(mZoneIndex, mStageIndex, mRoundIndex);
    ThePlayer().Refresh(true, true, true);
    EnterState(kState::Init);
}

void Level::PrepareForMultiplayer()
{
    _DestroyEnemy();
    // Counts every call, so a repeated attempt to connect adds to it as well.
    ++SessionMetrics().mMultiplayerGamesPlayed;
    SessionMetrics().MetricsMultiplayerMatchEvent(false);
    // Every attempt to connect comes through here, and only the first still finds single play's ready flag.
    if (!std::exchange(mMultiplayerActive, true))
        SaveSinglePlayerProgress();
    // Vibrates once per match: further attempts find the flag lowered until ReturnToSinglePlayer
    // raises it.
    if (std::exchange(mAllowVibration, false))
        platform::Device::Get().Vibrate();
    GameCamera::self->FadeOut();
}

void Level::StartAIGame(int bossId, bool bossTimer)
{
    LogManager::Info(LogTypes::AiMultiplayer, "Level:StartAIGame\n");
    UIMan::self->SetOverlayState(UIMan::kState::None, -1, -1);
    _DestroyEnemy();
    // Without a game server, CalcMultiplayerRound multiplies this by ten, so the first boss stands
    // at round 10.
    mProgressionLevel = 1;
    mIsAI = true;
    mDefaultBossId = bossId;
    // Must come before the match is hosted and its round set, while Round still gives the
    // single-player one.
    SaveSinglePlayerProgress();
    ThePlayer().Refresh(true, true, true);

    NetMan::self->HostAIGame();
    PlayerMan::self->AddAIPlayers();
    // Follows AddAIPlayers so that the new players are refreshed too.
    PlayerMan::self->CallPlayers([](Player& player) { player.Refresh(true, true, true); });

    EnterState(kState::StartMP);
    // An earlier match leaves the step at Final, which would skip the opponent's setup, the teams
    // and the countdown.
    mStartMPStep = kStartMPStep::InitRound;
    NetState::self->PrepareForLocalAIMatch();
    // Here the time mainly marks that this match has a timer; BeginMatchBattle sets it anew, so
    // the countdown does not use up fighting time.
    mBossTimer = bossTimer ? static_cast<float>(Time::UnscaledNow()) : -1;
    NetState::self->SetBossTimerBar(bossTimer ? 1 : -1);
    StartAIEvent.Raise();
}

// Takes at most one step per call. The waits are measured from the start of the state, not from
// the previous step, which is why the thresholds rise from 1 to 5 seconds.
void Level::UpdateStartMP()
{
    const bool bypass = TutorialManager::self->BypassMultiplayerCountdown();
    const auto countDown = [&](float after, int count, kStartMPStep next) {
        // A bypassed countdown neither waits nor sends its numbers, but still passes through each
        // step, one per call.
        if (!bypass && mStateTime <= after)
            return;
        if (!bypass)
            NetState::self->CallRpcCountdown(count);
        mStartMPStep = next;
    };

    switch (mStartMPStep) {
    case kStartMPStep::InitRound:
        _InitRound();
        NetState::self->CallRpcGotoRound(Round(), false, false);
        mStartMPStep = kStartMPStep::PauseFSM;
        return;
    case kStartMPStep::PauseFSM:
        // The unit can appear a frame later than its object, so this step repeats until there is
        // something to pause.
        if (mEnemyUnit) {
            mEnemyUnit->PauseFSM(true);
            mStartMPStep = kStartMPStep::SpawnTeam1;
        }
        return;
    // Whichever of the three steps is current, one spawn message goes out and Countdown3 follows.
    case kStartMPStep::SpawnTeam1:
    case kStartMPStep::SpawnTeam2:
    case kStartMPStep::SpawnTeam3:
        if (bypass || mStateTime > 1) {
            NetState::self->CallRpcSpawnTeam();
            mStartMPStep = kStartMPStep::Countdown3;
        }
        return;
    // Sends 3 after one second, 2 after two, 1 after three and 0 after four; the fight begins
    // after five.
    case kStartMPStep::Countdown3: return countDown(1, 3, kStartMPStep::Countdown2);
    case kStartMPStep::Countdown2: return countDown(2, 2, kStartMPStep::Countdown1);
    case kStartMPStep::Countdown1: return countDown(3, 1, kStartMPStep::CountdownGo);
    case kStartMPStep::CountdownGo: return countDown(4, 0, kStartMPStep::Final);
    case kStartMPStep::Final:
        if (mStateTime > (bypass ? 0.5f : 5.0f))
            BeginMatchBattle();
        return;
    }
}

void Level::BeginMatchBattle()
{
    // A game server starts the timer of every match: without it each match would end at its first boss.
    if (mBossTimer > -1 || ManagerClient::self) {
        NetState::self->SetBossTimerBar(1);
        // Restarts the clock at the moment the fight begins.
        mBossTimer = static_cast<float>(Time::UnscaledNow());
    }
    NetState::self->CallRpcAllPlayersReady(ManagerClient::self ? ManagerClient::self->MatchID() : "");
    SetState(kState::Battle);
    StartMP.Raise();
}

void Level::CalcMultiplayerRound()
{
    // A game server's level takes precedence; the local progression level counts only without one.
    const int level = ManagerClient::self ? ManagerClient::self->GetLevel() : mProgressionLevel;
    SetRound(kRoundsPerMatchLevel * level);
    LogManager::InfoFormat(LogTypes::Level, ManagerClient::self ? "Manager Level {0}" : "Progression Level {0}", level);
    LogManager::InfoFormat(LogTypes::Level, "Calc MP round {0}", Round());
}

void Level::SetMultiplayerRound(int round, bool reconnect)
{
    SetRound(round);
    ZoneInit(mZoneIndex, mStageIndex, mRoundIndex);
    PlayerMan::self->CallPlayers(&Player::ResetTeam);
    // A player who reconnects joins a round that has already started, so its start is not raised
    // again.
    if (!reconnect)
        sOnStartRound.Raise(this);
}

// A boss beaten in time is followed by a harder one; the first beaten after the timer ends the match.
void Level::UpdateMatchEnemyDead()
{
    // Also true when no timer runs, so a match without one ends at its first boss.
    if (IsBossTimerExpired()) {
        if (!ManagerClient::self)
            return EnterState(kState::EndMP);
        // Makes UpdateChooseReward wait for a pick even if the progression level is negative.
        mPlayersWon = true;
        AskOwnerForReward(false);
        return SetState(kState::ChooseRewardMP);
    }

    // Worked out before NextLevel, because it reads the server's current level.
    const int jump = MultiplayerBossSplash();
    if (ManagerClient::self) {
        // Reports the round of the boss just beaten, before the level moves on.
        NetState::self->CallRpcEndBattle(Round(), true);
        ManagerClient::self->NextLevel(jump);
        // Kept one below the level that the server has moved to.
        mProgressionLevel = ManagerClient::self->GetLevel() - 1;
    } else {
        // From level 1, a jump of 3 leads to level 4 and so to round 40.
        mProgressionLevel += jump;
    }
    EnterState(kState::Init);
}

void Level::UpdateMatchPlayersDead()
{
    if (ShowsBattle())
        return EnterState(kState::EndMP);
    NetState::self->CallRpcEndBattle(Round(), false);
    mPlayersWon = false;
    // With a negative level nobody is asked, and UpdateChooseReward, finding neither a level nor a
    // victory, moves on at once.
    if (mProgressionLevel >= 0)
        AskOwnerForReward(true);
    SetState(kState::ChooseRewardMP);
}

// Teams that break every shot outlast a boss that they cannot beat, and the match would never end.
bool Level::HasMatchFightRunOut() const
{
    // Measures the time in the current state, not the length of the whole match. The tutorial has
    // no such limit.
    return IsInMatch() && !TutorialManager::self->IsActive() && mStateTime > kLongestMatchFight;
}

void Level::AskOwnerForReward(bool evenIfAI)
{
    const Player* owner = PlayerMan::self->GetLobbyOwner();
    if (!owner || (owner->IsAI() && !evenIfAI)) {
        // Starts the timer at its limit of 16, so the next positive time step in
        // UpdateChooseReward ends the wait for a pick that nobody will make.
        mPickRewardTimer = kPickRewardTime;
        return;
    }
    owner->GetNetPlayer()->CallTargetPickMPReward();
    // The other human players are told that the owner is choosing; AI players and those without a
    // network player are passed over.
    PlayerMan::self->CallPlayers([owner](Player& player) {
        if (&player != owner && player.GetNetPlayer() && !player.IsAI())
            player.GetNetPlayer()->CallTargetPickingMPReward();
    });
}

void Level::UpdateChooseReward(float dt)
{
    if (mProgressionLevel >= 0 || mPlayersWon) {
        mPickRewardTimer += dt;
        // Waits until a pick arrives or more than 16 seconds have gone by, whichever is first.
        if (mPickRewardTimer <= kPickRewardTime && !mPickedReward)
            return;
    }
    _DestroyEnemy();
    EnterState(kState::EndMP);
}

void Level::PickMPReward(int diff)
{
    PlayBattleMusic("GruntMusic");
    // Ends the wait in UpdateChooseReward; the choice itself is kept only when there is a game
    // server.
    mPickedReward = true;
    if (ManagerClient::self)
        ManagerClient::self->mRewardPick = diff;
}

void Level::EndMPBossBattle(int round, bool victory)
{
    RaiseBossBattleComplete(round, victory, true, NetState::self->MatchID());
    sOnEndRound.Raise(this, victory);
}

void Level::UpdateEndMP()
{
    if (mStateTime < kEndMatchTime)
        return;
    // During the tutorial only the event is raised, and the return is left to whoever listens.
    if (TutorialManager::self->IsRunning())
        ReturnToSinglePlayerEvt.Raise();
    else
        ReturnToSinglePlayer();
}

void Level::ReturnToSinglePlayer()
{
    LogManager::Info(LogTypes::Level, "Level:ReturnToSinglePlayer\n");
    mAllowVibration = true;
    mFairyTimer = kFairyMaxTime;
    // Lets the next PrepareForMultiplayer save single-player progress again.
    mMultiplayerActive = false;
    _DestroyEnemy();
    // A match against the AI has its own way back, which restores the round directly instead of
    // disconnecting first.
    if (mIsAI)
        return EndAIGame();

    GameCamera::self->FadeOut();
    UnitMan::self->Reset();
    // The round is not restored on this path: the flag marks single play as pending, and
    // _StartSinglePlayer does the restoring.
    mIsWaitSP = true;
    NetMan::self->Disconnect();
    TheAccount().ClearMatchData();
    // Undoes the forced ready flag of SaveSinglePlayerProgress, so a player who was holding back
    // from a boss still does.
    ThePlayer().SetIsReady(mReadyForBossSP);
    ThePlayer().ReturnToSinglePlayer();
    HideConnectingOverlay();
    GameCamera::self->FadeIn(0.5f);
    SessionMetrics().MetricsMultiplayerMatchEvent(true);
}

void Level::_StartSinglePlayer()
{
    LogManager::Info(LogTypes::Level, "Level:_StartSinglePlayer\n");
    mBossTimer = -1;
    HideBossTimer();
    // A team that fails to load is logged and passed over, so that hosting and restoring the round
    // still go ahead.
    try {
        ThePlayer().LoadTeam(true, true);
    } catch (const std::exception&) {
        LogManager::Error(LogTypes::Level, "Error destroying player units");
    }
    HideConnectingOverlay();
    // The single-player game is hosted before the round is restored, since restoring enters Init
    // and sets the state machine going.
    NetMan::self->HostSinglePlayerGame();
    RestoreSinglePlayerRound();
}

void Level::EndAIGame()
{
    LogManager::Info(LogTypes::AiMultiplayer, "Level:_EndAIGame\n");
    PlayerMan::self->DeleteAIPlayers();
    _EndMatch();
    mIsAI = false;
    mBossTimer = -1;
    HideBossTimer();
    ThePlayer().SetIsReady(mReadyForBossSP);
    // Comes after _EndMatch for two reasons: ZoneInit loads a stage only outside a match, and
    // _EndMatch leaves the state at Wait, which would otherwise replace Init.
    RestoreSinglePlayerRound();
    ThePlayer().ReturnToSinglePlayer();
    EndMP.Raise();
}

void Level::_EndMatch()
{
    LogManager::Info(LogTypes::Level, "Level:_EndMatch\n");
    NetMan::self->EndMatch();
    // Parks the state machine until the caller enters another state.
    EnterState(kState::Wait);
}
