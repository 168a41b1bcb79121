// FileMan: the content server's addresses and its bundle list.

#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "app/OS.h"
#include "content/BundleCache.h"
#include "content/FileMan.h"
#include "online/ClientWebRequest.h"
#include "platform/Preferences.h"
#include "platform/services/Device.h"

namespace {

constexpr LogTypes kLog = LogTypes::FileManager;
// UpdateCache learns from this record which copies are outdated; under another key, the versions
// recorded so far would no longer be found.
constexpr const char* kCacheRecordKey = "AssetBundles";
constexpr double kListRetrySeconds = 5;
constexpr int kHttpOk = 200;

// Shared by the server address and the export folder, so that both keep one layout: type "T" and
// version "V" give "T/V/AssetBundles", with no slash at the end.
std::string VersionFolder(const std::string& version)
{
    return GameVersion::BundleType() + "/" + version + "/" + FileMan::kAssetBundlesName;
}

/// One attempt to get the server's list, which leaves `list` empty when it fails; `unreadable` tells of an answer
/// whose first line is no number. `caller` begins the log lines.
Routine FetchList(std::string caller, std::optional<BundleList>& list, bool& unreadable)
{
    // Callers reuse one flag across attempts, so an earlier unreadable answer must not pass for
    // the result of this one.
    unreadable = false;
    const std::string address = FileMan::GetBundleURL() + FileMan::kBundleInfoName;
    const platform::HttpTransfer transfer(address);
    // Waits a frame before the first look, so even an attempt that fails at once takes one.
    // _CheckBundleInfo retries without a delay and relies on this to let frames go by.
    do
        co_await NextFrame();
    while (!transfer.IsDone());

    if (transfer.Error())
        LogManager::WarningFormat(kLog, "{2} error {0}\n{1}", address, transfer.Error(), caller);
    // An empty body counts as a failed transfer, not as an unreadable answer, so the list in use
    // is kept.
    if (ClientWebRequest::GetResponseCode(transfer) != kHttpOk || transfer.Body().empty())
        co_return;

    list = BundleList::Parse(transfer.Body());
    if (!list) {
        unreadable = true;
        LogManager::Error(kLog, caller + " failed to parse version");
        co_return;
    }
    // Malformed lines do not reject the list; they are logged and the others are used.
    for (const std::string& line : list->malformedLines)
        LogManager::ErrorFormat(kLog, "{0} skips the malformed line '{1}'", caller, line);
}

/// Clears the copies of every bundle that the list no longer has in the version last seen, and records the new
/// versions.
void UpdateCache(const BundleList& list)
{
    // Starts from all that was recorded and strikes out what is still current. With a:1, b:2, c:3
    // recorded and a:1, b:3 listed, a is struck out, the copies of b and c are cleared, and a:1,
    // b:3 becomes the new record.
    BundleVersions outdated = FileMan::LoadCachedBundles();
    BundleVersions listed;
    for (const auto& [name, entry] : list.lines) {
        if (const int* version = FindValue(outdated, name); version && *version == entry.mVersion)
            outdated.erase(name);
        listed[name] = entry.mVersion;
    }

    for (const auto& [name, version] : outdated)
        BundleCache::ClearAllCachedVersions(name);
    if (!listed.empty())
        FileMan::SaveCachedBundles(listed);
}

} // namespace

std::string FileMan::GetDataPath()
{
    return Format("{0}/{1}", VersionFolder(GameVersion::GetVersion3Padded()), OS::GetCurrentPlatform());
}

std::string FileMan::GetBundleURL()
{
    return GameVersion::BundleURL() + "/" + GetDataPath() + "/";
}

std::filesystem::path FileMan::MakeExportBundlePath(const std::string& version)
{
    // The path is relative, so the folder is made under the working directory. Unlike GetDataPath,
    // it has no platform part.
    std::filesystem::path folder = kDataName;
    folder /= VersionFolder(version.empty() ? GameVersion::GetVersion3Padded() : version);
    // Makes missing parents too and accepts a folder that already exists; other failures throw.
    std::filesystem::create_directories(folder);
    return folder;
}

BundleVersions FileMan::LoadCachedBundles()
{
    const std::string text = platform::Preferences::GetString(kCacheRecordKey);
    if (!text.empty())
        LogManager::InfoFormat(kLog, "LoadCachedBundles: {0}", text);
    return CachedBundles::FromJson(text).ToDictionary();
}

void FileMan::SaveCachedBundles(const BundleVersions& bundles)
{
    const std::string text = CachedBundles(bundles).ToJson();
    LogManager::InfoFormat(kLog, "SaveCachedBundles: {0}", text);
    platform::Preferences::SetString(kCacheRecordKey, text);
    platform::Preferences::Save();
}

void FileMan::LoadBundleInfo(OnBundleInfoAvailable onBundleInfoAvailable)
{
    StartRoutine(_LoadBundleInfo(std::move(onBundleInfoAvailable)));
}

Routine FileMan::_LoadBundleInfo(OnBundleInfoAvailable onBundleInfoAvailable)
{
    LogManager::Info(kLog, "LoadBundleInfo");
    LogManager::InfoFormat(kLog, "Device model {0} ", platform::Device::Get().Model());

    std::optional<BundleList> list;
    bool unreadable = false;
    co_await FetchList("LoadBundleInfo", list, unreadable);
    while (!list) {
        // An answer that cannot be read leaves an empty list in use until one can.
        if (unreadable)
            mBundleInfo.emplace();
        co_await RealSeconds(kListRetrySeconds);
        co_await FetchList("LoadBundleInfo", list, unreadable);
    }

    // The list goes into use before the callback runs, so that HasBundle already answers from it
    // there.
    UseList(*list);
    if (onBundleInfoAvailable)
        onBundleInfoAvailable();
}

void FileMan::UseList(const BundleList& list)
{
    m_TotalDownloadSize = list.totalSize;
    mBundleInfoVersion = list.formatVersion;
    mBundleInfo.emplace();
    for (const auto& [name, entry] : list.lines) {
        // The last of several entries with one name wins. DiffersFromListInUse strikes a name off
        // at its first line and misses it at the second, so a list with duplicates asks for an
        // update at each check.
        if (!mBundleInfo->insert_or_assign(name, entry).second) {
            LogManager::ErrorFormat(
                kLog, "BundleInfo contains duplicate entries for key '{0}', reload checks will break!", name);
        }
        mMaxPack = std::max(mMaxPack, entry.mPack);
    }

    // A list in another format still stays in use; just the cached copies and their record are
    // left alone.
    if (list.formatVersion == kBundleInfoVersion)
        UpdateCache(list);
    else
        LogManager::ErrorFormat(kLog, "LoadBundleInfo unknown version {0}", list.formatVersion);
    LogManager::InfoFormat(kLog, "LoadBundleInfo v{0} done", list.formatVersion);
}

void FileMan::CheckBundleInfo(OnBundleInfoCheck onBundleInfoCheck)
{
    StartRoutine(_CheckBundleInfo(std::move(onBundleInfoCheck)));
}

Routine FileMan::_CheckBundleInfo(OnBundleInfoCheck onBundleInfoCheck)
{
    LogManager::Info(kLog, "CheckBundleInfo");
    std::optional<BundleList> list;
    bool unreadable = false;
    while (!list)
        co_await FetchList("CheckBundleInfo", list, unreadable);

    // The version in use is -1 until a list has been taken into use, so a check made earlier
    // differs from any positive server version.
    if (list->formatVersion != mBundleInfoVersion) {
        LogManager::InfoFormat(kLog, "CheckBundleInfo v{0} doesn't match server's v{1}, need to update",
                               mBundleInfoVersion, list->formatVersion);
        onBundleInfoCheck(true);
        co_return;
    }

    const bool updateNeeded = DiffersFromListInUse(*list);
    LogManager::InfoFormat(kLog,
                           updateNeeded ? "CheckBundleInfo v{0} done, need to update"
                                        : "CheckBundleInfo v{0} done, no update required",
                           mBundleInfoVersion);
    onBundleInfoCheck(updateNeeded);
}

bool FileMan::DiffersFromListInUse(const BundleList& list) const
{
    // Works on a copy, from which matching names are struck off. With a:1, b:2 in use and a:1 on
    // the server, b is left over, and a bundle dropped by the server means an update as well.
    auto remaining = mBundleInfo.value_or(OrderedMap<std::string, BundleEntry>());
    for (const auto& [name, remote] : list.lines) {
        const BundleEntry* local = FindValue(remaining, name);
        if (!local) {
            LogManager::InfoFormat(kLog, "CheckBundleInfo mismatch on missing bundle {0}", name);
            return true;
        }
        // Versions are compared for equality, not order, so going back to a lower one counts too.
        // A change of pack alone does not.
        if (local->mVersion != remote.mVersion) {
            LogManager::InfoFormat(kLog, "CheckBundleInfo version mismatch on bundle {0} (local {1}, remote {2})", name,
                                   local->mVersion, remote.mVersion);
            return true;
        }
        remaining.unordered_erase(name);
    }
    return !remaining.empty();
}
