// Loads all baked content as the game would, and reports every reference that leads nowhere.

#include "app/Prelude.h"
#include "engine/animation/Animator.h"
#include "engine/scene/TemplateBuilder.h"
#include "tools/check/DesignCheck.h"
#include "tools/check/FixedContent.h"
#include "tools/common/TextList.h"
#include "tools/common/Tool.h"

#include <set>

namespace {

// Does all its work in the constructor and keeps the outcome in one ordered set. Faults arrive
// there in two ways: as strings returned by the design and fixed content checks, and as logged
// lines caught by the subscription. The set sorts them and reports a repeated line once.
class ContentCheck {
public:
    explicit ContentCheck(const std::filesystem::path& assets)
    {
        // Must be filled before the documents are walked, because CheckTexts compares against it.
        for (const tools::TextEntry& text : tools::ReadTexts(assets / "texts"))
            mTexts.insert(text.name);
        Log::SetConsoleLevel(Log::Severity::Missing);
        Resources::Mount(Resources::ContentFolder() / "packaged.zip", AssetBundle::Reading::Whole);
        // Goes through all subfolders too, and opens just the files without an extension as
        // bundles. This precedes the checks below, which need all content mounted.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Resources::ContentFolder() / "server")) {
            if (entry.is_regular_file() && !entry.path().has_extension())
                AssetBundle::Open(entry);
        }
        for (const std::string& path : Resources::List("", AssetKind::Document))
            Contained([&] { CheckDocument(path); });
        for (std::string& fault : CheckDesign(assets))
            mFaults.insert(std::move(fault));
        for (std::string& fault : CheckFixedContent())
            mFaults.insert(std::move(fault));
    }

    std::vector<std::string> Faults() const { return {mFaults.begin(), mFaults.end()}; }

private:
    void CheckDocument(const std::string& path)
    {
        const Markup& file = *Resources::Document(path);
        // Skipped here as a document of its own. CheckFixedContent still loads such a template by
        // name, as with UI/Heroes/_RosterCell.
        if (file.name == "Styles" || std::filesystem::path(path).filename().string().starts_with('_'))
            return;
        // Texts are checked after expansion, so that attributes which only appear in the expanded
        // markup are covered too.
        const Markup expanded = file.Expanded(&Resources::Document);
        CheckTexts(expanded);
        if (expanded.name == "Scene") {
            // A scene can have several roots. Any other document is loaded as a single node, and
            // one that yields no node has only its texts checked.
            for (const auto& root : TemplateBuilder::BuildScene(expanded))
                CheckAnimators(*root, file);
        } else if (const Ref<Node> root = Resources::TryLoad<Node>(path)) {
            CheckAnimators(*root, file);
        }
    }

    void CheckTexts(const Markup& element)
    {
        for (const auto& attribute : element.attributes) {
            // The names in mTexts have no @, so "@title" is looked up as "title".
            if (attribute.value.starts_with('@') && !mTexts.contains(attribute.value.substr(1)))
                Contained([&] { element.Fail("no text " + attribute.value); });
        }
        for (const Markup& child : element.children)
            CheckTexts(child);
    }

    static void CheckAnimators(const Node& root, const Markup& file)
    {
        for (const Ref<Animator>& animator : root.GetAllInChildren<Animator>(true)) {
            for (const std::string& track : animator->BrokenReferences())
                Contained([&] {
                    // The fault is raised on the document's root element, so the node's path is
                    // what tells one animator from another.
                    file.Fail(Format("the animator on {0} cannot set {1}", animator->GetNode().Path(), track));
                });
        }
    }

    std::set<std::string> mTexts;
    std::set<std::string> mFaults;
    // Declared after mFaults, so that it starts listening once the set exists and stops before the
    // set is destroyed. As a member it is also active before the constructor's body mounts
    // anything.
    Log::Subscription mLog{[this](Log::Severity severity, std::string_view line) {
        if (severity >= Log::Severity::Error)
            mFaults.emplace(line);
    }};
};

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool(argc, argv, 1, "ASSETS-FOLDER", [](const auto& args) {
        // Faults returns copies, so they outlive the temporary ContentCheck. All of them go into
        // one exception, one to a line.
        if (const auto faults = ContentCheck(args[0]).Faults(); !faults.empty())
            throw ContentError(Join(faults, "\n"));
    });
}
