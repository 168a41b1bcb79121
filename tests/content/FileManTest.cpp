/*
 * Drives FileMan against a running content server and checks what it loads, caches, logs and
 * reports. A test usually publishes a bundle list with its files, has the manager read it,
 * requests bundles and then runs frames until the outcome must be there. Requests and retries make
 * progress while frames run, so the lengths passed to Run are part of what is tested. What is
 * served, the bundle cache, the stored preferences and the manager in FileMan::self are the shared
 * state, and a restart rebuilds the manager while the other three stay.
 */
#include "app/Game.h"
#include "app/LocalDataManager.h"
#include "content/BundleCache.h"
#include "content/Locale.h"
#include "content/design/SQLiteService.h"
#include "engine/scene/Scenes.h"
#include "engine/widgets/Image.h"
#include "platform/Preferences.h"
#include "platform/services/ExpansionFiles.h"
#include "tests/content/ContentServerFixture.h"
#include "ui/widgets/UILoadSpriteFromURL.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Adds a way to publish lists, restart the manager and record finished packs to the server
// fixture.
class FileManTest : public ContentServerFixture {
protected:
    /// Serves a list of these lines, and a sound bundle under each name that has none yet.
    void Publish(const std::vector<std::string>& lines, int format = 1)
    {
        // The first line is the format, the second a 0, and the bundles follow, so
        // Publish({"a=1,1"}) serves "1\r\n0\na=1,1\n". The line endings are mixed, so the reader
        // has to cope with both kinds.
        Serve(FileMan::kBundleInfoName, Format("{0}\r\n0\n{1}\n", format, Join(lines, "\n")));
        for (const std::string& line : lines) {
            // Names that are not valid get no file, which keeps a line such as "../victim=1,1"
            // from writing outside the served folder. A file that exists is left as it is, so the
            // baked bundles keep their real contents, but one that a test removed comes back with
            // the next Publish.
            const std::string name(SplitOnce(line, '=').first);
            if (IsValidBundleName(name) && !std::filesystem::exists(Served(name)))
                Serve(name, mSoundBundle);
        }
    }

    // Stands for a new start of the program within one process. The bundles are unloaded while the
    // old manager still exists, and the preferences are read again before the new one is made.
    static void Restart()
    {
        FileMan::self->UnloadAllBundles();
        FileMan::self->GetNode().Destroy();
        platform::Preferences::Reload();
        FileMan::Init();
        ReadList();
    }

    // Looks for the file of exactly this version and says nothing of its contents or of whether
    // the bundle is loaded.
    static bool IsCached(const std::string& name, int version)
    {
        return std::filesystem::exists(BundleCache::PathOf(name, version));
    }

    // The handler is added before the first pack is queued, so a pack that completes at once is
    // recorded too. Each call adds another handler, so a second call in one test would record
    // completions twice.
    void QueuePacks(std::initializer_list<int> packs)
    {
        FileMan::self->BundlePackDownloadComplete.Add([this](int pack) { completed.push_back(pack); });
        FileMan::self->SetIsReadyForDownloadingBundles(true);
        for (const int pack : packs)
            FileMan::self->LoadBundlesFromInfo(pack);
    }

    // Read once the base class has copied the content and set up FileMan, and before the test body
    // can change what is served.
    const std::string mSoundBundle = ReadFile(Served("locale_en_us")).value();
    std::vector<int> completed;
    LogCapture log;
};

TEST_F(FileManTest, ASecondStartDownloadsOnlyWhatChangedAndClearsTheOldCopies)
{
    Publish({"same=1,1", "changed=3,1", "dropped=1,1"});
    ReadList();
    // The list says "same" and the request "Same", so the lookup must not depend on case.
    ASSERT_TRUE(Fetch("Same") && Fetch("changed") && Fetch("dropped"));

    Publish({"same=1,1", "changed=4,1"});
    // This has to follow Publish, which would put the file back. With nothing left to download,
    // the later fetch of "same" can succeed only from the cache.
    std::filesystem::remove(Served("same"));
    Restart();
    EXPECT_FALSE(IsCached("changed", 3));
    EXPECT_FALSE(IsCached("dropped", 1));
    EXPECT_TRUE(Fetch("same"));
    EXPECT_TRUE(Fetch("changed"));
    EXPECT_TRUE(IsCached("changed", 4));
    // Names and versions are parallel arrays in the order of the list, and the dropped bundle has
    // left both.
    EXPECT_EQ(platform::Preferences::GetString("AssetBundles"), R"({"mBundles":["same","changed"],"mVersions":[1,4]})");
}

TEST_F(FileManTest, ACutOffOrCorruptBundleIsNeverKept)
{
    Publish({"a=1,1"});
    ReadList();
    std::string corrupt = mSoundBundle;
    // The flipped bits change the byte whatever it was and keep the length, so a check of the size
    // alone would not notice.
    corrupt[corrupt.size() / 2] ^= 0x55;
    for (const std::string& bytes : {mSoundBundle.substr(0, mSoundBundle.size() - 9), corrupt, std::string()}) {
        Serve("a", bytes);
        EXPECT_FALSE(Fetch("a"));
        // Time for further attempts while the served bytes are still bad; none of them may leave a
        // file in the cache.
        Run(1.5);
        EXPECT_FALSE(IsCached("a", 1));
    }
    // No new request is made here: the ones that failed must still be pending and succeed by
    // themselves.
    Serve("a", mSoundBundle);
    Run(1.5);
    EXPECT_TRUE(FileMan::self->GetBundle("a")->IsLoaded());

    // Now the cached copy is the damaged one. The fetch after the restart has to notice that,
    // download the bundle again and overwrite the copy.
    ASSERT_TRUE(ReplaceFile(BundleCache::PathOf("a", 1), corrupt));
    Restart();
    EXPECT_TRUE(Fetch("a"));
    EXPECT_EQ(ReadFile(BundleCache::PathOf("a", 1)), mSoundBundle);
}

TEST_F(FileManTest, ItKeepsTryingUntilTheServerIsBack)
{
    server.reset();
    FileMan::self->LoadBundleInfo(nullptr);
    EXPECT_FALSE(Fetch("design"));
    // With the half second inside Fetch this makes 11.5 seconds, and three errors in that time fit
    // attempts at about 0, 5 and 10 seconds.
    Run(11);
    EXPECT_EQ(log.Count("LoadBundleInfo error"), 3);

    // Also rewrites and rereads the client settings, so that the next attempt finds the new
    // server. Neither the list nor the bundle is requested again.
    StartServer();
    Run(6);
    EXPECT_TRUE(FileMan::self->GetBundle("design")->IsLoaded());
}

TEST_F(FileManTest, AnUnreadableListLeavesNoneInUseUntilOneCanBeRead)
{
    Publish({"good=1,1"});
    ReadList();
    ASSERT_TRUE(FileMan::self->HasBundle("good"));

    // A word stands where the format number belongs, so the whole list is refused and the names of
    // the earlier list go out of use with it.
    Serve(FileMan::kBundleInfoName, "one\n0\ngood=1,1\n");
    FileMan::self->LoadBundleInfo(nullptr);
    Run(1);
    // Exactly one message within a second: the next attempt must wait and not come with every
    // frame.
    EXPECT_EQ(log.Count("LoadBundleInfo failed to parse version"), 1);
    EXPECT_FALSE(FileMan::self->HasBundle("good"));

    Publish({"good=1,1"});
    Run(6);
    EXPECT_TRUE(FileMan::self->HasBundle("good"));
}

TEST_F(FileManTest, LinesThatLeadElsewhereOrMakeNoSenseAreSkipped)
{
    const std::filesystem::path victim = platform::Folders::InHome("victim");
    // The record of cached bundles leads out of the cache. Clearing old copies by that record must
    // not remove what lies there.
    platform::Preferences::SetString("AssetBundles", R"({"mBundles":["../victim"],"mVersions":[1]})");
    Publish({"../victim=1,1", "a/b=1,1", "a\\b=1,1", "=1,1", "bare", "odd=x,1", "good=1,1,needed", "needed=1,2,good"});
    ReadList();
    // All lines but the last two are malformed: three with a path in the name, one without a name,
    // one without "=" and one whose version is no number.
    EXPECT_EQ(log.Count("malformed line"), 6);
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_FALSE(Fetch("../victim"));
    // The two good lines name each other, so loading has to end despite the circle. Only "good" is
    // requested, and "needed" must come with it for all bundles to count as downloaded.
    EXPECT_TRUE(Fetch("good"));
    EXPECT_TRUE(FileMan::self->AllBundlesDownloaded());

    // A list in format 2 puts no bundle in use, yet it does not clear the cache as a readable list
    // without the name would.
    Publish({"good=1,1"}, 2);
    Restart();
    EXPECT_FALSE(FileMan::self->HasBundle("good"));
    EXPECT_TRUE(IsCached("good", 1));
}

TEST_F(FileManTest, TheCheckNoticesVersionsAndNamesButNotPacks)
{
    Publish({"a=1,1", "b=1,1"});
    ReadList();
    const auto needsUpdate = [&](const std::vector<std::string>& lines, int format = 1) {
        Publish(lines, format);
        std::optional<bool> answer;
        FileMan::self->CheckBundleInfo([&](bool needed) { answer = needed; });
        Run(0.2);
        // Throws if no answer came in time, so silence cannot pass for "no update needed".
        return answer.value();
    };
    // The order, the pack of b and its third field differ from the list that was read, but names
    // and versions agree.
    EXPECT_FALSE(needsUpdate({"b=1,3,a", "a=1,1"}));
    EXPECT_TRUE(needsUpdate({"a=1,1", "b=2,1"}));
    EXPECT_TRUE(needsUpdate({"a=1,1"}));
    EXPECT_TRUE(needsUpdate({"a=1,1", "b=1,1", "c=1,1"}));
    // Names and versions are those of the list read at first; the format alone differs.
    EXPECT_TRUE(needsUpdate({"a=1,1", "b=1,1"}, 2));
}

TEST_F(FileManTest, APackIsCompleteExactlyWhenItsOwnBundlesAre)
{
    Publish({"early=1,1", "other=1,9", "late=1,3"});
    std::filesystem::remove(Served("late"));
    ReadList();
    ASSERT_TRUE(Fetch("early") && Fetch("other"));

    // No line belongs to pack 2 or to pack 10, but only 2 is expected to be reported. Pack 9 has
    // its bundle and is not queued, so it must not appear either.
    QueuePacks({1, 2, 3, 10});
    Run(5);
    EXPECT_THAT(completed, ElementsAre(1, 2)) << "1 was fetched beforehand, 2 is empty and 3 is failing";
    EXPECT_TRUE(platform::Preferences::HasKey("MajorVersion"));

    Serve("late", mSoundBundle);
    Run(3);
    EXPECT_THAT(completed, ElementsAre(1, 2, 3));
    EXPECT_FALSE(FileMan::self->IsLoading());
}

TEST_F(FileManTest, TheStatusScanRunsTwiceASecond)
{
    Publish({"a=1,1"});
    ReadList();
    ASSERT_TRUE(Fetch("a"));
    // A request keeps the manager loading until the next scan; the frames between two scans are its period.
    const auto framesToScan = [] {
        FileMan::self->LoadBundle("a", nullptr);
        int frames = 0;
        // One frame at a time, as Run makes thirty of a second. The limit of 60 ends the loop with
        // a wrong count if no scan comes.
        for (; FileMan::self->IsLoading() && frames < 60; ++frames)
            Run(1.0 / 30);
        return frames;
    };
    // The first request falls anywhere between two scans, so its count is dropped. The following
    // ones start right after a scan and must take 15 frames, half a second.
    framesToScan();
    EXPECT_EQ(framesToScan(), 15);
    EXPECT_EQ(framesToScan(), 15);
}

TEST_F(FileManTest, APriorityRequestHoldsTheOthersBack)
{
    Publish({"urgent=1,1", "plain=1,1"});
    std::filesystem::remove(Served("urgent"));
    ReadList();
    FileMan::self->LoadBundle("urgent", nullptr, true);
    // The urgent bundle is missing on the server, so its request stays open and the plain one has
    // to wait although its file is there.
    EXPECT_FALSE(Fetch("plain"));

    Serve("urgent", mSoundBundle);
    Run(1.5);
    EXPECT_TRUE(FileMan::self->GetBundle("plain")->IsLoaded());
}

TEST_F(FileManTest, UnloadingInMidFetchFreesTheNameForTheNextRequest)
{
    Publish({"a=1,1"});
    ReadList();
    FileMan::self->LoadBundle(
        "a", [](FileMan::Bundle&) { FAIL() << "this request was unloaded"; }, true);
    // No frame has run since the request, so the fetch cannot have finished. The frames inside the
    // next Fetch would expose a callback that was kept by mistake.
    FileMan::self->UnloadAllBundles();
    EXPECT_TRUE(Fetch("a"));
    EXPECT_TRUE(Resources::TryLoad<Node>("UI/UI")) << "packaged content stays";
}

TEST_F(FileManTest, ASceneClosesItsBundleWithoutLeavingAnythingLoading)
{
    ReadList();
    // A world brings a root object, which is not what is tested here.
    Game::self = Resources::Instantiate("<Game active='false'/>")->Get<Game>();
    Game::self->GetNode().MakePersistent();
    // World3 comes from the baked list, as nothing is published here. The scene's name is
    // capitalised and its bundle's is not.
    FileMan::self->LoadScene("World3", true);
    EXPECT_TRUE(FileMan::self->IsLoading());
    Run(1.5);
    EXPECT_EQ(log.Count("Load Scene Complete World3"), 1);
    EXPECT_FALSE(FileMan::self->GetBundle("world3")->IsLoaded());
    EXPECT_FALSE(FileMan::self->IsLoading());
    EXPECT_TRUE(Fetch("world3"));
}

TEST_F(FileManTest, TheLogoWaitsForASoundExpansionFile)
{
    // Plays the platform's expansion files: an empty mainFile means that none has arrived, and
    // requests to fetch are just counted.
    struct Files : platform::ExpansionFiles {
        std::string Folder() const override { return "expansion"; }
        std::string MainFile(const std::string&) const override { return mainFile; }
        std::string PatchFile(const std::string&) const override { return {}; }
        void Fetch() override { ++fetches; }

        std::string mainFile;
        int fetches = 0;
    };
    Files& files = platform::ExpansionFiles::Install<Files>();
    Serve("damaged", "not a bundle");
    for (const char* arriving : {"damaged", "design"}) {
        files.mainFile.clear();
        Resources::Instantiate("<AndroidExpansionFileCheck/>");
        Run(2);
        // In the second pass this also shows that the damaged file of the first did not lead to
        // the logo.
        EXPECT_NE(Scenes::ActiveName(), "ZephLogo");
        files.mainFile = Served(arriving);
        Run(0.7);
    }
    EXPECT_EQ(Scenes::ActiveName(), "ZephLogo");
    EXPECT_EQ(files.fetches, 2);
}

TEST_F(FileManTest, ADownloadedPictureStaysThroughLaterFailures)
{
    Serve("picture", Resources::Load<Sprite>("Kit/gem")->texture->png.Bytes());
    const Ref<Node> node = Resources::Instantiate("<Image with='UILoadSpriteFromURL'/>");
    const auto shownAfter = [&](const char* name) {
        node->Get<UILoadSpriteFromURL>()->LoadImage(FileMan::GetBundleURL() + name);
        Run(0.2);
        return node->Get<Image>()->GetSprite();
    };
    const SpritePtr picture = shownAfter("picture");
    // Without this check, three empty sprites would compare equal and the test would pass.
    EXPECT_TRUE(picture);
    EXPECT_EQ(shownAfter("missing"), picture);
    EXPECT_EQ(shownAfter("design"), picture);
}

TEST_F(FileManTest, ATypedLoadNeedsABundleAndAPath)
{
    ReadList();
    std::vector<bool> found;
    const auto note = [&](FileMan&, const std::shared_ptr<TextAsset>& asset) { found.push_back(asset != nullptr); };
    // A bundle without a path after the comma gets no callback at all; one with a null asset would
    // add a false to the result.
    FileMan::self->Load<TextAsset>("design", note, FileMan::self);
    FileMan::self->Load<TextAsset>("design,Bundles/Databases/Design/sqlite.bytes", note, FileMan::self);
    Run(0.5);
    EXPECT_THAT(found, ElementsAre(true));
}

TEST_F(FileManTest, AStandInBossIsAFetchedOneOrElseAPackagedOneOutsideTheTutorial)
{
    Publish({"boss7=1,1", "boss12=1,1", "bossy=1,1"});
    ReadList();
    // "bossy" begins like a boss but has no number, so it must neither be picked nor disturb the
    // others. Boss 8 is not in the list and cannot be fetched.
    ASSERT_TRUE(Fetch("boss7") && Fetch("boss12") && Fetch("bossy"));
    const auto picks = [](const std::vector<int>& candidates) {
        std::set<int> seen;
        for (int i = 0; i < 60; ++i)
            seen.insert(FileMan::self->GetRandomAvailableBossId(candidates));
        return seen;
    };

    auto& packaged = LocalDataManager::self->m_LocalAbilityUnits;
    // The packaged data live for the run: the tests that follow find them as they were.
    const auto kept = packaged;
    // The pointer kept above leads to the same object, whose ids are replaced in place, so they
    // need a copy of their own.
    const auto keptIds = packaged->m_AbilityUnitIds;
    packaged->m_AbilityUnitIds = {"Hero1", "Boss62", "Boss63", "Boss9"};
    EXPECT_THAT(picks({7, 8, 12}), ElementsAre(7, 12));
    // No candidate is fetched, so the packaged ids decide: Hero1 is no boss, 62 and 63 are passed
    // over, and 9 remains.
    EXPECT_THAT(picks({8}), ElementsAre(9));
    packaged = nullptr;
    EXPECT_THAT(picks({8}), ElementsAre(-1));
    // The pointer must be back before the ids are written through it. The checks above are
    // EXPECTs, which do not leave the test when they fail, so this is still reached.
    packaged = kept;
    packaged->m_AbilityUnitIds = keptIds;
}

TEST_F(FileManTest, TextsComeFromTheChosenLocaleOrElseInEnglish)
{
    ReadList();
    ASSERT_TRUE(Fetch("locale_en_us") && Fetch("locale_fr_fr"));
    Locale::Init();
    Locale& locale = *Locale::self;

    locale.Load("fr-FR");
    EXPECT_EQ(locale.GetStringByTag("DisplayName_Grunts21"), "Grognuage");
    // No Japanese bundle was fetched, so the English locale becomes the active one.
    locale.Load("ja-JA");
    EXPECT_EQ(locale.ActiveLocale(), "en-US");
    EXPECT_EQ(locale.GetStringByTag("DisplayName_Grunts21"), "Grumblecloud");

    const auto id = LocaleIds::kStrings::Tooltip_Soulstone;
    // The arguments fill {0}, {1} and {2} in turn; without arguments the placeholders stay in the
    // text.
    EXPECT_THAT(locale.GetString(id, "Nix", 3, 70), testing::EndsWith("3/70"));
    EXPECT_THAT(locale.GetString(id), testing::EndsWith("{1}/{2}"));

    // With a number, a missing tag gives nothing and logs nothing. Without one, the tag itself is
    // returned and the failure logged, as it is for an unknown id.
    EXPECT_EQ(locale.GetStringByTag("Nope", 1), std::nullopt);
    EXPECT_EQ(log.Count("Failed to lookup"), 0);
    EXPECT_EQ(locale.GetStringByTag("Nope"), "Nope");
    EXPECT_EQ(locale.GetString(static_cast<LocaleIds::kStrings>(1174), 1), "1174");
    EXPECT_EQ(log.Count("Failed to lookup"), 2);
}

TEST_F(FileManTest, DrawsFromTheDesignFollowTheSeed)
{
    ReadList();
    ASSERT_TRUE(Fetch("design"));
    SQLiteService::ConnectToDB();
    const auto shuffled = [](std::uint32_t seed) {
        Random::Seed(seed);
        std::string names;
        // SQLite's own RANDOM() knows nothing of the engine's seed, so equal orders show that the
        // query draws from Random.
        for (const auto& hero : SQLiteService::Query<SQL::Heroes>("SELECT * FROM heroes ORDER BY RANDOM();"))
            names += hero.Name;
        return names;
    };
    EXPECT_EQ(shuffled(1), shuffled(1));
    EXPECT_NE(shuffled(1), shuffled(2));
}

TEST_F(FileManTest, AQueuedQueryOutlivesAClosedDatabase)
{
    ReadList();
    ASSERT_TRUE(Fetch("design"));
    SQLiteService::Reopen();
    SQLiteOperation<SQL::Heroes> query("SELECT * FROM heroes WHERE id = ?;", nullptr, {15});
    query.Execute();
    EXPECT_EQ(query.Results().size(), 1u);

    SQLiteService::Close();
    // The same query runs again without a database: it must drop its earlier row and still count
    // as done, or whoever waits for it would wait on.
    query.Execute();
    EXPECT_THAT(query.Results(), IsEmpty());
    EXPECT_TRUE(query.IsDone());
}

} // namespace
