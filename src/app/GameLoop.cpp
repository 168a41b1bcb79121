// The order in which the root steps the game, and what it does on pause and quit.

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "content/FileMan.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "online/RelogOperation.h"
#include "online/WebAPI.h"
#include "profile/QuestManager.h"
#include "profile/UserData.h"
#include "store/ads/AdsManager.h"
#include "store/occasions/OccasionsManager.h"
#include "ui/UIMan.h"

namespace {

float RealTime()
{
    return static_cast<float>(Time::Real());
}

} // namespace

bool Game::IsPaused() const
{
    return mIsPaused || mState == kState::LoadGame || mState == kState::LoadLevel;
}

void Game::OnUpdate()
{
    // Until mOS is set nothing is stepped, not even the services.
    if (!mOS)
        return;
    const float deltaTime = Time::Delta();
    UpdateServices(deltaTime);
    // Asked after UpdateServices because that call can itself change the state.
    if (IsPaused())
        return;

    if (mUI)
        mUI->Update();
    OccasionsManager::self->Update();
    // Ads are stepped inside UpdateBattle, so an active ad keeps the battle part running through a
    // freeze; otherwise the ad would get no updates from here while frozen.
    if (!mIsFrozen || AdsManager::self->IsAdActive())
        UpdateBattle(deltaTime);
}

// These run in every state, also while loading, paused or frozen.
void Game::UpdateServices(float deltaTime)
{
    LogManager::self->SampleGame();
    QuestManager::self->Update(deltaTime);
    sAppTime = RealTime();
    // LoadGame counts as paused, so OnUpdate returns before its later steps. The end of file
    // loading has to be noticed here, or the state would not move on to LoadLevel.
    if (mState == kState::LoadGame && !FileMan::self->IsLoading())
        SetState(kState::LoadLevel);
    MetricsManager::self->Update(deltaTime);
    CheckAppPauseTime();

    if (mWeb)
        mWeb->Update();
    if (MessageClient::self)
        MessageClient::self->FrameUpdate();
    if (MatchmakerClient::self)
        MatchmakerClient::self->FrameUpdate();
    TutorialManager::self->Update(deltaTime);
    TeachingMomentsManager::self->Update(deltaTime);
}

void Game::UpdateBattle(float deltaTime)
{
    AdsManager::self->Update(deltaTime);
    // The local copy of the shared pointer keeps the object alive until its step returns, even if
    // that step clears the member. The players and the world below are held the same way.
    if (const auto level = mLevel)
        level->FrameUpdate();
    if (const auto players = mPlayerMan)
        players->FrameUpdate();
    if (const auto world = mWorld)
        world->FrameUpdate();
    OperationsManager::self->Update(deltaTime);
}

void Game::OnFixedUpdate()
{
    if (const auto world = mWorld; world && !IsPaused())
        world->FixedUpdate();
}

void Game::OnGUI()
{
    if (!mOS)
        return;
    if (mUI)
        mUI->OnGUI();
    if (const auto world = mWorld)
        world->OnGUI();
}

// Compares the clock with the previous frame's. In the Game state a gap of 30 seconds is just
// logged, while one of 60 or more also disconnects and queues a relog. The queued operation waits
// for OperationsManager, which UpdateBattle steps, so not during a pause.
void Game::CheckAppPauseTime()
{
    constexpr float kRelogDelay = 2.0f;

    const float gap = RealTime() - mLastRealtime;
    if (mState == kState::Game && gap > kAppSuspendTime) {
        LOG_INFO(PassiveProgression, "{0} seconds elapsed", gap);
        if (gap >= kAppPauseCheckTime) {
            MessageClient::self->Disconnect(true);
            OperationsManager::self->Enqueue<RelogOperation>(false, kRelogDelay, false);
        }
    }
    // Refreshed in every state, so that time spent loading is not counted as a gap once the Game
    // state begins.
    mLastRealtime = RealTime();
}

void Game::OnApplicationFocus(bool hasFocus)
{
    LOG_INFO(Game, "Focus State: {0}\n", hasFocus);
}

void Game::OnApplicationPause(bool isPaused)
{
    LOG_INFO(Game, "Pause State: {0}\n", isPaused);
    mIsPaused = isPaused;
    if (UserData* userData = GetUserData(); userData && isPaused) {
        // Restarts the gap at the moment of the pause, so the first frame afterwards measures the
        // time away.
        mLastRealtime = RealTime();
        userData->Save();
    }
}

void Game::OnApplicationQuit()
{
    Log::Warning("Quit");
    if (UserData* userData = GetUserData())
        userData->Save();
    if (MessageClient::self)
        MessageClient::self->Disconnect(true);
    if (MatchmakerClient::self)
        MatchmakerClient::self->Disconnect(true);
}
