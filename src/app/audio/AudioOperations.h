#pragma once

#include "app/Operation.h"
#include "app/audio/AudioGroups.h"
#include "engine/audio/AudioSource.h"

/// What the five audio operations share, all in real time: the music fades out and stops, perhaps an effect plays to
/// its end, and music fades in. Whatever is missing of sources, groups and clips is skipped.
class MusicFadeOperation : public Operation {
public:
    void Execute() override;
    void Update(float deltaTime) override;

protected:
    MusicFadeOperation(Ref<AudioSource> musicSource, float fadeOutTime, float fadeInTime);

    /// The music has stopped: call PlayInterlude or FadeIn.
    virtual void Switch() = 0;
    /// The interlude is over: call FadeIn, or be done.
    virtual void Resume() {}

    void PlayInterlude(const Ref<AudioSource>& fxSource, const std::shared_ptr<FxGroup>& fxGroup);
    /// Gives the music source a random track of the group, and the group's routing.
    void Cue(const std::shared_ptr<MusicGroup>& group);
    /// Starts the music source's clip from silence.
    void FadeIn();

    Ref<AudioSource> mMusicSource;

private:
    enum class Phase { FadeOut, Interlude, FadeIn };

    void Begin(Phase phase);
    float Elapsed() const;
    void SetMusicVolume(float volume);

    float mFadeOutTime;
    float mFadeInTime;
    float mFxClipTime = 0;
    Phase mPhase = Phase::FadeOut;
    double mPhaseStartTime = 0;
};

/// Changes the music to a random track of a group.
class TransitionMusicGroupOperation : public MusicFadeOperation {
public:
    TransitionMusicGroupOperation(Ref<AudioSource> musicSource, std::shared_ptr<MusicGroup> nextMusicGroup,
                                  float fadeOutTime, float fadeInTime);

private:
    void Switch() override;

    std::shared_ptr<MusicGroup> mNextMusicGroup;
};

/// Changes the music to one track, keeping the source's looping and routing.
class TransitionMusicOperation : public MusicFadeOperation {
public:
    TransitionMusicOperation(Ref<AudioSource> audioSource, std::shared_ptr<Music> nextMusic, float fadeOutTime,
                             float fadeInTime);

private:
    void Switch() override;

    std::shared_ptr<Music> mNextMusic;
};

/// Interrupts the music with an effect, after which the track starts again.
class PlayFxPauseMusicOperation : public MusicFadeOperation {
public:
    PlayFxPauseMusicOperation(Ref<AudioSource> musicSource, Ref<AudioSource> fxSource, std::shared_ptr<FxGroup> fxGroup,
                              float fadeOutTime, float fadeInTime);

private:
    void Switch() override { PlayInterlude(mFxSource, mFxGroup); }
    void Resume() override { FadeIn(); }

    Ref<AudioSource> mFxSource;
    std::shared_ptr<FxGroup> mFxGroup;
};

/// Interrupts the music with an effect, after which another group plays.
class PlayFxPauseMusicTransitionOperation : public PlayFxPauseMusicOperation {
public:
    PlayFxPauseMusicTransitionOperation(Ref<AudioSource> musicSource, Ref<AudioSource> fxSource,
                                        std::shared_ptr<FxGroup> fxGroup, std::shared_ptr<MusicGroup> nextMusicGroup,
                                        float fadeOutTime, float fadeInTime);

private:
    void Resume() override;

    std::shared_ptr<MusicGroup> mNextMusicGroup;
};

/// The sound of the loading screen's door: it ends the loading music and brings in the battle's.
class ActivateIlverasDoorOperation : public MusicFadeOperation {
public:
    ActivateIlverasDoorOperation(Ref<AudioSource> musicSource, Ref<AudioSource> fxSource, float fadeOutTime,
                                 float fadeInTime);

private:
    void Switch() override;
    void Resume() override;

    Ref<AudioSource> mFxSource;
};
