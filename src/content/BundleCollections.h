#pragma once

#include "app/Prelude.h"

#include <filesystem>

/// The definition of one bundle on the build side: the folder that it is made from, and its pack.
struct BundleData {
    std::string mName = "New Bundle Data";
    std::string mPath;
    int mPack = -1;
    int mStage = -1;
    int mRound = -1;

    /// Named after the folder, behind its root's name if it has one. Heroes and worlds go into the first pack.
    static BundleData FromFolder(const std::filesystem::path& folder, const std::filesystem::path& dataPath,
                                 const std::string& rootName = {});

    void Bind(Fields& f);
};

struct BundleCollection {
    std::string mName = "New Bundle Collection";
    std::string mFolder;
    std::vector<BundleData> mBundleData;

    void Bind(Fields& f);
};

/// Bundle definitions in groups, as an authored asset. The running game goes by the server's list instead.
class BundleCollections : public Asset {
public:
    std::vector<BundleCollection> m_Collections;

    /// Takes the lower-case name; null when there is no such bundle.
    const BundleData* GetBundleData(std::string_view strBundleName) const;

    void Bind(Fields& f) override { f("m_Collections", m_Collections); }
};
