/*
 * Answers lookups by path from one packaged bundle first, then from the open bundles in their
 * listed order. Holder picks the first bundle that has the path in the wanted kind, and Document
 * and the header's typed loads go through it, while List merges the paths of all of them.
 */
#include "engine/assets/Resources.h"
#include "engine/assets/Unmount.h"

#include "engine/scene/Stage.h"
#include "engine/scene/TemplateBuilder.h"

namespace engine {
namespace {

std::shared_ptr<AssetBundle>& Packaged()
{
    // The pointer is not deleted, so static destruction at exit does not release the bundle;
    // Unmount closes it.
    static auto* bundle = new std::shared_ptr<AssetBundle>;
    return *bundle;
}

} // namespace

void Resources::Mount(const std::filesystem::path& packagedFile, AssetBundle::Reading reading)
{
    // If Open throws, neither this assignment nor the pop_back runs, and a bundle mounted earlier
    // stays in place.
    Packaged() = AssetBundle::Open(packagedFile, reading);
    // It is not one of the bundles that the game opens and closes.
    AssetBundle::OpenBundles().pop_back();
}

void Unmount()
{
    // Emptied before Close runs, so a lookup made while templates are destroyed no longer finds
    // this bundle. A second call finds null and does nothing.
    if (const std::shared_ptr<AssetBundle> packaged = std::exchange(Packaged(), nullptr))
        packaged->Close(true);
}

std::filesystem::path Resources::ContentFolder()
{
    // Goes from the executable to the folder above its own: /opt/game/bin/client gives
    // /opt/game/content.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "content";
}

AssetBundle* Resources::Holder(std::string_view path, AssetKind kind)
{
    if (Packaged() && Packaged()->Has(path, kind))
        return Packaged().get();
    for (const auto& bundle : AssetBundle::OpenBundles()) {
        if (bundle->Has(path, kind))
            return bundle.get();
    }
    return nullptr;
}

std::vector<std::string> Resources::List(std::string_view folder, AssetKind kind)
{
    std::vector<std::string> paths = Packaged() ? Packaged()->Paths(kind, folder) : std::vector<std::string>();
    for (const auto& bundle : AssetBundle::OpenBundles())
        std::ranges::move(bundle->Paths(kind, folder), std::back_inserter(paths));
    std::ranges::sort(paths, NaturalLess);
    // This drops only equal neighbours, so it needs the sort; a path held by two bundles is listed
    // once.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

const Markup* Resources::Document(std::string_view path)
{
    AssetBundle* bundle = Holder(path, AssetKind::Document);
    return bundle ? bundle->Document(path) : nullptr;
}

Ref<Node> Resources::Instantiate(std::string_view xml, Ref<Node> parent)
{
    const Markup element = Markup::Parse(xml, "(text)").Expanded(&Resources::Document);
    return Stage::Get().Enter(TemplateBuilder::Build(element, element.name, false), parent);
}

} // namespace engine
