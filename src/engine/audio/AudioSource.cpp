/*
 * Plays a clip on a component, keeping its position by the real-time clock and not by the device.
 * The status, mPlayed and mPlayingSince say where the sound is, so playback advances and ends even
 * without a voice. Play and UnPause open a voice at that position, OnLateUpdate feeds it the
 * mixer's levels, and Pause and Stop drop it.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/OggReader.h"
#include "engine/core/Time.h"
#include "engine/scene/Fields.h"

#include <map>

namespace engine {

float ClipLength(const SoundPtr& clip)
{
    if (!clip)
        return 0;
    // Weak keys do not keep clips alive, and comparing by owner keeps an expired entry from
    // matching a later clip. A clip that cannot be decoded is logged only the first time.
    static std::map<std::weak_ptr<Sound>, float, std::owner_less<>> lengths;
    const auto [entry, isNew] = lengths.try_emplace(clip);
    if (isNew) {
        const OggReader reader(clip);
        if (!reader.IsOpen())
            Log::Error("Cannot decode the sound " + clip->Name());
        entry->second = reader.Length();
    }
    return entry->second;
}

REGISTER_COMPONENT(AudioSource);

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Bind(Fields& f)
{
    f("clip", mClip);
    f("volume", mVolume);
    f("pitch", mPitch);
    f("loop", mLoop);
    f("playOnEnable", mPlayOnEnable);
    f("mixer", mMixer);
    f("group", mGroup);
    f.Method("Play", [this] { Play(); });
}

void AudioSource::Play()
{
    if (mStatus == Status::Paused)
        return UnPause();
    Stop();
    mLength = ClipLength(mClip);
    if (mLength <= 0 || !IsActiveAndEnabled())
        return;
    // Starts by way of Paused so that UnPause does the work; Stop has zeroed mPlayed, so it begins
    // at 0.
    mStatus = Status::Paused;
    UnPause();
}

void AudioSource::Pause()
{
    // Banks the time played while the status is still Playing. A clip that has already run out
    // becomes Stopped here and is not paused.
    Settle();
    if (mStatus != Status::Playing)
        return;
    mStatus = Status::Paused;
    mVoice.reset();
}

void AudioSource::UnPause()
{
    if (mStatus != Status::Paused)
        return;
    // Position is read while still Paused; under Playing, Elapsed would add the time since the old
    // mPlayingSince.
    mVoice = Voice::Open(mClip, Position());
    mStatus = Status::Playing;
    mPlayingSince = Time::Real();
    FeedVoice();
}

void AudioSource::Stop()
{
    mStatus = Status::Stopped;
    mPlayed = 0;
    mVoice.reset();
}

double AudioSource::Elapsed() const
{
    // With 3 seconds banked, 2 seconds at pitch 1.5 make 6; in a looping clip of 4 seconds,
    // Position gives 2.
    return mPlayed + (mStatus == Status::Playing ? (Time::Real() - mPlayingSince) * mPitch : 0);
}

bool AudioSource::IsPlaying() const
{
    return mStatus == Status::Playing && (mLoop || Elapsed() < mLength);
}

float AudioSource::Position() const
{
    return IsPlaying() || mStatus == Status::Paused ? static_cast<float>(std::fmod(Elapsed(), mLength)) : 0;
}

void AudioSource::Settle()
{
    // The status is settled before Position is read, so a finished clip banks 0.
    if (mStatus == Status::Playing && !IsPlaying())
        mStatus = Status::Stopped;
    mPlayed = Position();
    mPlayingSince = Time::Real();
}

void AudioSource::SetClip(SoundPtr clip)
{
    if (clip != mClip)
        Stop();
    mClip = std::move(clip);
}

void AudioSource::SetVolume(float volume)
{
    mVolume = Clamp01(volume);
    FeedVoice();
}

void AudioSource::SetPitch(float pitch)
{
    // Time so far has to be banked at the old pitch: 2 seconds at pitch 1 and then 2 at 0.5 make
    // 3, not 2.
    Settle();
    mPitch = std::max(pitch, 0.0f);
}

void AudioSource::SetLoop(bool loop)
{
    // Folds past rounds away first: 10 seconds into a loop of 4 becomes 2, so with looping turned
    // off the current round still plays out.
    Settle();
    mLoop = loop;
}

void AudioSource::SetOutput(std::shared_ptr<AudioMixer> mixer, std::string group)
{
    mMixer = std::move(mixer);
    mGroup = std::move(group);
}

void AudioSource::FeedVoice()
{
    if (!mVoice)
        return;
    Voice::Mix mix{.pitch = mPitch, .loop = mLoop};
    if (mMixer) {
        mix.levels = mMixer->LevelsOf(mGroup);
        mix.equaliser = mMixer->GetEqualiser();
    }
    mix.levels.gain *= mVolume;
    // Dropping the voice leaves the status alone, since IsPlaying goes by the clock.
    if (!mVoice->Feed(mix))
        mVoice.reset();
}

void AudioSource::OnEnable()
{
    if (mPlayOnEnable)
        Play();
}

void AudioSource::OnLateUpdate()
{
    FeedVoice();
}

void AudioSource::OnDisable()
{
    Stop();
}

} // namespace engine
