#pragma once

#include "engine/assets/Asset.h"
#include "engine/scene/Node.h"

#include <filesystem>
#include <functional>
#include <map>

namespace engine {

enum class AssetKind { Document, Sprite, Sound, Bytes };

/// What loading a T gives: a Ref for a template (Node) or a component on one, a shared_ptr for an Asset.
template <class T>
using Loaded = std::conditional_t<std::derived_from<T, Asset>, std::shared_ptr<T>, Ref<T>>;

/// A zip file of baked content. Paths ignore case, a leading "Assets/" and the extension. Each thing is loaded once.
/// What its files refer to is looked up among the packaged resources and all open bundles.
class AssetBundle {
public:
    /// How much of a file is read when it is opened.
    enum class Reading {
        /// All of it, and every checksum is checked.
        Whole,
        /// All but the pages of its atlases, which are read and checked when they are first drawn.
        PagesWhenDrawn,
    };

    /// Throws a ContentError when the file is cut off or what it reads of it is corrupt.
    /// The bundle stays open, and its content visible to Resources, until it is closed.
    static std::shared_ptr<AssetBundle> Open(const std::filesystem::path& file, Reading reading = Reading::Whole);
    static std::shared_ptr<AssetBundle> FromBytes(std::string bytes, std::string name);
    static void CloseAll(bool destroyTemplates);

    ~AssetBundle();

    /// Sprites, sounds and assets live on for as long as someone holds them; templates unless `destroyTemplates`.
    void Close(bool destroyTemplates);

    /// Empty when it is not there; Load records that, TryLoad does not. A broken file is always logged.
    template <class T>
    Loaded<T> Load(std::string_view path);
    template <class T>
    Loaded<T> TryLoad(std::string_view path);

    bool Has(std::string_view path, AssetKind kind) const;
    /// The paths of one kind in and below a folder, as they were authored and without extension.
    std::vector<std::string> Paths(AssetKind kind, std::string_view folder = {}) const;
    /// Its templates and authored assets.
    std::vector<std::string> AssetNames() const;
    /// The names of the scenes in it, as Scenes::Load takes them.
    std::vector<std::string> SceneNames() const;
    /// The parsed XML file, not yet expanded; null when there is none.
    const Markup* Document(std::string_view path);

    template <class T>
    static constexpr AssetKind kKindOf = std::same_as<T, Sprite>      ? AssetKind::Sprite
                                         : std::same_as<T, Sound>     ? AssetKind::Sound
                                         : std::same_as<T, TextAsset> ? AssetKind::Bytes
                                                                      : AssetKind::Document;

private:
    friend class Resources;
    struct Content;

    explicit AssetBundle(std::unique_ptr<Content> content);
    static std::vector<std::shared_ptr<AssetBundle>>& OpenBundles();
    /// Opens the files of an archive; `takePage` gives the bytes of a page of its atlases.
    static std::shared_ptr<AssetBundle>
    FromFiles(std::map<std::string, std::string>& files, const std::string& name,
              const std::function<PngBytes(const std::string& file, const std::string& name)>& takePage);

    Ref<Node> LoadTemplate(std::string_view path);
    std::shared_ptr<Asset> LoadAsset(std::string_view path, AssetKind kind);

    std::unique_ptr<Content> mContent;
};

template <class T>
Loaded<T> AssetBundle::TryLoad(std::string_view path)
{
    if constexpr (std::derived_from<T, Asset>) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, kKindOf<T>));
    } else if constexpr (std::same_as<T, Node>) {
        return LoadTemplate(path);
    } else {
        const Ref<Node> root = LoadTemplate(path);
        return root ? root->Get<T>() : nullptr;
    }
}

template <class T>
Loaded<T> AssetBundle::Load(std::string_view path)
{
    auto loaded = TryLoad<T>(path);
    if (!loaded)
        Log::Missing("asset in its bundle", path);
    return loaded;
}

} // namespace engine
