/*
 * Turns a folder of source assets into zipped bundles, one packaged archive and a list that gives
 * each bundle's version, pack and dependencies. Baker::Run reads the tables first, since they
 * decide which bundle and atlas each resource goes to, then sorts the resources, adds the
 * databases and renders the atlases. Each stage fills the Files maps of the bundles, and only then
 * are those zipped and written. Bad input raises ContentError or a table failure, which ends the
 * bake.
 */
#include "tools/baker/Baker.h"

#include "engine/core/Files.h"
#include "engine/core/Strings.h"
#include "tools/baker/Archive.h"
#include "tools/baker/Atlas.h"
#include "tools/baker/Drawing.h"
#include "tools/baker/Tables.h"
#include "tools/common/Csv.h"
#include "tools/common/TempFolder.h"

#include <fmt/core.h>

#include <future>
#include <semaphore>
#include <set>
#include <thread>

namespace tools {
namespace {

namespace fs = std::filesystem;
using engine::ContentError;
using engine::Json;

constexpr std::string_view kBundleFolder = "server/Prod/01.02.16/AssetBundles/Android";
/// Raise it when the same drawings would now be baked differently.
constexpr int kAtlasFormat = 2;
/// The databases are asked for by name, and belong to no pack that is downloaded as a whole.
constexpr int kNoPack = 0;

// One archive in the making. Only `files` is zipped: `atlases` holds drawings until AddPages turns
// them into page images and an index there, and `folders` only decides what SortResources puts in.
struct Bundle {
    std::string name;
    int pack = kNoPack;
    std::vector<std::string> folders;
    std::vector<std::string> dependencies;
    Files files;
    /// The drawings of each atlas, by resource path.
    std::map<std::string, Files> atlases;

    bool Claims(const std::string& path) const
    {
        // The slash added to both sides makes only whole path parts match: "UI/Kit" claims
        // "ui/kit/Star" and a resource named "UI/Kit" itself, but not "UI/Kitchen".
        const std::string key = engine::ToLower(path) + "/";
        return std::ranges::any_of(folders,
                                   [&](const auto& folder) { return key.starts_with(engine::ToLower(folder) + "/"); });
    }
};

std::string ReadSource(const fs::path& path)
{
    auto bytes = engine::ReadFile(path);
    if (!bytes)
        throw ContentError(path.string() + ": cannot be read");
    return std::move(*bytes);
}

/// Sprites that are drawn together share an atlas: a posed unit, or a folder two levels down.
std::string AtlasOf(const std::string& path, const std::string& svg)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    if (engine::Contains(svg, "data-rig="))
        return path;
    // "UI/Kit/Icons/Star" has the folder "UI/Kit/Icons", cut at its second slash to "UI/Kit". A
    // folder with fewer slashes stays whole: if there is none, npos + 1 wraps to 0, the second
    // search fails too, and substr takes everything.
    return path.starts_with("Bundles/") ? folder : folder.substr(0, folder.find('/', folder.find('/') + 1));
}

/// Replaces each <include href="resource path"/> by what lies inside the root of that drawing.
std::string WithIncludes(std::string svg, const fs::path& resources)
{
    constexpr std::string_view kOpening = "<include href=\"";
    // The match is on plain text, so an include with other spacing, or another attribute before
    // href, stays in the drawing unchanged.
    for (auto at = svg.find(kOpening); at != std::string::npos; at = svg.find(kOpening, at)) {
        const auto name = at + kOpening.size();
        const std::string other = ReadSource(resources / (svg.substr(name, svg.find('"', name) - name) + ".svg"));
        // The content starts after the root's opening tag and ends at the last closing one, so svg
        // elements nested inside come along whole.
        const auto first = other.find('>', other.find("<svg")) + 1;
        const std::string inside = other.substr(first, other.rfind("</svg>") - first);
        svg.replace(at, svg.find('>', name) + 1 - at, inside);
        // Going on after the inserted text leaves any include inside it unexpanded, and keeps a
        // drawing that includes itself from looping for ever.
        at += inside.size();
    }
    return svg;
}

class Baker {
public:
    Baker(const fs::path& assets, const fs::path& output)
        : mAssets(assets),
          mOutput(output), mSharedArt{ReadSource(assets / "art/shared.svg"), ReadSource(assets / "art/poses.xml")}
    {
    }

    // The order matters. AddAtlases holds pointers into mBundles, so AddDatabases must have
    // finished growing it, and the packaged archive can be zipped only once its atlas pages are
    // in.
    void Run()
    {
        ReadBundleTable();
        ReadJoinedAtlases();
        SortResources();
        AddDatabases();
        AddAtlases();
        WriteIfChanged(mOutput / "packaged.zip", Zip(mPackaged.files));
        WriteBundles();
    }

private:
    void ReadBundleTable()
    {
        const Csv table = Csv::Read(mAssets / "bundles.csv");
        std::set<std::string> names;
        for (const Csv::Row& row : table.rows) {
            const std::string name = table.Cell(row, "name");
            const auto pack = engine::ParseNumber<int>(table.Cell(row, "pack"));
            if (!pack || name.empty() || name != engine::ToLower(name) || !names.insert(name).second)
                table.Fail(row.line, "a bundle needs a lower-case name of its own and a pack number");
            mBundles.push_back({name, *pack, engine::SplitWords(table.Cell(row, "resources")),
                                engine::SplitWords(table.Cell(row, "dependencies"))});
        }
        // A second pass, so that a row may depend on a bundle listed further down. Only names from
        // this table count, since the databases join mBundles later.
        for (const Csv::Row& row : table.rows) {
            for (const std::string& dependency : engine::SplitWords(table.Cell(row, "dependencies"))) {
                if (!names.contains(dependency))
                    table.Fail(row.line, "no bundle " + dependency);
            }
        }
    }

    /// Sprites that a screen draws beside those of another folder go onto that folder's pages, so that drawing them
    /// decodes no page of their own.
    void ReadJoinedAtlases()
    {
        // The table is optional; without it AtlasOf alone picks the atlases.
        const fs::path file = mAssets / "atlases.csv";
        if (!fs::exists(file))
            return;
        const Csv table = Csv::Read(file);
        for (const Csv::Row& row : table.rows) {
            const std::string atlas = table.Cell(row, "atlas");
            const std::vector<std::string> resources = engine::SplitWords(table.Cell(row, "resources"));
            if (atlas.empty() || resources.empty())
                table.Fail(row.line, "a row needs an atlas and the resources that join it");
            for (const std::string& resource : resources)
                mJoined.push_back({resource, atlas, file.string() + ":" + std::to_string(row.line)});
        }
    }

    std::string AtlasFor(const std::string& path, const std::string& svg)
    {
        const std::string key = engine::ToLower(path);
        // The first matching row wins and is marked as used. If "UI/Kit" stands before
        // "UI/Kit/Star", the second row never matches, and SortResources then reports it as having
        // no drawing.
        for (JoinedAtlas& joined : mJoined) {
            const std::string resource = engine::ToLower(joined.resource);
            if (key == resource || key.starts_with(resource + "/")) {
                joined.isUsed = true;
                return joined.atlas;
            }
        }
        return AtlasOf(path, svg);
    }

    void SortResources()
    {
        const fs::path root = mAssets / "resources";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path file = entry.path().lexically_relative(root);
            const std::string path = fs::path(file).replace_extension();
            // The first bundle in table order takes the resource, so a narrow folder must be
            // listed before a wider one that contains it. What nobody claims goes into the
            // packaged archive.
            const auto owner =
                std::ranges::find_if(mBundles, [&](const Bundle& bundle) { return bundle.Claims(path); });
            Bundle& bundle = owner == mBundles.end() ? mPackaged : *owner;

            const std::string extension = file.extension();
            if (extension == ".svg") {
                const std::string svg = ReadSource(entry);
                // Includes are expanded before storing, so the cache key in Atlas changes with an
                // included drawing too. AtlasFor sees the text before that, and its atlas name
                // counts only within this bundle: a join cannot bring drawings of two bundles
                // together.
                bundle.atlases[AtlasFor(path, svg)][path] = WithIncludes(svg, root);
            } else if (extension == ".xml" || extension == ".ogg" || extension == ".txt") {
                const std::string& bytes = bundle.files[file] = ReadSource(entry);
                // The parsed result is dropped, and the bundle keeps the text as it was read.
                if (extension == ".xml")
                    engine::Markup::Parse(bytes, entry.path());
            }
        }
        for (const JoinedAtlas& joined : mJoined) {
            if (!joined.isUsed)
                throw ContentError(joined.where + ": no drawing " + joined.resource);
        }
    }

    void AddDatabases()
    {
        const TempFolder folder;
        // One name serves as both the temporary file and the bundle. The bytes are read here,
        // while the folder still exists, and the pack stays at kNoPack.
        const auto add = [&](const std::string& name, const std::string& asset) {
            mBundles.push_back(
                {.name = name, .files = {{"Bundles/Databases/" + asset + "/sqlite.bytes", ReadSource(folder / name)}}});
        };
        BakeDesignDatabase(mAssets / "design", folder / "design");
        add("design", "Design");

        const auto texts = ReadTexts(mAssets / "texts");
        // A locale gets a database as soon as one text has wording in it. For example, "pt-BR"
        // becomes the asset "Locale_pt_BR" in the bundle "locale_pt_br".
        std::set<std::string> locales;
        for (const TextEntry& text : texts) {
            for (const auto& [locale, wording] : text.wording)
                locales.insert(locale);
        }
        for (const std::string& locale : locales) {
            const std::string asset = "Locale_" + engine::ReplaceAll(locale, "-", "_");
            BakeLocaleDatabase(texts, locale, folder / engine::ToLower(asset));
            add(engine::ToLower(asset), asset);
        }
    }

    Json Atlas(const Files& drawings) const
    {
        // Whatever shapes the pages must go into this string, or an old cached result would be
        // used after a change. Code changes count only through kAtlasFormat.
        std::string inputs = fmt::format("{}{}{}", kAtlasFormat, mSharedArt.definitions, mSharedArt.poses);
        for (const auto& [path, svg] : drawings)
            inputs.append(path).append(svg);
        const fs::path cached = mOutput / "cache" / fmt::format("{:016x}", std::hash<std::string>()(inputs));
        if (const auto bytes = engine::ReadFile(cached)) {
            // With exceptions turned off, a damaged cache file parses to a discarded value, which
            // is not an array, so the atlas is drawn again.
            if (Json pages = Json::from_msgpack(*bytes, true, false); pages.is_array())
                return pages;
        }

        std::vector<Picture> pictures;
        for (const auto& [path, svg] : drawings)
            std::ranges::move(RenderDrawing(svg, path, mSharedArt), std::back_inserter(pictures));
        Json pages = PackAtlas(pictures);
        std::string bytes;
        Json::to_msgpack(pages, bytes);
        WriteIfChanged(cached, bytes);
        return pages;
    }

    void AddAtlases()
    {
        // Each atlas gets a thread of its own, but only as many work at once as there are cores.
        // hardware_concurrency may return 0, which would leave every task waiting.
        std::counting_semaphore<> cores(std::max(1u, std::thread::hardware_concurrency()));
        const auto onFreeCore = [&](const Files* drawings) {
            cores.acquire();
            // A shared_ptr runs its deleter even for a null pointer, so the core is given back on
            // return and on an exception alike.
            const std::shared_ptr<void> release(nullptr, [&](void*) { cores.release(); });
            return Atlas(*drawings);
        };
        // Declared after the semaphore so that it is destroyed first: futures from std::async wait
        // for their tasks, which still need the semaphore if AddPages throws. The keys are
        // addresses, so mBundles must not grow meanwhile.
        std::map<Bundle*, std::vector<std::future<Json>>> work;
        const auto start = [&](Bundle& bundle) {
            for (const auto& [name, drawings] : bundle.atlases)
                work[&bundle].push_back(std::async(std::launch::async, onFreeCore, &drawings));
        };
        start(mPackaged);
        std::ranges::for_each(mBundles, start);
        for (auto& [bundle, atlases] : work)
            AddPages(*bundle, atlases);
    }

    static void AddPages(Bundle& bundle, std::vector<std::future<Json>>& atlases)
    {
        Json index = Json::array();
        std::set<std::string> paths;
        // Results are taken in order of atlas name, whichever finishes first, so page numbers do
        // not depend on timing. get() also passes on an exception from the task.
        for (auto& atlas : atlases) {
            for (Json& page : atlas.get()) {
                for (const Json& sprite : page["sprites"]) {
                    // Paths are compared without case, so "UI/Star" and "ui/star" in one bundle
                    // count as the same sprite.
                    if (!paths.insert(engine::ToLower(engine::json::String(sprite, "path"))).second)
                        throw ContentError("assets/resources/" + engine::json::String(sprite, "path") +
                                           ": drawn twice");
                }
                const std::string file = fmt::format("atlas/{}.png", index.size());
                // This refers to bytes inside the page, so they must be copied out before the
                // member is erased.
                const auto& png = page["png"].get_binary();
                bundle.files[file].assign(reinterpret_cast<const char*>(png.data()), png.size());
                page.erase("png");
                page["file"] = file;
                index.push_back(std::move(page));
            }
        }
        bundle.files["sprites.json"] = index.dump();
    }

    void WriteBundles() const
    {
        const fs::path folder = mOutput / kBundleFolder;
        // One line per bundle, with the databases last: name=version,pack and then any
        // dependencies, as in "ui=52,3,fonts". The version runs from 1 to 1,000,000,000 and is
        // never 0.
        std::string lines;
        std::size_t total = 0;
        for (const Bundle& bundle : mBundles) {
            if (bundle.files.empty())
                throw ContentError(
                    fmt::format("{}: nothing goes into {}", (mAssets / "bundles.csv").string(), bundle.name));
            const std::string bytes = Zip(bundle.files);
            WriteIfChanged(folder / bundle.name, bytes);
            total += bytes.size();

            // A bundle's version follows from its bytes, so it changes exactly when they do.
            lines +=
                fmt::format("{}={},{}", bundle.name, std::hash<std::string>()(bytes) % 1'000'000'000 + 1, bundle.pack);
            for (const std::string& dependency : bundle.dependencies)
                lines += "," + dependency;
            lines += '\n';
        }
        WriteIfChanged(folder / "BundleInfo.txt", fmt::format("1\n{}\n{}", total, lines));
        // Comes last, so a bundle that turns out empty stops the bake before older files are
        // removed.
        RemoveUnlisted(folder);
    }

    void RemoveUnlisted(const fs::path& folder) const
    {
        for (const fs::path& file : FilesIn(folder, "")) {
            if (std::ranges::find(mBundles, file.filename().string(), &Bundle::name) == mBundles.end())
                fs::remove(file);
        }
    }

    // One resource from a row of the atlas table. `where` keeps the file and line for the error
    // raised when AtlasFor never sets isUsed.
    struct JoinedAtlas {
        std::string resource;
        std::string atlas;
        std::string where;
        bool isUsed = false;
    };

    fs::path mAssets;
    fs::path mOutput;
    SharedArt mSharedArt;
    // Has no name and stays out of mBundles, so neither the bundle list nor its total size
    // includes it.
    Bundle mPackaged;
    std::vector<Bundle> mBundles;
    std::vector<JoinedAtlas> mJoined;
};

} // namespace

void Bake(const fs::path& assets, const fs::path& output)
{
    Baker(assets, output).Run();
}

} // namespace tools
