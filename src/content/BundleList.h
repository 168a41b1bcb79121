#pragma once

#include "engine/core/OrderedMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What the bundle list says of one bundle: "version,pack" and the names of the bundles that it depends on.
struct BundleEntry {
    int mVersion = 1;
    int mPack = -1;
    std::vector<std::string> mDependencies;

    /// None when the text is malformed. Throws for a format version other than 1.
    static std::optional<BundleEntry> Parse(std::string_view values, int bundleInfoVersion);
    void WriteInfo(std::string& info) const;
};

/// The content server's "BundleInfo.txt": the format version, the total size, and a line "name=entry" for each bundle.
struct BundleList {
    static constexpr int kFormatVersion = 1;

    struct Line {
        std::string name;
        BundleEntry entry;
    };

    int formatVersion = 0;
    int totalSize = 0;
    /// Empty for a format that is not understood.
    std::vector<Line> lines;
    std::vector<std::string> malformedLines;

    /// None when the first line is no integer.
    static std::optional<BundleList> Parse(std::string_view text);
};

/// A name becomes part of an address and of a path on the device, so it must not lead anywhere else.
bool IsValidBundleName(std::string_view name);

using BundleVersions = engine::OrderedMap<std::string, int>;

/// The preferences' record of the bundle versions that the last list gave.
struct CachedBundles {
    std::optional<std::vector<std::string>> mBundles;
    std::optional<std::vector<int>> mVersions;

    CachedBundles() = default;
    explicit CachedBundles(const BundleVersions& bundles);
    static CachedBundles FromJson(std::string_view text);
    std::string ToJson() const;

    bool IsValid() const { return mBundles && mVersions && mBundles->size() == mVersions->size(); }
    /// Empty for an invalid record.
    BundleVersions ToDictionary() const;
};
