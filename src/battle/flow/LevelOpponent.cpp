// Who stands in each round, and how they come and go.

#include "battle/flow/Level.h"

#include "app/LogManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/BossManager.h"
#include "battle/units/Enemy.h"
#include "battle/units/GruntManager.h"
#include "content/FileMan.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetMan.h"
#include "screens/meta/LoadPanelMB.h"

namespace {

constexpr float kExpGruntChance = 0.04f;
constexpr int kHoldGruntId = 9;
constexpr int kCloudGruntId = 21;
constexpr int kGruntDraws = 5;
constexpr int kGruntParts = 5;

void ResetTeams()
{
    PlayerMan::self->CallPlayers(&Player::ResetTeam);
}

/// The last entry is drawn only when it is the only one.
template <class T>
const T& DrawBeforeLast(const std::vector<T>& list)
{
    return list[Random::Range(0, static_cast<int>(list.size()) - 1)];
}

/// A stage's rows come last id first, so the bonus grunt that ends its list is the first row, and is left out; the
/// only grunt of a one-grunt list is drawn.
const SQL::Grunts& DrawStageGrunt(const std::vector<SQL::Grunts>& grunts)
{
    return grunts[grunts.size() == 1 ? 0 : Random::Range(1, static_cast<int>(grunts.size()))];
}

/// Puts a particular grunt in place of the choice, if it has a row.
bool ReplaceWithGrunt(Level::EnemyInfo& enemy, int gruntId)
{
    const SQL::Grunts* row = GruntManager::self->GetGruntData(gruntId);
    if (!row) {
        LOG_ERROR(EnemySpawning, "Grunt {0} is NULL", gruntId);
        return false;
    }
    enemy.id = gruntId;
    enemy.name = row->Name;
    return true;
}

} // namespace

void Level::SetEnemyUnit(std::shared_ptr<Enemy> enemy)
{
    mEnemyUnit = enemy;
    EnemySpawned.Raise(enemy.get());
}

void Level::ForgetEnemy(const Enemy& enemy)
{
    if (mEnemyUnit.get() == &enemy)
        mEnemyUnit.reset();
}

void Level::_DestroyEnemy()
{
    const Ref<Node> obj = mEnemyUnit ? mEnemyUnit->Transform() : mEnemyObj;
    if (mMultiplayerActive || (!mEnemyUnit && !obj))
        return;
    if (IsBossTimerExpired() && !ShowsBattle())
        mPlayersWon = true;
    if (obj)
        NetMan::self->ServerDestroy(*obj);
    mEnemyUnit.reset();
}

void Level::_InitRound()
{
    if (mState != kState::StartMP)
        SetState(kState::Battle);
    mIsExpGrunt = false;

    EnemyInfo enemy = IsInMatch() ? ChooseMatchBoss() : _GetEnemyInfo(mRoundIndex);
    mIsEnemyBoss = enemy.isBoss;
    if (!enemy.isBoss && mSplashToApply > 1) {
        --mSplashToApply;
        return _GotoNextRound();
    }
    if (!IsInMatch() || std::exchange(mIsFirstMPRound, false))
        ResetTeams();

    ApplyGruntOverrides(enemy);
    if (CanReuseOpponent(enemy))
        std::shared_ptr(mEnemyUnit)->InitSameEnemy();
    else
        SpawnOpponent(enemy);
    mSplashToApply = mSplash;
    UpdateScene();
}

Level::EnemyInfo Level::ChooseMatchBoss() const
{
    const int managerBossId = ManagerClient::self ? ManagerClient::self->BossId() : -1;
    // A boss that the design does not know has no bundle either, so the match would wait for it for ever: the default
    // boss stands in for it.
    for (const int id : {managerBossId, mDefaultBossId}) {
        if (const SQL::Bosses* row = BossManager::self->GetBossData(id))
            return {row->Name, true, id};
        if (id != -1)
            LOG_ERROR(EnemySpawning, "Boss {0} is NULL", id);
    }
    return {"", true, mDefaultBossId};
}

void Level::ApplyGruntOverrides(EnemyInfo& enemy)
{
    if (!enemy.isBoss && Random::Value() <= kExpGruntChance && !TutorialManager::self->IsActive())
        mIsExpGrunt = ReplaceWithGrunt(enemy, kExpGruntId);
    if (TutorialManager::self->SpawnHoldGrunt())
        ReplaceWithGrunt(enemy, kHoldGruntId);
    if (TutorialManager::self->SpawnCloudGrunt())
        ReplaceWithGrunt(enemy, kCloudGruntId);
}

// Not while a scene loads: a re-used opponent is readied again only once the scene is in, and until then it lies
// loaded with no health, so the battle would take it for beaten again and move on round after round. It is spawned
// anew instead, and waits for the scene as every new opponent does.
bool Level::CanReuseOpponent(const EnemyInfo& enemy) const
{
    return mEnemyUnit && mEnemyUnit->DBId() == enemy.id && mEnemyUnit->IsBoss() == enemy.isBoss && mEnemyUnit->Data() &&
           World::self->IsSceneLoaded();
}

void Level::SpawnOpponent(const EnemyInfo& enemy)
{
    _DestroyEnemy();
    if (enemy.isBoss && !TutorialManager::self->IsActive() && !LoadPanelMB::self && AudioManager::self->MusicOn()) {
        AudioManager::self->TransitionToSnapshot("Boss", 0);
        PlayBattleMusic("BossMusic");
    }
    mEnemyObj = &NetMan::self->ServerSpawnEnemy(enemy.isBoss, enemy.id).GetNode();
}

Level::EnemyInfo Level::_GetEnemyInfo(int roundIndex)
{
    // The boss catalogue is made on first use, so unlike these two it is always there and has no error of its own.
    if (!FileMan::self || !ZoneValues::self) {
        LOG_ERROR(EnemySpawning, "{0}.self is NULL (Round Index {1})", FileMan::self ? "ZoneValues" : "FileMan",
                  roundIndex);
        return {};
    }
    int index = 0;
    const std::vector<int> earlierBosses = GetPotentialBossIds(index, roundIndex);
    const ZoneValues::RoundEnemyIds* entry = GetStageEnemy(index);
    if (!entry) {
        LOG_ERROR(EnemySpawning, "Enemy is NULL (Round Index {0})", roundIndex);
        return {};
    }
    return entry->mBossId != 0 ? ChooseBoss(entry->mBossId, earlierBosses, roundIndex) : ChooseGrunt(roundIndex);
}

Level::EnemyInfo Level::ChooseBoss(int bossId, const std::vector<int>& earlierBosses, int roundIndex) const
{
    if (!FileMan::self->IsBossAvailable(bossId))
        bossId = FileMan::self->GetRandomAvailableBossId(earlierBosses);
    if (const SQL::Bosses* row = BossManager::self->GetBossData(bossId))
        return {row->Name, true, bossId};
    LOG_ERROR(EnemySpawning, "Boss {0} is NULL (Round Index {1})", bossId, roundIndex);
    return {};
}

Level::EnemyInfo Level::ChooseGrunt(int roundIndex) const
{
    const bool knowsHold = !TutorialManager::self->IsActive() || TutorialManager::self->HoldStateComplete();
    const int gruntId = knowsHold ? GetNormalGruntId() : GetNonTapToHoldGruntId();
    if (const SQL::Grunts* row = GruntManager::self->GetGruntData(gruntId))
        return {row->Name, false, row->Id};
    LOG_ERROR(EnemySpawning, "Grunt {0} is NULL (Round Index {1})", gruntId, roundIndex);
    return {};
}

// A round uses its own entry, else the last grunt entry before it; `index` is left alone when it has neither.
std::vector<int> Level::GetPotentialBossIds(int& index, int roundIndex) const
{
    std::vector<int> bossIds;
    for (int i = 0; i < std::ssize(mStageEnemies) && mStageEnemies[i].mRound <= roundIndex + 1; ++i) {
        const auto& entry = mStageEnemies[i];
        if (entry.mRound == roundIndex + 1) {
            index = i;
            break;
        }
        if (entry.mBossId != 0)
            bossIds.push_back(entry.mBossId);
        else
            index = i;
    }
    return bossIds;
}

const ZoneValues::RoundEnemyIds* Level::GetStageEnemy(int index) const
{
    return index < std::ssize(mStageEnemies) ? &mStageEnemies[index] : nullptr;
}

// Prefers a grunt whose content has loaded.
int Level::GetNormalGruntId() const
{
    const auto grunts = mStage ? GruntManager::self->GetStageGruntData(mStage->Id) : std::vector<SQL::Grunts>();
    int gruntId = 0;
    for (int draw = 0; draw < kGruntDraws && !grunts.empty(); ++draw) {
        gruntId = DrawStageGrunt(grunts).Id;
        const GruntPrefabs* prefabs = GruntManager::self->GetGruntPrefabs(gruntId);
        if (!prefabs)
            gruntId = FileMan::self->GetRandomAvailableGrunt();
        else if (prefabs->mLoadedCount == kGruntParts)
            break;
    }
    return gruntId;
}

int Level::GetNonTapToHoldGruntId()
{
    return DrawBeforeLast(TutorialManager::self->NonTapToHoldGruntIDs());
}
