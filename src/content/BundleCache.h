#pragma once

#include "app/Prelude.h"
#include "platform/Http.h"

#include <filesystem>

/// The device's copies of content bundles, one for each name and version.
namespace BundleCache {
std::filesystem::path PathOf(const std::string& name, int version);
void ClearAllCachedVersions(const std::string& name);
} // namespace BundleCache

/// One fetch of a bundle through the cache: a cached copy of the version is opened, else the address is downloaded and
/// stored. Only what opens as a whole bundle is ever stored or used. A "file://" address is opened where it lies.
class BundleFetch {
public:
    BundleFetch(const std::string& address, std::string name, int version);

    /// Takes the download in once it has arrived, and tells whether the fetch is done.
    bool Poll();
    bool IsDone() const { return !mTransfer; }
    float Progress() const { return mTransfer ? mTransfer->Progress() : 1; }

    // Once it is done, exactly one of these two is there.
    const std::shared_ptr<AssetBundle>& Result() const { return mBundle; }
    const std::optional<std::string>& Error() const { return mError; }

private:
    bool OpenCachedCopy();
    bool Open(std::string bytes);

    std::string mName;
    int mVersion;
    std::unique_ptr<platform::HttpTransfer> mTransfer;
    std::shared_ptr<AssetBundle> mBundle;
    std::optional<std::string> mError;
};
