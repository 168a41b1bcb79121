/*
 * Bakes a small content folder, written afresh for each test, and checks what comes out by loading
 * it as the game does or by reading the list of bundles. The constructor writes sound input; a
 * test adds or breaks files with Write, calls Bake, and then mounts the package or opens a served
 * bundle. Mounts and open bundles are shared by the process, so they are released after each test.
 */
#include "tools/baker/Baker.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Unmount.h"
#include "engine/core/Files.h"
#include "engine/scene/Markup.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

using namespace engine;

namespace {

class Baker : public testing::Test {
protected:
    Baker()
    {
        Write("art/shared.svg", "<svg/>");
        // The pose moves the whole drawing by -8 in y over two frames, which the first test finds
        // again as a shift of 8 upwards.
        Write(
            "art/poses.xml",
            R"(<Rigs><Rig name="r"><Animation name="Hop" frames="2"><Pose part="all" y="0:0 1:-8"/></Animation></Rig></Rigs>)");
        Write("bundles.csv", "name,pack,resources\nunit,1,Unit\n");
        Write("texts/a.csv", "name,id,en-US\nHello,7,\"Hello, you\"\n");
        Write("resources/Unit/Art.svg",
              R"(<svg viewBox="0 0 40 40" data-rig="r"><rect x="10" y="20" width="20" height="20"/></svg>)");
        Write("resources/Icons/_sheet.svg", R"(<svg><symbol id="dot" viewBox="0 0 8 4" data-border="1 2 3 0"/></svg>)");
    }

    /// What a test mounted or opened of its folder would outlive it.
    ~Baker() override
    {
        // This body runs before mFolder is destroyed, so the files are let go while the folder
        // still exists.
        AssetBundle::CloseAll(true);
        Unmount();
    }

    void Write(const std::string& file, std::string_view text)
    {
        // A failed assertion leaves only this function; the test itself carries on.
        ASSERT_TRUE(ReplaceFile(mFolder / "assets" / file, text));
    }
    void Bake() { tools::Bake(mFolder / "assets", mFolder / "out"); }
    std::filesystem::path Served(const char* file)
    {
        return mFolder / "out/server/Prod/01.02.16/AssetBundles/Android" / file;
    }

    TempFolder mFolder;
};

} // namespace

TEST_F(Baker, SortsSpritesIntoBundlesAndPosesUnits)
{
    Bake();
    Resources::Mount(mFolder / "out/packaged.zip");
    EXPECT_EQ(Resources::Load<Sprite>("Icons/dot")->size, Vec2(8, 4));
    // The drawing gives its border as 1 2 3 0, and the second and fourth numbers change places in
    // the sprite.
    EXPECT_EQ(Resources::Load<Sprite>("Icons/dot")->border, Vec4(1, 0, 3, 2));
    // The row in bundles.csv sends the folder Unit to a bundle, so its art must be missing until
    // that bundle is opened.
    EXPECT_FALSE(Resources::TryLoad<Sprite>("Unit/Art"));

    AssetBundle::Open(Served("unit"));
    const auto frames = Resources::LoadAll<Sprite>("Unit/Art/Hop");
    ASSERT_EQ(frames.size(), 2u);
    // The square covers 10 to 30 across and rests on the lower edge of the 40 high drawing. With a
    // margin of one on each side that gives 9, -1 and a size of 22, measured upwards; the second
    // frame lies 8 higher, at 7.
    EXPECT_EQ(frames[0]->covered, (Rect{9, -1, 22, 22}));
    EXPECT_EQ(frames[1]->covered, (Rect{9, 7, 22, 22}));
}

TEST_F(Baker, ChangesAVersionOnlyWithItsBundle)
{
    const auto listAfterBaking = [this] {
        Bake();
        return Split(ReadFile(Served("BundleInfo.txt")).value(), '\n');
    };
    const auto first = listAfterBaking();
    // The second bake runs over the output of the first, and unchanged input must give the same
    // versions.
    EXPECT_EQ(listAfterBaking(), first);

    Write("resources/Unit/Data.xml", "<Node/>");
    const auto second = listAfterBaking();
    EXPECT_THAT(second[2], testing::AllOf(testing::StartsWith("unit="), testing::Ne(first[2])));
    EXPECT_EQ(second[3], first[3]);
}

TEST_F(Baker, NamesTheBrokenFile)
{
    const char* cases[][3] = {
        {"resources/Bad.svg", "<svg>\n<g></svg>", "Bad.svg:2"},
        {"resources/Bad.svg", "<svg/>", "Bad.svg: Bad needs a viewBox"},
        {"resources/Bad.xml", "<Node>\n\n<Text></Node>", "Bad.xml:3"},
        {"texts/b.csv", "name,id,en-US\nOther,7,Taken\n", "b.csv:2"},
        {"design/heroes.csv", "id,name\n# Remark\none,Pippa\n", "heroes.csv:3"},
        {"atlases.csv", "atlas,resources\nUnit,Icons/gone\n", "atlases.csv:2: no drawing Icons/gone"},
        {"atlases.csv", "atlas,resources\nUnit,\n", "atlases.csv:2"},
    };
    for (const auto& [file, text, message] : cases) {
        Write(file, text);
        EXPECT_THAT([this] { Bake(); }, testing::ThrowsMessage<ContentError>(testing::HasSubstr(message)));
        // The file is removed so that the next case fails by its own fault and not by this one.
        std::filesystem::remove(mFolder / "assets" / file);
    }
}

TEST_F(Baker, PutsTheDrawingsThatJoinAnotherFolderOntoItsPages)
{
    constexpr std::string_view kSquare = R"(<svg viewBox="0 0 8 8"><rect width="8" height="8"/></svg>)";
    Write("resources/Other/ring.svg", kSquare);
    // The cross differs in size from the ring, so it cannot share the ring's place on a page as a
    // twin.
    Write("resources/Other/cross.svg", R"(<svg viewBox="0 0 6 6"><rect width="6" height="6"/></svg>)");
    Write("atlases.csv", "atlas,resources\nIcons,Other/ring\n");
    Bake();
    Resources::Mount(mFolder / "out/packaged.zip");
    // Sprites on one page share one texture, so comparing the textures tells whether they were
    // packed together.
    const auto pageOf = [](const char* sprite) { return Resources::Load<Sprite>(sprite)->texture; };
    EXPECT_EQ(pageOf("Icons/dot"), pageOf("Other/ring"));
    EXPECT_NE(pageOf("Icons/dot"), pageOf("Other/cross"));
}
