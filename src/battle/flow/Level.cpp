// Rounds, stages and zones, and the formulas that hang on them.

#include "battle/flow/Level.h"

#include "app/Game.h"
#include "app/LogManager.h"
#include "app/OperationsManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/BattleOperations.h"
#include "battle/flow/Formulas.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/GruntManager.h"
#include "battle/units/UnitMan.h"
#include "content/design/ConstValues.h"
#include "content/design/GameValues.h"
#include "content/design/WorldValues.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetState.h"
#include "online/WebAPI.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "screens/meta/LoadPanelMB.h"
#include "store/occasions/OccasionsManager.h"

namespace {

// Comes to 1000 * 10 = 10000 rounds, the divisor by which Round and SetRound convert between one
// running number and the zone, stage and round indices.
constexpr int kRoundsPerZone = Level::kRoundsPerStage * Level::kStagesPerZone;
constexpr int kRoundsPerScene = 100;
constexpr int kMatchSceneOccasion = 6;

// Reads the match and tutorial flags afresh on each call, so a health figure worked out before a
// match starts may not hold inside it.
Formulas::HealthRules CurrentHealthRules()
{
    return {ConstValues::MonsterHealth(), IsInMatch(), TutorialManager::self->IsActive()};
}

/// The scene that a zone shows at one of its steps, which go round; empty when the zone names none.
template <class Zones>
std::string WorldNameOf(const Zones& zones, int zoneIndex, int step)
{
    // An empty result is a normal answer for the caller: ChooseSceneName turns it into "world1".
    if (zoneIndex >= std::ssize(zones) || zones[zoneIndex].m_Stages.empty()) {
        LOG_ERROR(Level, "No stage record for zone {0}", zoneIndex);
        return {};
    }
    const auto& stages = zones[zoneIndex].m_Stages;
    // The step may exceed the number of stages: with 4 stages, step 23 shows stage 23 % 4 = 3.
    return stages[step % stages.size()].m_WorldName;
}

} // namespace

Level::Level()
{
    self = this;
}

void Level::Init()
{
    mZones = GetZones();
    // A value of -1 means that no boss timer runs.
    mBossTimer = -1;
    mFairyTimer = kFairyMaxTime;
}

// SetRound only splits the saved number into indices; ZoneInit then loads the matching stage,
// enemies and scene, so it has to come second.
void Level::Load()
{
    LOG_INFO(Level, "");
    SetRound(TheAccount().StartingRound());
    LogManager::WarningFormat(LogTypes::Level, "StartingRound [LOAD]: {0}", Round());
    ZoneInit(mZoneIndex, mStageIndex, mRoundIndex);
}

void Level::Loaded()
{
    LogManager::Info(LogTypes::Level, "Level:Loaded\n");
    if (LoadPanelMB::self) {
        LoadPanelMB::self->SetLevelDone(true);
        LoadPanelMB::self->UpdateLoadingBar();
    }
}

void Level::Destruct()
{
    self = nullptr;
}

// The inverse of SetRound. Zones count from 1 here, so zone 3, stage 3, round 456 gives 2 * 10000
// + 3 * 1000 + 456 = 23456. The tutorial's zone 0 has to be excepted, or it would add -10000.
int Level::Round() const
{
    const int zoneRounds = TutorialManager::self->IsActive() ? 0 : (mZoneIndex - 1) * kRoundsPerZone;
    return zoneRounds + mStageIndex * kRoundsPerStage + mRoundIndex;
}

void Level::SetRound(int round)
{
    // The upper limit lies one whole zone below MaxRound. The lower bound is applied last, so a
    // MaxRound under 10000 still yields 0 rather than a negative round.
    round = std::max(std::min(round, ConstValues::MaxRound() - kRoundsPerZone), 0);
    // Round 23456 becomes zone 23456 / 10000 + 1 = 3, stage 23 % 10 = 3 and round index 456.
    // During the tutorial the zone is held at 0 while the other two indices still follow the
    // round.
    mZoneIndex = TutorialManager::self->IsActive() ? 0 : round / kRoundsPerZone + 1;
    mStageIndex = round / kRoundsPerStage % kStagesPerZone;
    mRoundIndex = round % kRoundsPerStage;
}

std::vector<int> Level::GetZones()
{
    return ZoneValues::self->GetZones();
}

std::vector<SQL::Stages> Level::GetStages(int zoneNum)
{
    return ZoneValues::self->GetStages(zoneNum);
}

void Level::ZoneInit(int zoneIndex, int stageIndex, int roundIndex)
{
    if (mZones.empty())
        mZones = GetZones();
    zoneIndex = std::max(zoneIndex, 0);
    // A match takes the indices as given and drops the stage and its enemies; LoadStage, by
    // contrast, may clamp the indices or refuse the zone.
    if (IsInMatch()) {
        mZoneIndex = zoneIndex;
        mStageIndex = stageIndex;
        mStage.reset();
        mStageEnemies.clear();
    } else {
        LoadStage(zoneIndex, stageIndex);
    }
    mRoundIndex = roundIndex;
    // The highest index within a stage, 999, to which _ChangeRound clamps.
    mRoundMax = kRoundsPerStage - 1;

    GruntManager::self->LoadStageGrunts();
    GruntManager::self->DownloadBundles();
    UpdateScene();
}

// Sets zone, stage and enemies together or not at all, so the three keep agreeing with one another
// when the design data has no stages for the zone.
void Level::LoadStage(int zoneIndex, int stageIndex)
{
    // A zone past the end becomes the last one. With no zones at all this gives -1, which the test
    // for an empty list on the next line keeps from being used as an index.
    zoneIndex = std::min(zoneIndex, static_cast<int>(mZones.size()) - 1);
    const auto stages = mZones.empty() ? std::vector<SQL::Stages>() : GetStages(mZones[zoneIndex]);
    if (stages.empty()) {
        LOG_ERROR(Level, "No stages in zone {0}; keeping the current stage", zoneIndex);
        return;
    }
    mZoneIndex = zoneIndex;
    mStageIndex = std::clamp(stageIndex, 0, static_cast<int>(stages.size()) - 1);
    mStage = stages[mStageIndex];
    mStageEnemies = ZoneValues::self->GetStageEnemies(*mStage);
}

void Level::UpdateScene()
{
    LoadScene(ChooseSceneName());
}

void Level::LoadScene(const std::string& name)
{
    // ZoneInit comes through here each time, so staying in the same scene must not load it again.
    if (name == sceneName)
        return;
    World::self->LoadScene(name);
    sceneName = name;
}

// Tries the sources in order: the occasion's match scene, the tutorial's fixed scene, then the
// design tables. An active occasion without metadata falls through to the later ones.
std::string Level::ChooseSceneName() const
{
    if (IsInMatch() && !TutorialManager::self->IsActive() &&
        OccasionsManager::self->GetActiveOccasionById(kMatchSceneOccasion)) {
        if (const auto* occasion = OccasionsManager::self->GetMetaDataByOccasionId(kMatchSceneOccasion))
            return ToLower(occasion->m_MultiplayerScene);
    }
    if (TutorialManager::self->InMultiplayerSequence())
        return "world2";
    // Outside a match the scene changes every 100 rounds: round 2345 asks for step 23 of its zone.
    // A match uses the first step of the first match zone, whatever its round.
    const std::string name = IsInMatch()
                                 ? WorldNameOf(WorldValues::self->m_MPZones, 0, 0)
                                 : WorldNameOf(WorldValues::self->m_Zones, mZoneIndex, Round() / kRoundsPerScene);
    return name.empty() ? "world1" : ToLower(name);
}

void Level::GotoRound(int round, bool isChestReward)
{
    SetRound(round);
    if (GamePanel::self)
        GamePanel::self->UpdateRound();
    // The chest is queued as an operation rather than handed over within this call.
    if (isChestReward)
        OperationsManager::self->Enqueue<AddChestOperation>();
}

// Cannot leave the stage: at round index 999 the clamp in _ChangeRound keeps it at 999.
void Level::GotoNextRound()
{
    if (!TutorialManager::self->IsRunning())
        _ChangeRound(mRoundIndex + 1, false);
}

void Level::Prestige()
{
    ZoneInit(1, 0, 0);
    // ZoneInit has already reset the indices; this announces round 0 to the web service and the
    // network and sets up its opponent. While the tutorial runs, only the reset takes place.
    if (!TutorialManager::self->IsRunning())
        _ChangeRound(0, false);
}

void Level::_ChangeRound(int roundIndex, bool allowDisableReady)
{
    mRoundIndex = std::clamp(roundIndex, 0, mRoundMax);
    const int round = Round();
    WebAPI::self->SetRound(round);
    // The second argument can be true only past round 0 and only if the caller allows it; both
    // callers here pass false.
    NetState::self->CallRpcGotoRound(round, round > 0 && allowDisableReady, false);
    _InitRound();
    UnitMan::self->Kill(Unit::kType::EnemyShot);
}

double Level::CalcHealth(int rnd, bool boss) const
{
    // With -1 the `boss` argument is ignored and the current opponent's own flag counts.
    if (rnd == -1)
        return Formulas::EnemyHealth(Round(), mIsEnemyBoss, CurrentHealthRules());
    return Formulas::EnemyHealth(rnd, boss, CurrentHealthRules());
}

double Level::CalcEnemyReward(double maxHealth)
{
    return Formulas::EnemyGold(maxHealth, ConstValues::MonsterGold());
}

// Passes false for the boss flag, so even in a boss round the stored reward is based on a grunt's
// health.
void Level::UpdateGruntGoldReward()
{
    // The tenth is a float here, unlike in CalcEnemyReward, so the two differ in their last digits.
    mGruntGoldReward = std::pow(CalcHealth(Round(), false) * double{0.1f}, double{ConstValues::MonsterGold()}) + 1;
}

// Counts full hundreds past round 500: 599 gives 0, 600 gives 1 and 750 gives 2.
int Level::CalcChests(int round)
{
    return round <= kChestBaseRound ? 0 : (round - kChestBaseRound) / kChestEveryRounds;
}

int Level::MultiplayerBossSplash() const
{
    const int level = ManagerClient::self ? ManagerClient::self->GetLevel() : MPDifficulty();
    // A match level spans ten rounds, so level 4 is judged as round 40, the same scale that
    // CalcMultiplayerRound uses.
    const int jump = Formulas::MatchLevelJump(10 * level, PlayerMan::self->GetAvePlayerDPS(), CurrentHealthRules());
    LogManager::InfoFormat(LogTypes::Level, "MultiplayerBossSplash {0}", jump);
    return jump;
}

void Level::UpdatePassiveProgression(LogCaller caller)
{
    if (Game::self->NeedLoginPassive()) {
        LogManager::InfoFormat(LogTypes::PassiveProgression, "{0} Game.self.NeedLoginPassive is TRUE", caller.Name());
        RunPassiveProgression(static_cast<float>((Time::UtcNow() - GameValues::self->m_LastCheckin).TotalSeconds()));
    } else if (GamePanel::self && !GamePanel::self->mHasShownPassive) {
        LogManager::InfoFormat(LogTypes::PassiveProgression,
                               "{0} Game.self.NeedLoginPassive is FALSE, setting Game.self.mHasShownPassive to TRUE",
                               caller.Name());
        GamePanel::self->mHasShownPassive = true;
    }
}

void Level::RunPassiveProgression(float elapsedTime)
{
    // Each early return leaves the request standing, so that the next frame tries again.
    Player* player = PlayerMan::self->LocalPlayer();
    if (IsInMatch() || !player || !player->IsLoaded())
        return;
    const double dps = player->CalcTeamPassiveDamage();
    if (dps < Game::kDoubleEpsilon)
        return;
    // The tutorial drops the request for good, without gold or rounds, unlike the returns around
    // it.
    if (TutorialManager::self->IsActive()) {
        LogManager::InfoFormat(LogTypes::PassiveProgression,
                               "{0} Setting Game.self.NeedLoginPassive is FALSE (Tutorial is Active)", HERE);
        Game::self->SetNeedLoginPassive(false);
        return;
    }
    // The walk below asks which rounds hold a boss, which needs the stage's enemies to be loaded.
    if (mStageEnemies.empty())
        return;

    const Formulas::OfflineProgress progress = Formulas::PlayOffline({
        .seconds = elapsedTime,
        .round = Round(),
        .dps = dps,
        .roundDelay = RoundAdvanceDelay(),
        .clubRank = TheAccount().GuildVIPRank(),
        .health = CurrentHealthRules(),
        .monsterGold = ConstValues::MonsterGold(),
        .isBossRound = [this](int round) { return _GetEnemyInfo(round % kRoundsPerStage).isBoss; },
    });
    // A blocked walk clears the ready flag. The boss flag is only ever raised here, so a later
    // walk that is not blocked does not lower it.
    player->SetIsReady(!progress.blocked);
    mBossPassiveProgression |= progress.blocked;
    PayOfflineGold(progress.gold, elapsedTime);

    if (progress.round != Round()) {
        GotoRound(progress.round, false);
        WebAPI::self->SetRound(Round()); // The walk may have gone on past the last round.
        // In the Init state the round has yet to be set up; in any other, the opponent belongs to
        // the old round and has to be replaced.
        if (mState != kState::Init) {
            _DestroyEnemy();
            _InitRound();
        }
    }
    SessionMetrics().mStartingRound = Round();
    SessionMetrics().mPassiveProgressionTime = elapsedTime;
    TheAccount().Save();
    // Lowered only after gold, round and save are done, since this flag is what makes
    // UpdatePassiveProgression call again.
    Game::self->SetNeedLoginPassive(false);
}

void Level::PayOfflineGold(double gold, float elapsedTime)
{
    // Nothing was earned, so the screen counts as shown without ever opening.
    if (gold <= 0) {
        if (GamePanel::self)
            GamePanel::self->mHasShownPassive = true;
        return;
    }
    // Time away counts up to 24 hours: 18000 seconds are 5 hours and draw from Range(7, 9), while
    // two days draw from Range(26, 28).
    const int hours = ToInt(std::min(elapsedTime / 3600, 24.0f));
    const int coins = Random::Range(hours + 2, hours + 4);
    const double granted = ThePlayer().AddOfflineGold(gold, Game::self->RewardAnchor(), coins);
    // Shows the amount that AddOfflineGold returned, not the figure passed to it.
    if (GamePanel::self)
        GamePanel::self->ShowPassiveProgression(granted);
}
