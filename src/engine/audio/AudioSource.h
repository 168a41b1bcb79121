#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace engine {

class Voice;

/// Seconds of sound; 0 for a clip that cannot be decoded.
float ClipLength(const SoundPtr& clip);

/// Plays one clip at a time. Whether it is playing follows the engine's real clock, so the game behaves the same with
/// and without a sound device.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    void Bind(Fields& f) override;

    /// From the beginning, or from where it was paused. A source that is not active and enabled stays silent.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const;
    /// Seconds into the clip.
    float Position() const;

    const SoundPtr& Clip() const { return mClip; }
    /// Another clip stops the source.
    void SetClip(SoundPtr clip);
    float Volume() const { return mVolume; }
    void SetVolume(float volume);
    float Pitch() const { return mPitch; }
    void SetPitch(float pitch);
    bool Loop() const { return mLoop; }
    void SetLoop(bool loop);

    /// The group of the mixer that the source plays through.
    const std::string& Group() const { return mGroup; }
    void SetOutput(std::shared_ptr<AudioMixer> mixer, std::string group);

protected:
    void OnEnable() override;
    void OnLateUpdate() override;
    void OnDisable() override;

private:
    enum class Status { Stopped, Playing, Paused };

    double Elapsed() const;
    /// Banks the time played so far, before a change of what later time will mean.
    void Settle();
    void FeedVoice();

    SoundPtr mClip;
    float mVolume = 1;
    float mPitch = 1;
    bool mLoop = false;
    bool mPlayOnEnable = false;
    std::shared_ptr<AudioMixer> mMixer;
    std::string mGroup;

    Status mStatus = Status::Stopped;
    float mLength = 0;
    double mPlayed = 0;
    double mPlayingSince = 0;
    std::unique_ptr<Voice> mVoice;
};

} // namespace engine
