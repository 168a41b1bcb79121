/*
 * Reads the bosses and the rounds they guard through queued SQL queries, and loads their prefabs
 * part by part ahead of the fight. Both readers empty their map first and refill it in a callback.
 * The boss rows also create the entries of mBossPrefabs, and a part is kept only if its boss has
 * one, so the rows must arrive before the parts. Each loaded prefab travels through its handler in
 * kParts to OnPartLoaded.
 */
#include "battle/units/BossManager.h"

#include "app/OperationsManager.h"
#include "battle/flow/Level.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Reversed.h"

namespace {

// LoadPrefab requests the first few entries of kParts, and OnPartLoaded takes the last one as the
// sign of completion, so reordering the table changes both.
struct Part {
    UnitPart part;
    void (BossManager::*onLoaded)(int bossId, Ref<Node> prefab);
};

/// In the order of their loading.
constexpr std::array kParts{
    Part{UnitPart::Data, &BossManager::OnDataPrefabLoaded},
    Part{UnitPart::Obj, &BossManager::OnObjPrefabLoaded},
    Part{UnitPart::FSM, &BossManager::OnFSMPrefabLoaded},
    Part{UnitPart::FSMMP, &BossManager::OnFSMMPPrefabLoaded},
    Part{UnitPart::Anims, &BossManager::OnAnimsPrefabLoaded},
    Part{UnitPart::ShotAnims, &BossManager::OnShotAnimsPrefab},
};
constexpr int kBossRoundStep = 25;
constexpr int kRoundsPerPhase = 7;

template <class Map>
std::vector<int> Keys(const Map& map)
{
    std::vector<int> keys;
    keys.reserve(map.size());
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

template <class Row>
void QueueQuery(const char* sql, BossManager* manager, void (BossManager::*onRows)(const std::vector<Row>&))
{
    OperationsManager::self->Enqueue<SQLiteOperation<Row>>(
        sql, [call = Guard(manager, onRows)](const std::vector<Row>& rows, const auto& /*args*/) { call(rows); });
}

} // namespace

void BossManager::Init()
{
    LoadBossData();
    LoadStageRoundBossMaps();
}

void BossManager::LoadBossData()
{
    mBossData.clear();
    mBossPrefabs.clear(); // A reload of the content has destroyed the templates that came from bundles.
    QueueQuery("SELECT * FROM bosses ORDER BY id DESC", this, &BossManager::OnBossDataRetreived);
}

void BossManager::LoadStageRoundBossMaps()
{
    mStageRoundBossMap.clear();
    QueueQuery("SELECT * FROM stage_round_boss ORDER BY stage_id DESC, round DESC", this,
               &BossManager::OnStageRoundBossRetrieved);
}

void BossManager::OnBossDataRetreived(const std::vector<SQL::Bosses>& rows)
{
    for (const SQL::Bosses& row : Reversed(rows)) {
        // An entry that already exists is left as it is, with the parts it has collected.
        mBossData.try_emplace(row.Id, row);
        mBossPrefabs.try_emplace(row.Id);
    }
    // Also after a reading without rows, so that the keys never name bosses that the maps no longer hold.
    mBossDataKeys = Keys(mBossData);
    mBossPrefabKeys = Keys(mBossPrefabs);
}

void BossManager::OnStageRoundBossRetrieved(const std::vector<SQL::StageRoundBoss>& rows)
{
    for (const SQL::StageRoundBoss& row : Reversed(rows)) {
        // A missing entry is created as 0, which counts as unset, so the first nonzero boss wins:
        // bosses 0, 5 and 7 visited in turn for one round leave 5.
        if (int& bossId = mStageRoundBossMap[row.StageId][row.Round]; bossId == 0)
            bossId = row.BossId;
    }
}

const BossManager::RoundBosses* BossManager::GetStageBosses(int stageId) const
{
    return FindEntry(mStageRoundBossMap, stageId);
}

const SQL::Bosses* BossManager::GetBossData(int bossId) const
{
    return FindEntry(mBossData, bossId);
}

const SQL::Bosses* BossManager::GetBossData(int stageId, int roundId) const
{
    const RoundBosses* bosses = GetStageBosses(stageId);
    const int* bossId = bosses ? FindEntry(*bosses, roundId) : nullptr;
    return bossId ? GetBossData(*bossId) : nullptr;
}

const BossPrefabs* BossManager::GetBossPrefabs(int bossId) const
{
    return FindEntry(mBossPrefabs, bossId);
}

void BossManager::LoadPrefab(int currentRound)
{
    if (!Level::self || !Level::self->Stage())
        return;
    // Rounds up to a multiple of 25: 26 becomes 50, while 25 stays 25.
    const int bossRound = (currentRound + kBossRoundStep - 1) / kBossRoundStep * kBossRoundStep;
    const SQL::Bosses* boss = GetBossData(Level::self->Stage()->Id, bossRound);
    const ::BossPrefabs* prefabs = boss ? GetBossPrefabs(boss->Id) : nullptr;
    if (!prefabs || prefabs->mIsLoaded)
        return;

    // Round 30 gives 30 / 7 = 4, so the first four parts are wanted. The remainder keeps the count
    // within the table: rounds 42 to 48 want all six parts, and 49 to 55 start again at none.
    const int phase = currentRound / kRoundsPerPhase % static_cast<int>(kParts.size() + 1);
    for (int i = 0; i < phase; ++i) {
        if (!(*prefabs)[kParts[i].part])
            LoadPart(boss->Id, kParts[i].part, kParts[i].onLoaded);
    }
}

void BossManager::LoadBossPrefabs(int bossId)
{
    // Unlike LoadPrefab, this queues every part without looking at what is already there.
    for (const Part& part : kParts)
        LoadPart(bossId, part.part, part.onLoaded);
}

void BossManager::LoadTutorialBossPrefabs()
{
    for (const int bossId : {62, 63, 9, 3})
        LoadBossPrefabs(bossId);
}

// The templates themselves belong to the resources.
void BossManager::UnloadBossPrefabs(int bossId)
{
    // The entry itself stays, so mBossPrefabKeys remains right, and the cleared mIsLoaded lets
    // LoadPrefab fetch the parts again.
    if (::BossPrefabs* prefabs = FindEntry(mBossPrefabs, bossId))
        *prefabs = {};
}

// Only packaged bosses are loaded ahead; the others take their parts from their bundle when they appear.
void BossManager::LoadPart(int bossId, UnitPart part, PartHandler onLoaded)
{
    OperationsManager::self->Enqueue<LoadUnitPrefabOperation>(
        UnitContent::OfEnemy(Format("Boss{0}", bossId)), part,
        Guard(this, [this, bossId, onLoaded](Ref<Node> prefab) { (this->*onLoaded)(bossId, std::move(prefab)); }));
}

void BossManager::OnPartLoaded(int bossId, UnitPart part, Ref<Node> prefab)
{
    if (::BossPrefabs* prefabs = FindEntry(mBossPrefabs, bossId)) {
        (*prefabs)[part] = std::move(prefab);
        // Once set, the flag survives later arrivals of other parts.
        prefabs->mIsLoaded = prefabs->mIsLoaded || part == kParts.back().part;
    }
}
