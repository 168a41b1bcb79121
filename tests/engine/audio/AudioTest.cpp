/*
 * Tests sound against a clock that the tests move themselves, so playing and blending are checked
 * without waiting. The fixture mounts packaged content and makes one source from it, which the
 * tests drive by play, pause, pitch, loop and output. The last test alone opens a real device,
 * which writes to a wave file that is then searched for sound.
 */
#include "engine/assets/Resources.h"
#include "engine/assets/Unmount.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Time.h"
#include "engine/scene/Frame.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace engine;

class Audio : public testing::Test {
protected:
    Audio()
    {
        Time::SetUtcNow(DateTime::From(2030, 1, 1));
        Resources::Mount(Resources::ContentFolder() / "packaged.zip");
        // The mount has to come first, since the clip is named by its path in the mounted content.
        source = Resources::Instantiate(R"(<AudioSource clip="Audio/Music/battle"/>)")->Get<AudioSource>();
    }
    /// The time that a test moved the clock by is taken by a frame of its own, not by the next test's first one.
    ~Audio() override
    {
        Frame::DestroyScene();
        Frame::Step();
        Unmount();
    }

    Ref<AudioSource> source;
};

TEST_F(Audio, PlayingFollowsTheEnginesClockThroughPauseAndPitch)
{
    const float length = ClipLength(source->Clip());
    source->Play();
    Time::Advance(length / 2);
    source->Pause();
    Time::Advance(1000);
    source->SetPitch(2);
    source->Play();
    // Half the clip is left and pitch 2 plays it in a quarter of its length. After 0.24 the
    // position is 0.5 + 0.48 = 0.98 of the clip, and 0.02 later it is 1.02, past the end.
    Time::Advance(length * 0.24);
    EXPECT_TRUE(source->IsPlaying());
    Time::Advance(length * 0.02);
    EXPECT_FALSE(source->IsPlaying());

    source->SetLoop(true);
    // Looping does not revive a source that has already run out; it takes another Play.
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    Time::Advance(length * 10);
    EXPECT_TRUE(source->IsPlaying());

    const auto broken = std::make_shared<Sound>();
    broken->ogg = source->Clip()->ogg.substr(0, 100);
    source->SetClip(broken);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Audio, SnapshotsBlendAndAnOverrideHoldsUntilItIsCleared)
{
    const auto mixer = Resources::Load<AudioMixer>("Audio/MainMixer");
    EXPECT_FALSE(mixer->TransitionTo("Nothing", 1));
    mixer->TransitionTo("Muted", 1);
    Time::Advance(0.5);
    // Halfway through the one-second blend the value is halfway to the -24 of Muted.
    EXPECT_NEAR(*mixer->GetFloat("MusicTreble"), -12, 0.01);
    mixer->SetFloat("MusicTreble", -1);
    Time::Advance(1);
    EXPECT_EQ(mixer->GetFloat("MusicTreble"), -1);
    mixer->ClearFloat("MusicTreble");
    EXPECT_EQ(mixer->GetFloat("MusicTreble"), -24);

    mixer->SetFloat("FxVolume", -20);
    // Levels are in decibels: 10^(-20/20) = 0.1. The silence constant has to give exactly 0, not
    // just a small gain.
    EXPECT_NEAR(mixer->LevelsOf("UI").gain, 0.1, 1e-5);
    mixer->SetFloat("FxVolume", AudioMixer::kSilence);
    EXPECT_EQ(mixer->LevelsOf("UI").gain, 0);
}

/// The file that the sound device writes what it plays to. The sound library reads its settings once in a process, so
/// they and the file stay for as long as the process.
const std::filesystem::path& Recording()
{
    static const TempFolder folder;
    static const std::filesystem::path recording = [] {
        const auto file = folder.Path() / "out.wav";
        EXPECT_TRUE(ReplaceFile(folder.Path() / "al.conf",
                                "[general]\nsample-type=int16\ndither=false\n[wave]\nfile=" + file.string() + "\n"));
        setenv("ALSOFT_CONF", (folder.Path() / "al.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        return file;
    }();
    return recording;
}

TEST_F(Audio, TheDeviceReceivesSoundDirectlyAndThroughTheEqualiser)
{
    const auto& recording = Recording();
    const auto mixer = Resources::Load<AudioMixer>("Audio/MainMixer");
    source->SetOutput(mixer, "Music");

    const auto isHeard = [&] {
        {
            // The inner block closes the device before the file is read.
            const AudioDevice device;
            source->Play();
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            source->Stop();
        }
        // Skips the start of the file, where the header's own bytes are not zero. With dithering
        // off silence is written as zeros, so one other byte after this offset means sound.
        constexpr std::size_t kHeader = 128;
        return ReadFile(recording).value().find_first_not_of('\0', kHeader) != std::string::npos;
    };
    EXPECT_TRUE(isHeard());
    mixer->SetFloat("tinnitusEQ1", 0.5f);
    EXPECT_TRUE(isHeard());
    mixer->SetFloat("MusicVolume", AudioMixer::kSilence);
    EXPECT_FALSE(isHeard());
}

} // namespace
