/*
 * Writes a database asset out to a file, because the connection opens a path rather than bytes in
 * memory. The bundle must be available beforehand, as nothing here waits for it, and each call
 * overwrites the earlier copy.
 */
#include "content/BundledDatabase.h"

#include "content/FileMan.h"
#include "engine/core/Files.h"

std::shared_ptr<platform::sqlite::Connection>
OpenBundledDatabase(const std::string& bundleName, const std::string& assetPath, const std::filesystem::path& copy)
{
    const Ref<FileMan::Bundle> bundle = FileMan::self->GetBundle(bundleName);
    if (!bundle)
        throw std::runtime_error("Asset bundle not found");
    const std::shared_ptr<TextAsset> asset = bundle->TryLoad<TextAsset>(assetPath);
    if (!asset)
        throw std::runtime_error("TextAsset not found");
    if (!ReplaceFile(copy, asset->bytes))
        throw std::runtime_error("Cannot write " + copy.string());
    return std::make_shared<platform::sqlite::Connection>(copy, platform::sqlite::OpenMode::ReadOnly);
}
