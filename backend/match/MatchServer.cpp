#include "backend/match/MatchServer.h"

#include "app/Application.h"
#include "app/Game.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/Enemy.h"
#include "content/FileMan.h"
#include "engine/core/Json.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "profile/Roster.h"

namespace backend {
namespace {

/// A little longer than a client keeps trying to connect.
constexpr double kGatheringSeconds = 20;
constexpr int kRoundsPerMatchLevel = 10;
constexpr double kReportSeconds = 20;
/// A server that no match has reached by then has lost its backend.
constexpr double kLongestWaitForMatch = 180;

std::vector<NetPlayer*> Participants()
{
    std::vector<NetPlayer*> participants;
    PlayerMan::self->CallPlayers([&](Player& player) {
        if (player.GetNetPlayer())
            participants.push_back(player.GetNetPlayer());
    });
    return participants;
}

/// Takes the text that the manager sends with each player.
void ShapeRoster(Roster& roster, const std::string& description)
{
    for (const Json& entry : json::Parse(description).value_or(Json::array())) {
        RosterHero* hero = roster.FindHero(json::Int(entry, "id"));
        if (!hero)
            continue;
        hero->SetIsUnlocked(true);
        hero->SetStarLevel(json::Int(entry, "stars"));
        hero->SetGearsetTier(json::Int(entry, "gearTier"));
        for (int slot = 0; slot < RosterHero::kGearSlots; ++slot) {
            if (json::AsInt(json::At(json::Array(entry, "gear"), slot)) != 0)
                hero->AddGear(slot, false);
        }
        hero->SetHighestLevel(json::Int(entry, "level"));
        hero->SetLevel(hero->HighestLevel());
    }
}

void GiveUpOnLatecomers()
{
    PlayerMan::self->ConvertUnconnectedPlayersToAI();
    for (NetPlayer* participant : Participants()) {
        participant->SetInitialSync(true);
        // Whoever still comes is brought up to date like one who comes back.
        participant->SetEverConnected(true);
    }
}

} // namespace

MatchServer::MatchServer()
{
    ManagerClient::Init();
    ManagerClient::self->Connect();
}

void MatchServer::Update()
{
    // Before the link, so that the players it makes have had their first frame when they are next looked at.
    Contained([this] { Advance(); });
    Contained([] { ManagerClient::self->FrameUpdate(); });
    if (mPhase <= Phase::Idle && PhaseTime() > kLongestWaitForMatch)
        Application::Quit();
}

void MatchServer::Enter(Phase phase)
{
    mPhase = phase;
    mPhaseBegan = Time::Real();
}

double MatchServer::PhaseTime() const
{
    return Time::Real() - mPhaseBegan;
}

void MatchServer::Advance()
{
    if (mPhase > Phase::Idle && !ManagerClient::self->IsMatchActive())
        return Application::Quit(); // Cancelled. Every match gets a fresh process.

    switch (mPhase) {
    case Phase::Booting:
        if (Game::self && Game::self->State() == Game::kState::LoadingBundles) {
            FileMan::self->LoadBundlesFromInfo();
            Enter(Phase::Downloading);
        }
        return;
    case Phase::Downloading:
        if (FileMan::self->AllBundlesDownloaded()) {
            Game::self->SetState(Game::kState::LoadGame);
            Enter(Phase::Loading);
        }
        return;
    case Phase::Loading:
        if (Level::self) {
            Level::self->SetState(Level::kState::Wait);
            Enter(Phase::Idle);
        }
        return;
    case Phase::Idle:
        if (ManagerClient::self->IsMatchActive())
            FieldTeams();
        return;
    case Phase::Gathering: return Gather();
    case Phase::Fighting: return WatchBattle();
    case Phase::Reporting:
        if (PhaseTime() > kReportSeconds)
            FailRewards();
        return;
    }
}

// The queued teams come onto the field when the match's scene has loaded.
void MatchServer::FieldTeams()
{
    Enter(Phase::Gathering);
    for (NetPlayer* participant : Participants()) {
        Player& player = *participant->GetPlayer();
        if (!player.GetInventory())
            player.Init();
        ShapeRoster(*player.GetRoster(), participant->Data()->mUserData);
        PlayerMan::self->StoreNetHeroes(participant, participant->Data()->mHeroes);
    }
    Level::self->UpdateScene();
}

void MatchServer::Gather()
{
    const std::vector<NetPlayer*> participants = Participants();
    const auto stands = [](const NetPlayer* participant) { return participant->GetPlayer()->IsLoaded(); };
    if (PlayerMan::self->mLoadingScene || !std::ranges::all_of(participants, stands))
        return;
    if (PhaseTime() > kGatheringSeconds)
        GiveUpOnLatecomers();
    if (!PlayerMan::self->AreAllPlayersLoaded())
        return;
    if (NetMan::self->NumPlayers() == 0) {
        // Nobody has come, so nobody's ticket is spent.
        if (PhaseTime() > kGatheringSeconds)
            NetMan::self->EndMatch();
        return;
    }

    Enter(Phase::Fighting);
    for (NetPlayer* participant : participants)
        participant->CallRpcSetHeroes(participant->Data()->mHeroes);
    PlayerMan::self->ScaleRosters();
    Level::sOnEndRound.Add(this, &MatchServer::OnEndRound);
    Level::self->SetRound(kRoundsPerMatchLevel * ManagerClient::self->GetLevel());
    Level::self->SetState(Level::kState::StartMP);
}

void MatchServer::WatchBattle()
{
    float highestLatency = 0;
    for (const NetPlayer* participant : NetMan::self->NetPlayers())
        highestLatency = std::max(highestLatency, participant->IsAI() ? 0 : participant->HighestLatency());
    PlayerMan::self->SetHighestLatency(highestLatency);

    // A boss waits for the player's camera to arrive, and here there is none.
    if (Enemy* boss = Level::self->EnemyUnit(); boss && Level::self->GetState() == Level::kState::Battle)
        boss->PauseFSM(false);
    if (Level::self->GetState() == Level::kState::EndMP)
        Report();
}

void MatchServer::OnEndRound(Level*, bool victory)
{
    mWonLastFight = victory;
    mBossesBeaten += victory ? 1 : 0;
}

void MatchServer::Report()
{
    Level::self->SetState(Level::kState::Wait); // Left alone, the level would turn to single play.
    Enter(Phase::Reporting);

    // Every fight but the last was won in time, and moved the match to a higher level.
    ManagerClient& manager = *ManagerClient::self;
    const int progressionLevel = mBossesBeaten > (mWonLastFight ? 1 : 0) ? manager.GetLevel() - 1 : -1;
    const int earnedLevel = Level::self->MPDifficulty();
    const int rewardLevel = std::clamp(manager.mRewardPick.value_or(earnedLevel), 0, earnedLevel);
    if (!manager.ProxyMultiplayerComplete(manager.BossId(), mWonLastFight, progressionLevel, rewardLevel,
                                          Guard(this, &MatchServer::OnReported)))
        FailRewards();
}

void MatchServer::OnReported(const WebRequest& answer)
{
    if (!answer.IsOK())
        return FailRewards();
    NetState::self->SendMultiplayerRewards(answer.TextData(), mBossesBeaten > 0);
    NetMan::self->EndMatch();
}

void MatchServer::FailRewards()
{
    if (!IsInMatch())
        return;
    NetState::self->CallRpcMultiplayerRewardsFailed();
    NetMan::self->EndMatch();
}

} // namespace backend
