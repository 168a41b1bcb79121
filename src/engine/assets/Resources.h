#pragma once

#include "engine/assets/AssetBundle.h"

namespace engine {

/// Content by resource path: what is packaged with the client, and after it what lies in the open bundles.
/// T is Node for a template, a component class for that component on a template's root, or an Asset class.
class Resources {
public:
    /// Opens the packaged content; throws a ContentError when what it reads of it is broken. A game reads the pages of
    /// its atlases only when it draws them; the content check reads them all.
    static void Mount(const std::filesystem::path& packagedFile,
                      AssetBundle::Reading reading = AssetBundle::Reading::PagesWhenDrawn);
    /// Where the build puts its baked content: "packaged.zip", and the content server's files under "server".
    static std::filesystem::path ContentFolder();

    /// Empty when it is not there; Load records that, TryLoad does not.
    template <class T>
    static Loaded<T> Load(std::string_view path)
    {
        auto loaded = TryLoad<T>(path);
        if (!loaded)
            Log::Missing(AssetBundle::kKindOf<T> == AssetKind::Sprite ? "sprite" : "resource", path);
        return loaded;
    }

    template <class T>
    static Loaded<T> TryLoad(std::string_view path)
    {
        AssetBundle* bundle = Holder(path, AssetBundle::kKindOf<T>);
        return bundle ? bundle->TryLoad<T>(path) : nullptr;
    }

    /// Every T in a folder and below it, in natural order ("2" before "10").
    template <class T>
    static std::vector<Loaded<T>> LoadAll(std::string_view folder)
    {
        std::vector<Loaded<T>> all;
        for (const std::string& path : List(folder, AssetBundle::kKindOf<T>)) {
            if (auto loaded = TryLoad<T>(path))
                all.push_back(std::move(loaded));
        }
        return all;
    }

    static std::vector<std::string> List(std::string_view folder, AssetKind kind);
    /// The parsed XML file, not yet expanded; null when there is none.
    static const Markup* Document(std::string_view path);

    /// Builds a live node from XML text, which may use the styles and includes of the resources. Throws a ContentError.
    static Ref<Node> Instantiate(std::string_view xml, Ref<Node> parent = {});

private:
    static AssetBundle* Holder(std::string_view path, AssetKind kind);
};

} // namespace engine
