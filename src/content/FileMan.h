#pragma once

#include "app/Prelude.h"
#include "content/BundleList.h"

#include <deque>
#include <filesystem>
#include <map>
#include <set>

class BundleFetch;
namespace engine {
struct SceneLoad;
}

/// Fetches content bundles from the content server, by name or in numbered packs, and hands them out opened.
/// Its routines run on a node that outlives the scenes.
class FileMan : public Component {
public:
    static constexpr const char* kBundleInfoName = "BundleInfo.txt";
    static constexpr int kBundleInfoVersion = BundleList::kFormatVersion;
    static constexpr const char* kDataName = "Data";
    static constexpr const char* kAssetBundlesName = "AssetBundles";

    /// The record of one requested bundle.
    class Bundle : public Tracked {
    public:
        explicit Bundle(std::string name);
        ~Bundle();

        const std::string mBundleName;
        /// Null until the first fetch has succeeded, and again after a scene was loaded from it.
        std::shared_ptr<AssetBundle> mAssetBundle;
        Event<Bundle&> DownloadComplete;

        bool IsLoaded() const { return mAssetBundle != nullptr; }

        // None when the bundle is not open or lacks the asset; Load records the latter as a failed lookup.
        template <class T>
        Loaded<T> Load(const std::string& fileName) const
        {
            return mAssetBundle ? mAssetBundle->Load<T>("Assets/" + fileName) : nullptr;
        }
        template <class T>
        Loaded<T> TryLoad(const std::string& fileName) const
        {
            return mAssetBundle ? mAssetBundle->TryLoad<T>("Assets/" + fileName) : nullptr;
        }

        // The record must outlive these routines.

        /// Tries once a second until it succeeds.
        Routine Download(int version);
        /// Loads the bundle's scene and closes the bundle.
        Routine LoadScene(bool isAdditive);
        /// Waits for the bundle, then calls func with obj and the asset, if obj still exists.
        template <class T, class Object, class F>
        Routine LoadAsset(std::string fileName, F func, Ref<Object> obj)
        {
            co_await Opened();
            const Loaded<T> asset = Load<T>(fileName);
            if (obj)
                func(*obj, asset);
        }

    private:
        friend class FileMan;

        /// Also over once the record has been unloaded.
        Wait Opened() const;
        bool HasSceneInFlight() const;

        /// Stays set while a failed fetch waits to be tried again.
        bool mIsDownloading = false;
        /// Whether a fetch has ever failed, and whether one has ever succeeded.
        bool mHasFailed = false;
        bool mWasFetched = false;
        bool mIsUnloaded = false;
        std::unique_ptr<BundleFetch> mFetch;
        std::shared_ptr<const SceneLoad> mSceneLoadAsync;
    };

    using BundleFunc = std::function<void(Bundle& bundle)>;
    using OnBundleInfoAvailable = std::function<void()>;
    using OnBundleInfoCheck = std::function<void(bool updateNeeded)>;
    using UnitBundles = std::map<int, Ref<Bundle>>;

    static inline Ref<FileMan> self;

    /// The size of all bundles, in bytes.
    int m_TotalDownloadSize = 0;
    /// Raised with the pack once every bundle of it has been fetched.
    Event<int> BundlePackDownloadComplete;
    /// Raised with the current pack, the pack-1 bundles fetched so far, and the size of the current pack.
    Event<int, int, int> BundleDownloadComplete;

    static void Init();
    /// Runs a routine that must survive scene changes.
    static RoutineHandle RunRoutine(Routine routine) { return self->StartRoutine(std::move(routine)); }

    // Switches of other builds.
    static bool NoBundlesEnabled() { return false; }
    static bool IsNoCacheDefined() { return false; }
    static bool IsNoBundlesDefined() { return false; }

    static std::string GetDataPath();
    /// The server's folder of this version's bundles, ending in "/".
    static std::string GetBundleURL();
    /// Makes the local folder that a build exports its bundles to; an empty version means this one.
    static std::filesystem::path MakeExportBundlePath(const std::string& version);

    /// Reads the server's list, trying every five seconds until it comes, and clears outdated copies from the cache.
    void LoadBundleInfo(OnBundleInfoAvailable onBundleInfoAvailable);
    /// Tells whether the server's list now has other bundles or versions than the one in use.
    void CheckBundleInfo(OnBundleInfoCheck onBundleInfoCheck);
    static BundleVersions LoadCachedBundles();
    static void SaveCachedBundles(const BundleVersions& bundles);
    /// Takes the lower-case name.
    bool HasBundle(const std::string& name) const { return mBundleInfo && mBundleInfo->contains(name); }

    /// Calls func once the bundle is open; never for a name that is not listed. Other requests wait for a priority one.
    void LoadBundle(const std::string& bundleName, BundleFunc func = nullptr, bool priority = false);
    /// Queues a pack, unless it lies beyond the last.
    void LoadBundlesFromInfo(int pack);
    /// Requests every listed bundle.
    void LoadBundlesFromInfo();
    void LoadScene(const std::string& fileName, bool isAdditive);

    /// Takes "bundle,asset path", and goes on as Bundle::LoadAsset.
    template <class T, class Object, class F>
    void Load(std::string fileName, F func, Ref<Object> obj)
    {
        StartRoutine(_LoadFromBundle<T>(std::move(fileName), std::move(func), std::move(obj)));
    }

    void UnloadAllBundles();

    Ref<Bundle> GetBundle(const std::string& bundleName) const { return Record(ToLower(bundleName)).get(); }
    /// Does not change the case.
    Ref<Bundle> GetBundle(const std::string& unit, int id) const { return Record(_CleanBundleName(unit, id)).get(); }

    bool IsLoading() const { return mIsLoading; }
    bool IsReadyForDownloadingBundles() const { return mIsReadyForDownloadingBundles; }
    void SetIsReadyForDownloadingBundles(bool ready) { mIsReadyForDownloadingBundles = ready; }
    bool AllBundlesDownloaded() const;
    /// Up to 0.5 while fetching, from there to 1 while its scene loads, and otherwise -1.
    float GetLoadPercent(const std::string& bundleName) const;

    // A unit is available when its bundle has been fetched or it ships with the client.
    const UnitBundles& AvailableGrunts() const { return mAvailableGrunts; }
    const UnitBundles& AvailableBosses() const { return mAvailableBosses; }
    bool IsGruntAvailable(int gruntId) const;
    bool IsBossAvailable(int bossId) const;
    /// One of the fetched grunts, or -1.
    int GetRandomAvailableGrunt() const;
    /// A fetched one of these bosses; else a packaged one that is not the tutorial's; else -1.
    int GetRandomAvailableBossId(const std::vector<int>& potentialBossIds) const;

protected:
    void OnCreate() override { self = this; }
    void OnUpdate() override;

private:
    static std::string _CleanBundleName(const std::string& unit, int id) { return unit + std::to_string(id); }
    /// Null for a bundle that has not been requested; RecordFor makes one then.
    std::shared_ptr<Bundle> Record(const std::string& name) const;
    std::shared_ptr<Bundle> RecordFor(const std::string& name);
    bool WasFetched(const std::string& name) const;

    Routine _LoadBundleInfo(OnBundleInfoAvailable onBundleInfoAvailable);
    Routine _CheckBundleInfo(OnBundleInfoCheck onBundleInfoCheck);
    void UseList(const BundleList& list);
    bool DiffersFromListInUse(const BundleList& list) const;

    Routine _LoadBundle(std::string bundleName, BundleFunc func);
    Routine _LoadDependentBundles(std::vector<std::string> dependencies);
    /// `caller` is the "Class::Method" that its log lines name.
    Routine _LoadScene(std::string fileName, bool isAdditive, std::string caller);

    template <class T, class Object, class F>
    Routine _LoadFromBundle(std::string fileName, F func, Ref<Object> obj)
    {
        const std::vector<std::string> parts = Split(fileName, ',');
        if (parts.size() < 2) {
            Log::Error("FileMan.Load: no asset path in '" + fileName + "'");
            co_return;
        }
        co_await _LoadBundle(parts[0], nullptr);
        if (const std::shared_ptr<Bundle> bundle = Record(ToLower(parts[0])))
            co_await bundle->LoadAsset<T>(parts[1], std::move(func), std::move(obj));
    }

    void OnBundleDownloaded(Bundle& bundle);
    void OnFirstPackProgress();
    void NoteUnitBundle(Bundle& bundle);
    bool CanStartPack() const;
    void StartPack(int pack);
    void CompletePack();
    std::string ScanRecords();

    int mBundleInfoVersion = -1;
    std::optional<OrderedMap<std::string, BundleEntry>> mBundleInfo;
    OrderedMap<std::string, std::shared_ptr<Bundle>> mBundles;
    std::set<std::string> mPendingDownloads;
    std::set<std::string> mPriorityDownloads;
    float mUpdateTime = 0;
    bool mIsLoading = false;

    int mMaxPack = 0;
    int mCurrentPack = 0;
    int mBundlesToDownload = 0;
    int mBundlesInPackDownloaded = 0;
    bool mDownloadBundlesComplete = true;
    bool mIsReadyForDownloadingBundles = false;
    std::deque<int> mBundlePackQueue;
    /// The bundles of the current pack that have not been fetched yet.
    std::vector<std::string> mPackBundles;

    UnitBundles mAvailableGrunts;
    UnitBundles mAvailableBosses;
};
