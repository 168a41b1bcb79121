#pragma once

#include "app/Prelude.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Effect;
class TextEffect;
class UnitMan;

/// The battle's stage. Its root outlives the scenes, from each of which it takes the background and the spawn points.
class World : public Tracked {
public:
    static inline Ref<World> self;

    /// Raised once when a scene has been taken over, then emptied.
    Event<> mSceneLoaded;

    World();
    ~World();

    void Init(int worldIndex);
    void Clear();
    void ClearEffects();
    void Destruct();

    void LoadScene(const std::string& name);
    /// Takes over the scene that has just been loaded.
    void SceneLoaded();
    bool IsSceneLoaded() const { return mIsSceneLoaded; }

    Ref<Node> CameraObj() const { return mCameraObj; }
    Ref<Node> RootT() const { return mT; }
    Ref<Node> GetEnemySpawnT() const;
    Ref<Node> GetEnemySpawnTOrNull() const { return GetEnemySpawnT(); }
    /// Team and slot count from 0; team 0 is the local player's.
    Ref<Node> GetTeamSpawnT(int team, int index) const;
    Ref<Node> GetTeamSpawnTOrNull(int team, int index) const { return GetTeamSpawnT(team, index); }

    void FrameUpdate();
    void FixedUpdate();
    /// Immediate-mode drawing: the units' debug overlay.
    void OnGUI();

    void AddEffect(std::shared_ptr<Effect> effect);
    const std::vector<std::shared_ptr<Effect>>& Effects() const { return mEffects; }
    /// Lists a damage figure, pushing the older ones up where they would overlap; the oldest of too many fade away.
    void AddAutoAttackEffect(TextEffect* effect);
    void RemoveAutoAttackEffect(TextEffect* effect);

private:
    void DestroySpawnTs();
    void TakeOver(Node& sceneWorld);
    bool TakeSpawnPoint(Node& sceneUnits, const std::string& name);
    void _CleanScenes();

    Ref<Node> mT;
    Ref<Node> mUnitsT;
    Ref<Node> mCameraObj;
    std::vector<std::shared_ptr<Effect>> mEffects;
    std::vector<Ref<TextEffect>> mAutoAttackEffects;
    std::unique_ptr<UnitMan> mUnitMan;
    std::optional<std::string> mLoadSceneName;
    bool mIsSceneNeedClean = false;
    bool mIsFadeinNeeded = false;
    bool mIsSceneLoaded = false;
};
