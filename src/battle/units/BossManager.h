#pragma once

#include "app/Prelude.h"
#include "battle/units/UnitContent.h"
#include "content/design/SQL.h"

#include <map>

struct BossPrefabs : UnitPrefabs {
    /// The last part has arrived.
    bool mIsLoaded = false;
};

/// The catalogue of bosses: their design rows, the rounds they guard, and the parts of each that are loaded ahead.
class BossManager : public Tracked {
public:
    using RoundBosses = std::map<int, int>;

    static inline Lazy<BossManager> self;

    /// Queues the reading of both tables.
    void Init();
    void LoadBossData();
    void LoadStageRoundBossMaps();
    void OnBossDataRetreived(const std::vector<SQL::Bosses>& rows);
    void OnStageRoundBossRetrieved(const std::vector<SQL::StageRoundBoss>& rows);

    const std::map<int, SQL::Bosses>& BossData() const { return mBossData; }
    /// The ids of BossData and of BossPrefabs, in ascending order, as of the last reading of the bosses.
    const std::vector<int>& BossDataKeys() const { return mBossDataKeys; }
    const std::vector<int>& BossPrefabKeys() const { return mBossPrefabKeys; }
    const std::map<int, ::BossPrefabs>& BossPrefabs() const { return mBossPrefabs; }
    const std::map<int, RoundBosses>& StageRoundBossMap() const { return mStageRoundBossMap; }
    // These give null for what the catalogue does not know.
    const RoundBosses* GetStageBosses(int stageId) const;
    const SQL::Bosses* GetBossData(int bossId) const;
    const SQL::Bosses* GetBossData(int stageId, int roundId) const;
    const ::BossPrefabs* GetBossPrefabs(int bossId) const;

    /// Loads a growing share of the boss of the next round that is a multiple of 25.
    void LoadPrefab(int currentRound);
    void LoadBossPrefabs(int bossId);
    void LoadTutorialBossPrefabs();
    void UnloadBossPrefabs(int bossId);

    // A part of a boss has loaded, or was found missing.
    void OnDataPrefabLoaded(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::Data, prefab); }
    void OnObjPrefabLoaded(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::Obj, prefab); }
    void OnFSMPrefabLoaded(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::FSM, prefab); }
    void OnFSMMPPrefabLoaded(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::FSMMP, prefab); }
    void OnAnimsPrefabLoaded(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::Anims, prefab); }
    void OnShotAnimsPrefab(int bossId, Ref<Node> prefab) { OnPartLoaded(bossId, UnitPart::ShotAnims, prefab); }

private:
    using PartHandler = void (BossManager::*)(int bossId, Ref<Node> prefab);

    void LoadPart(int bossId, UnitPart part, PartHandler onLoaded);
    void OnPartLoaded(int bossId, UnitPart part, Ref<Node> prefab);

    std::map<int, SQL::Bosses> mBossData;
    std::vector<int> mBossDataKeys;
    std::map<int, ::BossPrefabs> mBossPrefabs;
    std::vector<int> mBossPrefabKeys;
    std::map<int, RoundBosses> mStageRoundBossMap;
};
