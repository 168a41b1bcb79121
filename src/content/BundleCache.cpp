/*
 * Gets a bundle from a local file, the cache or the network, and keeps downloads under a folder
 * for each name. The BundleFetch constructor settles the source: only when no cached copy opens
 * does it create a transfer, which Poll later turns into a bundle. Every source goes through Open,
 * which sets either the bundle or the error.
 */
#include "content/BundleCache.h"

#include "app/LogManager.h"
#include "content/BundleList.h"
#include "engine/core/Files.h"
#include "platform/Folders.h"

namespace {

constexpr std::string_view kFileScheme = "file://";

std::filesystem::path FolderOf(const std::string& name)
{
    if (!IsValidBundleName(name))
        throw std::invalid_argument("'" + name + "' is no bundle name");
    return platform::Folders::InHome("bundles") / name;
}

} // namespace

std::filesystem::path BundleCache::PathOf(const std::string& name, int version)
{
    // Version 3 of "hero" is the file "bundles/hero/3", so removing the folder "hero" drops every
    // version at once.
    return FolderOf(name) / std::to_string(version);
}

void BundleCache::ClearAllCachedVersions(const std::string& name)
{
    std::error_code ignored;
    // FolderOf throws for a bad name, so the check comes first and makes such a call do nothing.
    if (IsValidBundleName(name))
        std::filesystem::remove_all(FolderOf(name), ignored);
}

BundleFetch::BundleFetch(const std::string& address, std::string name, int version)
    : mName(std::move(name)), mVersion(version)
{
    if (address.starts_with(kFileScheme))
        Open(ReadFile(address.substr(kFileScheme.size())).value_or(""));
    else if (!OpenCachedCopy())
        mTransfer = std::make_unique<platform::HttpTransfer>(address);
}

bool BundleFetch::Poll()
{
    if (!mTransfer || !mTransfer->IsDone())
        return IsDone();

    // Moving the transfer out is what makes IsDone true, while the local owner keeps the body
    // alive until it has been opened and stored.
    const std::unique_ptr<platform::HttpTransfer> transfer = std::move(mTransfer);
    // This also clears the error that a damaged cached copy left behind; without it a good
    // download would end with both a bundle and an error.
    mError = transfer->Error();
    // A full disk costs the next start a download, but need not stop this one.
    if (!mError && Open(transfer->Body()) && !ReplaceFile(BundleCache::PathOf(mName, mVersion), transfer->Body()))
        LOG_WARNING(FileManager, "Could not cache bundle {0}", mName);
    return true;
}

bool BundleFetch::OpenCachedCopy()
{
    std::optional<std::string> bytes = ReadFile(BundleCache::PathOf(mName, mVersion));
    if (!bytes)
        return false;
    if (Open(std::move(*bytes)))
        return true;

    LOG_WARNING(FileManager, "Dropping the damaged copy of bundle {0}: {1}", mName, mError);
    BundleCache::ClearAllCachedVersions(mName);
    return false;
}

bool BundleFetch::Open(std::string bytes)
{
    try {
        mBundle = AssetBundle::FromBytes(std::move(bytes), mName);
    } catch (const ContentError& error) {
        mError = error.what();
    }
    return mBundle != nullptr;
}
