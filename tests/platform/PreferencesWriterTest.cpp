#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace platform;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

fs::path File()
{
    return Folders::Home() / "preferences.json";
}

/// What the file on disk holds under the key, as the next run would read it.
std::string OnDisk(const std::string& key)
{
    const auto object = engine::json::Parse(engine::ReadFile(File()).value_or(""));
    return object && object->contains(key) ? (*object)[key].get<std::string>() : "";
}

/// Polls as a frame loop does; false when the save has not ended within a generous while.
bool WaitUntilSaved(std::uint64_t save)
{
    const auto giveUp = Clock::now() + 30s;
    while (!Preferences::IsSaved(save) && Clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    return Preferences::IsSaved(save);
}

class PreferencesWriter : public testing::Test {
protected:
    void SetUp() override
    {
        Preferences::DeleteAll();
        Preferences::Save();
    }
};

TEST_F(PreferencesWriter, ASaveInTheBackgroundIsOnDiskOnceItSaysSoAndEachLaterOneHoldsMore)
{
    std::uint64_t last = 0;
    for (int round = 0; round < 40; ++round) {
        Preferences::SetString("round", std::to_string(round));
        const std::uint64_t save = Preferences::SaveInBackground();
        EXPECT_GT(save, last);
        last = save;
        // Every few rounds the frame goes on before the write has ended; the others wait for it.
        if (round % 4 == 0) {
            ASSERT_TRUE(WaitUntilSaved(save));
            EXPECT_EQ(OnDisk("round"), std::to_string(round));
        }
    }
    ASSERT_TRUE(WaitUntilSaved(last));
    EXPECT_EQ(OnDisk("round"), "39");
    // Nothing changed since: the last save already holds it all.
    EXPECT_EQ(Preferences::SaveInBackground(), last);
}

TEST_F(PreferencesWriter, AnOrdinarySaveOrAReloadIsNeverOvertakenByAWriteUnderWay)
{
    for (int round = 0; round < 20; ++round) {
        Preferences::SetString("big", std::string(300'000, 'a'));
        Preferences::SaveInBackground();
        Preferences::SetString("big", "b");
        Preferences::Save();
        EXPECT_EQ(OnDisk("big"), "b") << round;

        Preferences::SetString("big", std::string(300'000, 'c'));
        Preferences::SaveInBackground();
        Preferences::Reload();
        EXPECT_EQ(Preferences::GetString("big"), std::string(300'000, 'c')) << round;
    }
}

TEST_F(PreferencesWriter, AForkedChildFindsTheWriteUnderWayEndedAndWhole)
{
    for (char letter : {'x', 'y', 'z'}) {
        Preferences::SetString("big", std::string(500'000, letter));
        const std::uint64_t save = Preferences::SaveInBackground();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(Preferences::IsSaved(save) && OnDisk("big") == std::string(500'000, letter) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << letter;
        EXPECT_TRUE(WaitUntilSaved(save));
    }
}

TEST_F(PreferencesWriter, AFailedWriteEndsIsLoggedAndIsMadeAgainByTheNextSave)
{
    const LogCapture log;
    // A folder where the file belongs cannot be replaced by it.
    fs::remove(File());
    fs::create_directory(File());
    Preferences::SetString("kept", "yes");
    const std::uint64_t save = Preferences::SaveInBackground();
    ASSERT_TRUE(WaitUntilSaved(save));
    EXPECT_EQ(log.Count("Cannot write"), 1);

    fs::remove(File());
    Preferences::Save();
    EXPECT_EQ(OnDisk("kept"), "yes");
}

} // namespace
