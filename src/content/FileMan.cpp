// FileMan: requests, fetches, packs and the units that can be fought.

#include "content/FileMan.h"

#include "app/GameVersion.h"
#include "app/LocalDataManager.h"
#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "battle/units/BossManager.h"
#include "battle/units/GruntManager.h"
#include "content/BundleCache.h"
#include "engine/core/Reversed.h"
#include "engine/scene/Scenes.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "screens/meta/LoadPanel.h"
#include "screens/meta/LoadPanelMB.h"

REGISTER_COMPONENT(FileMan);

namespace {

constexpr LogTypes kLog = LogTypes::FileManager;
constexpr float kTickSeconds = 0.5f;
/// What float rounding leaves of the tick's time once it has run out: at 30 frames a second fifteen frame times make
/// the half second, yet taking them from it in floats leaves a hair, which would put the tick off to a sixteenth frame.
constexpr float kTickRounding = 1e-6f;
constexpr double kFetchRetrySeconds = 1;
/// The pack that the loading screen waits for before the login.
constexpr int kFirstPack = 1;
constexpr std::array kTutorialBossIds{62, 63};

/// Does something when its scope is left, also when a routine is stopped half way.
class Finally {
public:
    explicit Finally(std::function<void()> action) : mAction(std::move(action)) {}
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;
    ~Finally() { mAction(); }

private:
    std::function<void()> mAction;
};

bool Holds(const auto& list, const auto& value)
{
    return std::ranges::find(list, value) != list.end();
}

/// The id in a name such as "grunt13", when the name is one of that kind of unit.
std::optional<int> UnitId(std::string_view name, std::string_view kind)
{
    if (!Contains(ToLower(name), kind))
        return std::nullopt;
    const std::optional<int> id = ParseNumber<int>(name.substr(kind.size()));
    if (!id)
        LogManager::WarningFormat(kLog, "'{0}' looks like a {1} but has no id", name, kind);
    return id;
}

/// Each of the ids is as likely as the next; -1 when there are none.
int PickOne(const std::vector<int>& ids)
{
    return ids.empty() ? -1 : ids.at(Random::Range(0, static_cast<int>(ids.size())));
}

void AddOnce(std::vector<int>& ids, int id)
{
    if (!Holds(ids, id))
        ids.push_back(id);
}

bool IsInCurrentStage(int gruntId)
{
    if (!Level::self || !Level::self->Stage())
        return false;
    const std::vector<int>* ids = GruntManager::self->GetStageGruntIds(Level::self->Stage()->Id);
    return ids && Holds(*ids, gruntId);
}

} // namespace

FileMan::Bundle::Bundle(std::string name) : mBundleName(std::move(name)) {}

FileMan::Bundle::~Bundle() = default;

Wait FileMan::Bundle::Opened() const
{
    return Until([this] { return IsLoaded() || mIsUnloaded; });
}

Routine FileMan::Bundle::Download(int version)
{
    mIsDownloading = true;
    const std::string address = GetBundleURL() + mBundleName;
    while (!mIsUnloaded) {
        mFetch = std::make_unique<BundleFetch>(address, mBundleName, version);
        LogManager::InfoFormat(kLog, "DownloadBundle {0} {1}\n", address, version);
        // Even a cached copy takes a frame, so that no requester is answered inside its own call.
        do
            co_await NextFrame();
        while (mFetch && !mFetch->Poll());

        const std::unique_ptr<BundleFetch> fetch = std::move(mFetch);
        if (!fetch)
            break;
        if (fetch->Result()) {
            mAssetBundle = fetch->Result();
            mIsDownloading = false;
            mWasFetched = true;
            DownloadComplete.Raise(*this);
            LogManager::InfoFormat(kLog, "DownloadBundle {0} done\n", mBundleName);
            break;
        }

        mHasFailed = true;
        LogManager::WarningFormat(kLog, "DownloadAssetBundle error {0}\n{1}", address, fetch->Error());
        co_await RealSeconds(kFetchRetrySeconds);
    }
}

Routine FileMan::Bundle::LoadScene(bool isAdditive)
{
    if (!IsLoaded())
        co_return;
    const std::vector<std::string> scenes = mAssetBundle->SceneNames();
    if (scenes.empty()) {
        Log::Missing("scene in the bundle", mBundleName);
        co_return;
    }

    Log::Info(Format("Bundle.LoadScene {0}\n", scenes.front()));
    const auto load = Scenes::Load(scenes.front(), isAdditive ? Scenes::Mode::Add : Scenes::Mode::Replace);
    mSceneLoadAsync = load;
    while (!load->done)
        co_await NextFrame();
    mSceneLoadAsync = nullptr;

    if (const std::shared_ptr<AssetBundle> content = std::move(mAssetBundle)) {
        for (const std::string& asset : content->AssetNames())
            Log::Warning(Format(" Asset {0}\n", asset));
        content->Close(false);
    }
    LogManager::Info(kLog, "Bundle.LoadScene done\n");
}

void FileMan::Init()
{
    const Ref<Node> node = Node::Create("FileMan");
    node->MakePersistent();
    node->Add<FileMan>();
}

std::shared_ptr<FileMan::Bundle> FileMan::Record(const std::string& name) const
{
    const std::shared_ptr<Bundle>* record = FindValue(mBundles, name);
    return record ? *record : nullptr;
}

bool FileMan::WasFetched(const std::string& name) const
{
    const std::shared_ptr<Bundle> record = Record(name);
    return record && record->mWasFetched;
}

void FileMan::LoadBundle(const std::string& bundleName, BundleFunc func, bool priority)
{
    mIsLoading = true;
    const std::string name = ToLower(bundleName);
    if (const std::shared_ptr<Bundle> record = Record(name); record && record->mHasFailed && record->IsLoaded()) {
        if (func)
            func(*record);
        return;
    }

    if (priority)
        mPriorityDownloads.insert(name);
    StartRoutine(_LoadBundle(name, std::move(func)));
}

Routine FileMan::_LoadBundle(std::string bundleName, BundleFunc func)
{
    const std::string name = ToLower(bundleName);
    while (!mPriorityDownloads.empty() && !mPriorityDownloads.contains(name))
        co_await NextFrame();
    while (!mPendingDownloads.insert(name).second)
        co_await NextFrame();
    const Finally release(Guard(this, [this, name] {
        mPendingDownloads.erase(name);
        mPriorityDownloads.erase(name);
    }));

    while (!mBundleInfo)
        co_await NextFrame();
    if (!HasBundle(name)) {
        LogManager::ErrorFormat(kLog, "Bundle name {0} not found", name);
        co_return;
    }
    const BundleEntry entry = mBundleInfo->at(name);
    StartRoutine(_LoadDependentBundles(entry.mDependencies));

    const std::shared_ptr<Bundle> record = RecordFor(name);
    if (!record->IsLoaded())
        co_await record->Download(entry.mVersion);
    if (func && record->IsLoaded())
        func(*record);
    co_await NextFrame();
}

std::shared_ptr<FileMan::Bundle> FileMan::RecordFor(const std::string& name)
{
    std::shared_ptr<Bundle>& record = mBundles[name];
    if (!record) {
        record = std::make_shared<Bundle>(name);
        record->DownloadComplete.Add(this, &FileMan::OnBundleDownloaded);
    }
    return record;
}

Routine FileMan::_LoadDependentBundles(std::vector<std::string> dependencies)
{
    for (const std::string& dependency : dependencies) {
        // Passing over what is already there or on its way also ends a ring of dependencies.
        const std::shared_ptr<Bundle> record = Record(ToLower(dependency));
        if (!record || !(record->IsLoaded() || record->mIsDownloading))
            co_await _LoadBundle(dependency, nullptr);
    }
}

void FileMan::LoadScene(const std::string& fileName, bool isAdditive)
{
    mIsLoading = true;
    StartRoutine(_LoadScene(fileName, isAdditive, HERE));
}

Routine FileMan::_LoadScene(std::string fileName, bool isAdditive, std::string caller)
{
    co_await _LoadBundle(fileName, nullptr);
    const std::shared_ptr<Bundle> record = Record(ToLower(fileName));
    if (!record) {
        LogManager::Info(LogTypes::FileManager, caller + '\n' + Format("No Bundle {0}", fileName));
        co_return;
    }
    co_await record->LoadScene(isAdditive);
    LogManager::Info(LogTypes::FileManager, caller + '\n' + Format("Load Scene Complete {0}\n", fileName));
}

void FileMan::LoadBundlesFromInfo(int pack)
{
    if (pack <= mMaxPack)
        mBundlePackQueue.push_back(pack);
}

void FileMan::LoadBundlesFromInfo()
{
    if (!mBundleInfo)
        return;
    for (const auto& [name, entry] : *mBundleInfo)
        LoadBundle(name);
}

// Whether each listed bundle has been fetched since the last unloading: a running count of fetches would pass the
// list's size after a content reload.
bool FileMan::AllBundlesDownloaded() const
{
    return mBundleInfo && !mBundleInfo->empty() &&
           std::all_of(mBundleInfo->begin(), mBundleInfo->end(), [this](const auto& e) { return WasFetched(e.first); });
}

float FileMan::GetLoadPercent(const std::string& bundleName) const
{
    const Ref<Bundle> record = GetBundle(bundleName);
    if (record && record->HasSceneInFlight())
        return 0.5f + record->mSceneLoadAsync->progress * 0.5f;
    if (record && record->mFetch)
        return record->mFetch->Progress() * 0.5f;
    return -1;
}

bool FileMan::Bundle::HasSceneInFlight() const
{
    return mSceneLoadAsync && !mSceneLoadAsync->done;
}

void FileMan::UnloadAllBundles()
{
    for (const auto& [name, record] : std::exchange(mBundles, {})) {
        record->mIsUnloaded = true;
        record->mFetch = nullptr;
        if (const std::shared_ptr<AssetBundle> content = std::move(record->mAssetBundle))
            content->Close(true);
        else
            LogManager::Warning(kLog, "FileMan.UnloadAllBundles\nBundle.mAssetBundle is null, skipping");
    }
    AssetBundle::CloseAll(true);

    mAvailableGrunts.clear();
    mAvailableBosses.clear();
    mBundlePackQueue.clear();
    mPackBundles.clear();
    mDownloadBundlesComplete = true;
    mCurrentPack = 0;
    Log::Error("All bundles unloaded");
}

void FileMan::OnUpdate()
{
    mUpdateTime -= Time::Delta();
    if (mUpdateTime > kTickRounding)
        return;
    mUpdateTime = kTickSeconds;
    mIsLoading = false;

    if (CanStartPack()) {
        const int pack = mBundlePackQueue.front();
        mBundlePackQueue.pop_front();
        StartPack(pack);
    }

    const std::string status = ScanRecords();
    if (mIsLoading && mCurrentPack == kFirstPack && LoadPanel::self)
        LoadPanel::self->SetFlavorText(status);
    // A pack is complete once each of its bundles has been fetched. Counting the records that happen to be open would
    // count bundles of other packs, and would never complete a pack that has no bundles, which holds up every later
    // one.
    if (!mDownloadBundlesComplete && mPackBundles.empty())
        CompletePack();
}

/// Notes whether anything is under way, and describes it.
std::string FileMan::ScanRecords()
{
    std::string status;
    for (const auto& [name, record] : mBundles) {
        if (record->mFetch) {
            mIsLoading = true;
            status += Format("Downloading {0} {1:0.0}%\n", name, record->mFetch->Progress() * 100);
        } else if (record->IsLoaded() || record->mIsDownloading) {
            status.clear();
        } else if (!record->mWasFetched) {
            // A bundle that was closed after its scene loaded is not starting: counting it would keep the game loading
            // until the bundle happens to be requested again.
            mIsLoading = true;
            status += Format("Starting {0}\n", name);
        }

        if (record->HasSceneInFlight()) {
            mIsLoading = true;
            status += Format("Loading {0} {1:0.0}%\n", name, record->mSceneLoadAsync->progress * 100);
        }
    }
    return status;
}

bool FileMan::CanStartPack() const
{
    // Downloads must not hold up the login or the game's own requests.
    const bool webIsIdle = WebAPI::self && WebAPI::self->RequestCount() <= 0;
    return mIsReadyForDownloadingBundles && webIsIdle && mBundleInfo && !mBundlePackQueue.empty() &&
           mDownloadBundlesComplete;
}

void FileMan::StartPack(int pack)
{
    Log::Info(Format("Downloading Pack: {0}", pack));
    mDownloadBundlesComplete = false;
    mCurrentPack = pack;
    mBundlesToDownload = 0;
    for (const auto& [name, entry] : *mBundleInfo) {
        if (entry.mPack != pack)
            continue;
        ++mBundlesToDownload;
        if (!WasFetched(name)) {
            mPackBundles.push_back(name);
            LoadBundle(name);
        }
    }
}

void FileMan::CompletePack()
{
    const int pack = mCurrentPack;
    mDownloadBundlesComplete = true;
    if (pack == kFirstPack) {
        mCurrentPack = -1;
        mBundlesToDownload = -1;
        GameVersion::StoreInPreferences();
        if (LoadPanelMB::self)
            LoadPanelMB::self->OnBundlePackDownloaded(pack);
    }
    BundlePackDownloadComplete.Raise(pack);
}

void FileMan::OnBundleDownloaded(Bundle& bundle)
{
    bundle.DownloadComplete.Remove(this, &FileMan::OnBundleDownloaded);
    if (std::erase(mPackBundles, bundle.mBundleName) > 0 && mCurrentPack == kFirstPack)
        OnFirstPackProgress();
    NoteUnitBundle(bundle);

    LogManager::InfoFormat(kLog, "Downloading Pack {0}, Bundle {1} of {2}", mCurrentPack, mBundlesInPackDownloaded,
                           mBundlesToDownload);
    BundleDownloadComplete.Raise(mCurrentPack, mBundlesInPackDownloaded, mBundlesToDownload);
}

void FileMan::OnFirstPackProgress()
{
    ++mBundlesInPackDownloaded;
    std::string left = "Bundles Left: ";
    for (const auto& name : Reversed(mPackBundles))
        left += name + ", ";
    LogManager::Info(LogTypes::Login, left);

    if (mPackBundles.empty()) {
        CompletePack();
    } else if (LoadPanelMB::self) {
        // The share of the pack that is done: dividing by the bundles still to come would fill the bar too early.
        const int done = mBundlesToDownload - static_cast<int>(mPackBundles.size());
        const float fraction = static_cast<float>(done) / static_cast<float>(mBundlesToDownload);
        LogManager::InfoFormat(LogTypes::Login, "Bundle Percent: {0}", fraction);
        LoadPanelMB::self->SetBundlePercent(fraction);
    }
}

void FileMan::NoteUnitBundle(Bundle& bundle)
{
    if (const std::optional<int> id = UnitId(bundle.mBundleName, "grunt")) {
        mAvailableGrunts.emplace(*id, &bundle);
        if (IsInCurrentStage(*id))
            GruntManager::self->LoadPrefabs(*id);
    }
    if (const std::optional<int> id = UnitId(bundle.mBundleName, "boss")) {
        mAvailableBosses.emplace(*id, &bundle);
        if (MessageClient::self && std::cmp_equal(*id, MessageClient::self->MpBossID()))
            BossManager::self->LoadBossPrefabs(*id);
    }
}

bool FileMan::IsGruntAvailable(int gruntId) const
{
    return mAvailableGrunts.contains(gruntId) || LocalDataManager::self->Contains(_CleanBundleName("Grunt", gruntId));
}

bool FileMan::IsBossAvailable(int bossId) const
{
    return mAvailableBosses.contains(bossId) || LocalDataManager::self->Contains(_CleanBundleName("Boss", bossId));
}

int FileMan::GetRandomAvailableGrunt() const
{
    std::vector<int> ids;
    for (const auto& [id, bundle] : mAvailableGrunts)
        ids.push_back(id);
    return PickOne(ids);
}

int FileMan::GetRandomAvailableBossId(const std::vector<int>& potentialBossIds) const
{
    std::vector<int> ids;
    for (const int id : potentialBossIds) {
        if (mAvailableBosses.contains(id))
            AddOnce(ids, id);
    }

    if (const auto& packaged = LocalDataManager::self->m_LocalAbilityUnits; ids.empty() && packaged) {
        for (const std::string& unit : Reversed(packaged->m_AbilityUnitIds)) {
            if (const std::optional<int> id = UnitId(unit, "boss"); id && !Holds(kTutorialBossIds, *id))
                AddOnce(ids, *id);
        }
    }
    return PickOne(ids);
}
