/*
 * Opens zip archives of content and hands out their documents, sprites, sounds and texts by path.
 * Opening goes through Unzip and FromFiles, which make the sounds, texts and sprites at once but
 * keep documents as text. A document is parsed and built into an asset or a node template when it
 * is first loaded, and the result is kept in its entry. Opened bundles sit in one shared list
 * until Close takes them out.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TemplateBuilder.h"

#include <fmt/core.h>
#include <zip.h>

#include <functional>
#include <map>
#include <optional>

namespace engine {
namespace {

constexpr std::string_view kSpriteIndex = "sprites.json";
// Limits the sum of the unpacked sizes in one archive to 512 MiB.
constexpr std::uint64_t kLargestBundle = 512 << 20;

/// Lower case, without "Assets/" and without the extension.
std::string KeyOf(std::string_view path)
{
    // "Assets/Scenes/Main.xml" becomes "scenes/main". Paths are stored and looked up through this
    // same function, so letter case and extension make no difference.
    std::string key = ToLower(path);
    if (key.starts_with("assets/"))
        key.erase(0, 7);
    // Searching for either sign finds a dot only if no slash follows it, so a dot in a folder's
    // name is left alone.
    if (const auto dot = key.find_last_of("./"); dot != std::string::npos && key[dot] == '.')
        key.erase(dot);
    return key;
}

std::string LastPart(std::string_view path)
{
    // Without a slash, rfind gives npos, and adding 1 wraps it to 0: the whole path.
    return std::string(path.substr(path.rfind('/') + 1));
}

using Archive = std::shared_ptr<zip_t>;

Archive ArchiveOf(zip_t* archive)
{
    // The deleter also runs for a null archive, hence the test. Discarding closes the archive
    // without writing anything to it.
    return {archive, [](zip_t* open) {
                if (open)
                    zip_discard(open);
            }};
}

/// One file of an archive, read whole, which also checks its checksum; none when it is cut off or corrupt.
std::optional<std::string> ReadEntry(zip_t* archive, zip_uint64_t index, std::uint64_t size)
{
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0), &zip_fclose);
    if (!file)
        return std::nullopt;
    std::string content(size, '\0');
    char beyond = 0;
    // The first read must fill the stated size exactly. The second must find the end: 1 would mean
    // more data than stated, and a negative result an error.
    if (zip_fread(file.get(), content.data(), content.size()) != std::ssize(content) ||
        zip_fread(file.get(), &beyond, 1) != 0)
        return std::nullopt;
    return content;
}

/// The files that a bundle's content is made of when it is opened; the others are pages of its atlases.
bool IsReadAtOpening(std::string_view file)
{
    return file.ends_with(".xml") || file.ends_with(".ogg") || file.ends_with(".txt") || file.ends_with(".bytes") ||
           file == kSpriteIndex;
}

/// Every file of a zip archive, read whole, except those that `leave` names.
std::map<std::string, std::string> Unzip(zip_t* archive, const std::string& name,
                                         const std::function<bool(std::string_view)>& leave = {})
{
    // Throws, so the code after a call to it can rely on the condition it tested.
    const auto fail = [&] { throw ContentError(name + ": not a whole bundle"); };
    if (!archive)
        fail();
    std::map<std::string, std::string> files;
    std::uint64_t room = kLargestBundle;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t entry;
        // Compared before subtracting, as the unsigned `room` would wrap around, and before
        // ReadEntry allocates that size. Two entries of 300 MiB fail at the second, with 212 MiB
        // left.
        if (zip_stat_index(archive, index, 0, &entry) != 0 || entry.size > room)
            fail();
        room -= entry.size;
        // Entries that are left out have still used up their share of the room.
        if (leave && leave(entry.name))
            continue;
        std::optional<std::string> content = ReadEntry(archive, index, entry.size);
        if (!content)
            fail();
        files[entry.name] = std::move(*content);
    }
    return files;
}

/// A page that stays in the archive until it is drawn.
PngBytes PageInArchive(const Archive& archive, const std::string& file, const std::string& name)
{
    // A missing or empty page fails now, at opening, rather than when it is drawn.
    const zip_int64_t index = zip_name_locate(archive.get(), file.c_str(), 0);
    zip_stat_t entry;
    if (index < 0 || zip_stat_index(archive.get(), index, 0, &entry) != 0 || entry.size == 0)
        throw ContentError(name + ": no such image");
    // The function holds a share of the archive, which thus stays open as long as any page might
    // still read from it.
    return PngBytes([archive, index, size = entry.size, name] {
        std::optional<std::string> bytes = ReadEntry(archive.get(), index, size);
        // Drawing goes on without the picture: a failure here is logged and gives no bytes, where
        // one at opening throws.
        if (!bytes)
            Log::Error(name + ": the image cannot be read from its bundle");
        return bytes.value_or("");
    });
}

Vec4 FourNumbers(const Json& record, std::string_view key)
{
    Vec4 numbers;
    for (int i = 0; i < 4; ++i)
        numbers[i] = static_cast<float>(std::clamp(json::AsDouble(json::At(json::Member(record, key), i)), -1e6, 1e6));
    return numbers;
}

Rect RectOf(const Json& record, std::string_view key)
{
    const Vec4 n = FourNumbers(record, key);
    return {n.x, n.y, n.z, n.w};
}

} // namespace

struct AssetBundle::Content {
    struct Entry {
        // As written in the archive, in its own letter case, without the extension.
        std::string path;
        /// Of a document; the other kinds are made when the bundle is opened.
        std::string xml;
        // Filled by Document at the first request.
        std::optional<Markup> markup;
        // A built document has either an asset or a root, depending on its root element. While it
        // has neither, Built tries again.
        std::shared_ptr<Asset> asset;
        // Only refers to the template; the stage's list holds the node itself.
        Ref<Node> root;
        // Set while the document is being built. If it asks for itself on the way, it gets the
        // unfinished entry instead of recursing without end.
        bool loading = false;
    };

    // Sorted by kind and then key, which Paths uses to walk a folder. With the kind in the key, a
    // sprite and a document may share a path. Entries do not move in a map, so pointers to them
    // last until Close.
    std::map<std::pair<AssetKind, std::string>, Entry> entries;

    Entry* Find(std::string_view path, AssetKind kind)
    {
        const auto found = entries.find({kind, KeyOf(path)});
        return found == entries.end() ? nullptr : &found->second;
    }

    Entry& Add(const std::string& file, AssetKind kind)
    {
        // Files that differ only in extension can meet in one entry: of "a.bytes" and "a.txt",
        // both texts, the later one replaces the asset.
        Entry& entry = entries[{kind, KeyOf(file)}];
        entry.path = file.substr(0, file.rfind('.'));
        return entry;
    }

    template <class T>
    T& AddAsset(const std::string& file)
    {
        Entry& entry = Add(file, kKindOf<T>);
        entry.asset = std::make_shared<T>();
        entry.asset->SetName(LastPart(entry.path));
        return static_cast<T&>(*entry.asset);
    }

    /// `take` gives the bytes of a page by its file's name, or throws when there is no such page.
    void AddSprites(const Json& page,
                    const std::function<PngBytes(const std::string& file, const std::string& name)>& take,
                    const std::string& bundleName)
    {
        const std::string file = json::String(page, "file");
        const std::string name = bundleName + "/" + file;
        // One texture for all sprites of the page, freed with the last of them.
        const auto texture = std::make_shared<const Texture>(
            Texture{name, take(file, name), json::Int(page, "width"), json::Int(page, "height")});
        if (texture->width <= 0 || texture->height <= 0)
            throw ContentError(texture->name + ": no such image");
        for (const Json& record : json::Array(page, "sprites")) {
            auto& sprite = AddAsset<Sprite>(json::String(record, "path"));
            sprite.texture = texture;
            sprite.texels = RectOf(record, "texels");
            sprite.covered = RectOf(record, "covered");
            sprite.size = FourNumbers(record, "size");
            sprite.pivot = FourNumbers(record, "pivot");
            sprite.border = FourNumbers(record, "border");
            // The lower limit keeps the scale above zero, so it can be divided by.
            sprite.pixelsPerUnit = static_cast<float>(std::clamp(json::Double(record, "ppu"), 1e-3, 1e6));
        }
    }

    /// Builds what a document describes, once. A broken one is logged each time it is asked for.
    Entry* Built(std::string_view path, AssetBundle& bundle)
    {
        Entry* entry = Find(path, AssetKind::Document);
        // Missing, already built or being built: there is nothing to do in any of these cases.
        if (!entry || entry->root || entry->asset || entry->loading)
            return entry;
        entry->loading = true;
        Contained([&] { Build(*entry, bundle.Document(path)->Expanded(&Resources::Document)); });
        // Relies on Contained returning even when Build throws; otherwise the document would count
        // as loading for good.
        entry->loading = false;
        return entry;
    }

    static void Build(Entry& entry, const Markup& element)
    {
        if (std::shared_ptr<Asset> asset = Registry<Asset>::Create(element.name)) {
            asset->SetName(LastPart(entry.path));
            // Read in full before the entry takes it, so an asset that fails halfway is not handed
            // out later.
            Fields::Of(*asset).Read(element, {}, asset.get());
            entry.asset = std::move(asset);
        } else {
            auto root = TemplateBuilder::Build(element, LastPart(entry.path), true);
            entry.root = Stage::Get().templates.emplace_back(std::move(root)).get();
        }
    }
};

AssetBundle::AssetBundle(std::unique_ptr<Content> content) : mContent(std::move(content)) {}

AssetBundle::~AssetBundle() = default;

std::vector<std::shared_ptr<AssetBundle>>& AssetBundle::OpenBundles()
{
    // Never destroyed: at exit the renderer that holds their textures may be gone already.
    static auto* bundles = new std::vector<std::shared_ptr<AssetBundle>>;
    return *bundles;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::filesystem::path& file, Reading reading)
{
    if (reading == Reading::PagesWhenDrawn) {
        const std::string name = file.string();
        const Archive archive = ArchiveOf(zip_open(file.c_str(), ZIP_RDONLY, nullptr));
        // The pages are only counted here; PageInArchive finds them again by name.
        auto files = Unzip(archive.get(), name, [](std::string_view entry) { return !IsReadAtOpening(entry); });
        return FromFiles(files, name, [&](const std::string& page, const std::string& pageName) {
            return PageInArchive(archive, page, pageName);
        });
    }
    auto bytes = ReadFile(file);
    if (!bytes)
        throw ContentError(file.string() + ": cannot be read");
    return FromBytes(std::move(*bytes), file.string());
}

std::shared_ptr<AssetBundle> AssetBundle::FromBytes(std::string bytes, std::string name)
{
    // The source reads from `bytes` without copying or owning them. As a parameter, they outlive
    // the archive, which is a local.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
    const Archive archive = ArchiveOf(bytes.empty() ? nullptr : zip_open_from_source(source, ZIP_RDONLY, nullptr));
    // The archive takes over the source only if opening succeeds; otherwise it has to be freed
    // here.
    if (!archive)
        zip_source_free(source);
    auto files = Unzip(archive.get(), name);
    return FromFiles(files, name, [&](const std::string& page, const std::string& pageName) {
        // An unknown name makes an empty entry, so a missing and an empty page fail alike.
        std::string& png = files[page];
        if (png.empty())
            throw ContentError(pageName + ": no such image");
        return PngBytes(std::move(png));
    });
}

std::shared_ptr<AssetBundle>
AssetBundle::FromFiles(std::map<std::string, std::string>& files, const std::string& name,
                       const std::function<PngBytes(const std::string& file, const std::string& name)>& takePage)
{
    auto content = std::make_unique<Content>();
    for (auto& [file, data] : files) {
        if (file.ends_with(".xml"))
            content->Add(file, AssetKind::Document).xml = std::move(data);
        else if (file.ends_with(".ogg"))
            content->AddAsset<Sound>(file).ogg = std::move(data);
        else if (file.ends_with(".txt") || file.ends_with(".bytes"))
            content->AddAsset<TextAsset>(file).bytes = std::move(data);
    }
    // Without an index the bundle simply has no sprites.
    if (const auto index = files.find(std::string(kSpriteIndex)); index != files.end()) {
        const auto pages = json::Parse(index->second);
        if (!pages)
            throw ContentError(fmt::format("{}: {} is broken", name, kSpriteIndex));
        for (const Json& page : *pages)
            content->AddSprites(page, takePage, name);
    }
    // Listed only at the very end, so a bundle that throws while it is read never counts as open.
    return OpenBundles().emplace_back(new AssetBundle(std::move(content)));
}

void AssetBundle::CloseAll(bool destroyTemplates)
{
    // Takes the list away first, because Close erases from it and would upset the loop. The local
    // copy also keeps each bundle alive during its Close.
    for (const auto& bundle : std::exchange(OpenBundles(), {}))
        bundle->Close(destroyTemplates);
}

void AssetBundle::Close(bool destroyTemplates)
{
    // Assets already handed out live on through their shared pointers. Templates stay with the
    // stage unless they are destroyed here.
    for (const auto& [key, entry] : std::exchange(mContent->entries, {})) {
        if (destroyTemplates && entry.root)
            entry.root->Destroy();
    }
    // Must come last: this may drop the last share of the bundle and delete it.
    std::erase_if(OpenBundles(), [this](const auto& bundle) { return bundle.get() == this; });
}

bool AssetBundle::Has(std::string_view path, AssetKind kind) const
{
    return mContent->Find(path, kind) != nullptr;
}

std::vector<std::string> AssetBundle::Paths(AssetKind kind, std::string_view folder) const
{
    // The slash keeps "UI" from matching "uikit/menu". An empty folder gives an empty prefix,
    // which matches every path of the kind.
    const std::string prefix = ToLower(folder) + (folder.empty() || folder.ends_with('/') ? "" : "/");
    std::vector<std::string> paths;
    // Keys with the same prefix lie next to each other, so the walk starts at the first and stops
    // at the first that differs.
    for (auto at = mContent->entries.lower_bound({kind, prefix});
         at != mContent->entries.end() && at->first.first == kind && at->first.second.starts_with(prefix); ++at)
        paths.push_back(at->second.path);
    return paths;
}

std::vector<std::string> AssetBundle::AssetNames() const
{
    std::vector<std::string> names;
    for (const auto& [key, entry] : mContent->entries) {
        // Documents outside the scenes folder; sprites, sounds and texts are not listed.
        if (!key.second.starts_with("scenes/") && key.first == AssetKind::Document)
            names.push_back(entry.path);
    }
    return names;
}

std::vector<std::string> AssetBundle::SceneNames() const
{
    std::vector<std::string> names = Paths(AssetKind::Document, "Scenes");
    std::ranges::transform(names, names.begin(), LastPart);
    return names;
}

// The markup belongs to the bundle, so the pointer is good only until it is closed.
const Markup* AssetBundle::Document(std::string_view path)
{
    Content::Entry* entry = mContent->Find(path, AssetKind::Document);
    if (entry && !entry->markup)
        entry->markup = Markup::Parse(entry->xml, "assets/resources/" + entry->path + ".xml");
    return entry ? &*entry->markup : nullptr;
}

Ref<Node> AssetBundle::LoadTemplate(std::string_view path)
{
    const Content::Entry* entry = mContent->Built(path, *this);
    // Also null when the document describes an asset or could not be built.
    return entry ? entry->root : nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view path, AssetKind kind)
{
    const Content::Entry* entry =
        kind == AssetKind::Document ? mContent->Built(path, *this) : mContent->Find(path, kind);
    return entry ? entry->asset : nullptr;
}

} // namespace engine
