/*
 * Tests what the platform layer keeps on disk and what its desktop services do. The state lives in
 * files under Folders::Home() and in process-wide objects that outlast a single test, so tests
 * drop what is in memory with Reload or Shutdown before they look at what was kept. Listeners and
 * callbacks refer to a test's local lists, which is why the tests that add them end with Shutdown.
 */
#include "engine/assets/Resources.h"
#include "engine/core/Files.h"
#include "engine/core/Time.h"
#include "engine/scene/Frame.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "platform/services/Notifications.h"
#include "platform/services/WordFilter.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <thread>

namespace {

using namespace engine;
using namespace platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Preferences, AKillDuringASaveLeavesAWholeFileThatOnlyItsOwnerCanRead)
{
    // A text of one letter throughout and of full length can only come from a whole save; a mixed
    // or shorter one would betray a torn file.
    const auto save = [](char letter) {
        Preferences::SetString("big", std::string(200'000, letter));
        Preferences::Save();
    };
    // A whole file must exist before the first kill, which may come before the child has saved
    // anything.
    save('a');
    const pid_t self = getpid();
    for (int round = 0; round < 20; ++round) {
        const pid_t writer = fork();
        // Only in the child does the process id differ, so it saves 'a' and 'b' by turns until it
        // is killed, while the parent passes over the loop.
        for (unsigned turn = 0; getpid() != self; ++turn)
            save("ab"[turn % 2]);
        // Rounds 0 to 19 wait from 0 to 32.3 ms, so that the kills fall at different moments of a
        // save.
        std::this_thread::sleep_for(round * 1700us);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);

        Preferences::Reload();
        const std::string read = Preferences::GetString("big");
        ASSERT_TRUE(read == std::string(200'000, 'a') || read == std::string(200'000, 'b')) << round;
    }
    EXPECT_EQ(fs::status(Folders::Home() / "preferences.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Preferences, AnUnreadableFileIsSetAside)
{
    ASSERT_TRUE(ReplaceFile(Folders::Home() / "preferences.json", "{\"Music\": 2"));
    // As the next start would: what an earlier test read of the file is not what it holds now.
    Preferences::Reload();
    // The text lacks its closing brace, so even the legible 2 is not taken from it and the default
    // is given.
    EXPECT_EQ(Preferences::GetInt("Music", 7), 7);
    Preferences::SetInt("Music", 1);
    Preferences::Save();
    EXPECT_EQ(Preferences::GetString("Music", "not a text"), "not a text");
    EXPECT_EQ(ReadFile(Folders::Home() / "preferences.json.unreadable-1"), "{\"Music\": 2");
}

TEST(Settings, MissingMembersKeepTheirDefaultsAndABrokenFileIsNamed)
{
    const fs::path file = Folders::Home() / Settings::kFileName;
    ASSERT_TRUE(ReplaceFile(file, R"({"production": {"messageHost": "h"}})"));
    EXPECT_EQ(Settings::Load(file).production.messageHost, "h");
    EXPECT_EQ(Settings::Load(file).production.messagePort, 17340);
    // Valid JSON, but with a number where an object belongs, so loading fails on the type and not
    // on the syntax.
    ASSERT_TRUE(ReplaceFile(file, R"({"production": 3})"));
    EXPECT_THAT([&] { Settings::Load(file); },
                testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("settings.json")));
}

TEST(DesktopServices, TheDeviceIdAndRemindersOutliveTheRunAndThePreferences)
{
    Time::SetUtcNow(DateTime::From(2030, 1, 1));
    std::vector<std::string> ids;
    std::vector<int> shown;
    // Acts as a new start of the program. The listener is added again after each Shutdown; had the
    // old one survived, reminders would appear twice in `shown`.
    const auto startRun = [&] {
        Shutdown();
        Device::Get().RequestAdvertisingId([&](const std::string& id, bool, const std::string&) { ids.push_back(id); });
        LocalNotifications::Get().Initialize(true, 0, false);
        LocalNotifications::Get().SetEnabled(true);
        LocalNotifications::Get().Received.Add([&](const Notification& due) { shown.push_back(due.id); });
        Poll();
    };

    startRun();
    // Reminders outlive the run, so an earlier run of this test in the process may have left its repeating one.
    LocalNotifications::Get().CancelAll();
    shown.clear();
    LocalNotifications::Get().Schedule({.id = 1, .delay = 60s});
    LocalNotifications::Get().Schedule({.id = 2, .delay = 60s});
    LocalNotifications::Get().Schedule({.id = 3, .delay = 60s, .interval = 100s});
    LocalNotifications::Get().Cancel(2);
    Preferences::DeleteAll();
    // After 60 s, 1 and 3 are due when the second run polls, and 100 s more bring 3 round again; 2
    // was cancelled, which gives 1, 3, 3.
    Time::Advance(60);
    startRun();
    Time::Advance(100);
    Poll();

    EXPECT_THAT(ids, testing::ElementsAre(testing::SizeIs(36), ids.at(0)));
    EXPECT_THAT(shown, testing::ElementsAre(1, 3, 3));
    EXPECT_FALSE(Device::Get().OpenUrl("file:///etc/passwd"));
    // The listeners hold this test's lists, and the time moved on is taken by a frame of its own, not by the next
    // test's first one.
    Shutdown();
    Frame::Step();
}

TEST(DesktopServices, TheWordFilterMasksWholeWordsOfTheSourcesAskedFor)
{
    const WordFilter& filter = WordFilter::Get();
    EXPECT_FALSE(filter.IsReady());
    Resources::Instantiate(R"(<WordFilterManager><source name="a" words="rat toad* *mud* *ish"/>
                                                 <source name="b" words="zut"/></WordFilterManager>)");
    // R4T counts as rat, while pirate merely contains it. toad* takes words that begin so, *mud*
    // those that contain it and *ish those that end so, hence fish but not ishy. toadé gives five
    // stars, one for each character and not for each byte. zut belongs to source b, which is not
    // asked for.
    EXPECT_EQ(filter.ReplaceAll("R4T, pirate; toadé smudge zut fish ishy", {"a", "unknown"}),
              "***, pirate; ***** ****** zut **** ishy");
    // With no source named, the words of source b are found too.
    EXPECT_TRUE(filter.Contains("zut!", {}));
    EXPECT_EQ(filter.ReplaceAll("zut rat", {"b"}), "*** rat") << "each choice of sources is its own";
    Frame::DestroyScene();
}

/// A component of a screen, on which routines run.
struct ReportScreen : Component {};
REGISTER_COMPONENT(ReportScreen);

TEST(DesktopServices, AReportIsPutTogetherOnlyByTheUpdaterOfALaterFrame)
{
    std::vector<UserReport> ready;
    UserReporting::Get().CreateReport([&ready](UserReport report) { ready.push_back(std::move(report)); });
    Poll();
    EXPECT_THAT(ready, testing::IsEmpty());

    Component& component = *Node::Create("Screen")->Add<ReportScreen>();
    UserReportingUpdater updater;
    // The routine does its work before StartRoutine returns, so the report is ready without a
    // frame step in between.
    component.StartRoutine(updater.Run());
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_THAT(ready[0].fields, testing::ElementsAre(testing::Pair("Frame", std::to_string(Time::FrameCount()))));

    // A run that is not reset first does no more work.
    UserReporting::Get().CreateReport([&ready](UserReport report) { ready.push_back(std::move(report)); });
    // The second report stays pending here and is delivered by the run after Reset.
    component.StartRoutine(updater.Run());
    EXPECT_EQ(ready.size(), 1u);
    updater.Reset();
    component.StartRoutine(updater.Run());
    EXPECT_EQ(ready.size(), 2u);
    Shutdown();
    Frame::DestroyScene();
}

} // namespace
