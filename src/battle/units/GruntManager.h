#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityTypes.h"
#include "battle/units/UnitContent.h"
#include "content/FileMan.h"
#include "content/design/SQL.h"

#include <map>

struct GruntPrefabs : UnitPrefabs {
    /// How many loads of a part have reported.
    int mLoadedCount = 0;
};

/// The catalogue of grunts: their design rows, the grunts of each stage, and the loading of the current stage's.
class GruntManager : public Tracked {
public:
    static inline Lazy<GruntManager> self;

    /// Raised when one more grunt of the stage has loaded.
    Event<> GruntPrefabsLoaded;

    void Init();
    void LoadGruntData();
    void LoadPacks();
    void LoadStageGrunts();

    const std::map<int, SQL::Grunts>& GruntData() const { return mGruntData; }
    // These give null for what the catalogue does not know.
    const std::vector<int>* GetStageGruntIds(int stageId) const;
    const SQL::Grunts* GetGruntData(int gruntId) const;
    const GruntPrefabs* GetGruntPrefabs(int gruntId) const;
    /// The rows of the stage's grunts, last id first; empty for a stage without any.
    std::vector<SQL::Grunts> GetStageGruntData(int stageId) const;
    /// The template of the indicator that marks a shot of this kind.
    Ref<Node> IndicatorTemplate(ShotInteract kind) const;

    /// Makes the grunts of the current stage, and the bonus grunt, available.
    void DownloadBundles();
    /// Queues the loading of a grunt's five parts; one that is not packaged needs its bundle.
    void LoadPrefabs(int gruntId, std::shared_ptr<AssetBundle> bundle = nullptr);
    /// In single play, queues the parts of the stage's grunts that have not loaded, and counts those that have.
    void LoadPrefabs();
    float GetStageGruntPrefabsLoadProgress() const;

    /// Takes a grunt's downloaded bundle; the grunt's id follows "grunt" in the bundle's name.
    bool OnBundleDownloaded(FileMan::Bundle& bundle);
    // A part of a grunt has loaded, or was found missing.
    void OnDataPrefabLoaded(int gruntId, Ref<Node> prefab) { OnPartLoaded(gruntId, UnitPart::Data, prefab); }
    void OnObjPrefabLoaded(int gruntId, Ref<Node> prefab) { OnPartLoaded(gruntId, UnitPart::Obj, prefab); }
    void OnFSMPrefabLoaded(int gruntId, Ref<Node> prefab) { OnPartLoaded(gruntId, UnitPart::FSM, prefab); }
    void OnAnimsPrefabLoaded(int gruntId, Ref<Node> prefab) { OnPartLoaded(gruntId, UnitPart::Anims, prefab); }
    void OnShotAnimsPrefab(int gruntId, Ref<Node> prefab) { OnPartLoaded(gruntId, UnitPart::ShotAnims, prefab); }

private:
    void LoadGrunt(int gruntId);
    void OnPartLoaded(int gruntId, UnitPart part, Ref<Node> prefab);
    void GruntPrefabDoneLoading();
    void LogRemainingGrunts() const;
    std::vector<int>* CurrentStageGruntIds();

    int mCurrentStageCount = 0;
    int mCurrentStageLoadedCount = 0;
    std::vector<std::string> mStageGruntNames; ///< Still loading; for the log.
    std::map<int, SQL::Grunts> mGruntData;
    std::map<int, GruntPrefabs> mGruntPrefabs;
    std::map<int, int> mPacks; ///< Pack id to stage id.
    std::map<int, std::vector<int>> mStageGrunts;
    std::map<ShotInteract, Ref<Node>> mEffects;
};
