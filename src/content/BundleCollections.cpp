/*
 * Builds bundle definitions from folders, binds their fields by name for the asset, and looks them
 * up by name. The lookup goes through the groups in order and returns the first match, as a
 * pointer into the asset's own vectors, so changing those can leave it dangling.
 */
#include "content/BundleCollections.h"

REGISTER_ASSET(BundleCollections);

namespace {

constexpr std::array kFirstPackKinds{"Hero", "World", "VodozIdezodAD"};
constexpr int kLastPack = 255;

} // namespace

BundleData BundleData::FromFolder(const std::filesystem::path& folder, const std::filesystem::path& dataPath,
                                  const std::string& rootName)
{
    const std::string ownName = folder.filename();
    // A root name alone decides the pack: folder "HeroSword" under root "Props" gets pack 255, but
    // without a root it gets pack 1.
    const std::string& kind = rootName.empty() ? ownName : rootName;
    const bool isFirst = std::ranges::any_of(kFirstPackKinds, [&](const char* word) { return Contains(kind, word); });
    // With data path "/game/Assets", the folder "/game/Assets/Hero/Zed" is cut to "/Hero/Zed" and
    // stored as "Assets/Hero/Zed".
    const std::string path = ReplaceAll(ReplaceAll(folder.string(), "\\", "/"), dataPath.string(), "");
    return {.mName = rootName + ownName, .mPath = "Assets" + path, .mPack = isFirst ? 1 : kLastPack};
}

void BundleData::Bind(Fields& f)
{
    f("mName", mName);
    f("mPath", mPath);
    f("mPack", mPack);
    f("mStage", mStage);
    f("mRound", mRound);
}

void BundleCollection::Bind(Fields& f)
{
    f("mName", mName);
    f("mFolder", mFolder);
    f("mBundleData", mBundleData);
}

const BundleData* BundleCollections::GetBundleData(std::string_view strBundleName) const
{
    for (const BundleCollection& collection : m_Collections) {
        for (const BundleData& data : collection.mBundleData) {
            if (ToLower(data.mName) == strBundleName)
                return &data;
        }
    }
    return nullptr;
}
