/*
 * Runs a music change as a state machine: Execute starts the fade-out, and repeated Update calls
 * carry it on until mIsDone is set. When the fade-out ends, Update stops the music and calls the
 * subclass's Switch, which either fades music in or starts an effect as an interlude. After an
 * interlude Update calls Resume, which fades music in or ends the operation. The subclasses supply
 * these hooks and what to play; the phase, its start time and the volume ramps stay in the base
 * class.
 */
#include "app/audio/AudioOperations.h"

#include "app/audio/AudioManager.h"

MusicFadeOperation::MusicFadeOperation(Ref<AudioSource> musicSource, float fadeOutTime, float fadeInTime)
    : mMusicSource(std::move(musicSource)), mFadeOutTime(fadeOutTime), mFadeInTime(fadeInTime)
{
}

void MusicFadeOperation::Execute()
{
    Begin(Phase::FadeOut);
}

// A phase that ends lets the next one begin in the same call.
void MusicFadeOperation::Update(float /*deltaTime*/)
{
    // The ramp starts from full volume, whatever the source had: with a fade of 0.2 s, 0.05 s in
    // gives 1 - 0.25 = 0.75. A fade-out time of zero never reaches the division.
    if (mPhase == Phase::FadeOut) {
        if (Elapsed() < mFadeOutTime)
            return SetMusicVolume(1 - Elapsed() / mFadeOutTime);
        if (mMusicSource)
            mMusicSource->Stop();
        // Switch has to leave the FadeOut phase, through PlayInterlude or FadeIn, or the next
        // update would stop the music and switch again.
        Switch();
    }
    if (mPhase == Phase::Interlude && (mFxClipTime == 0 || Elapsed() > mFxClipTime))
        Resume();
    if (mPhase == Phase::FadeIn) {
        // Every fade ends at full volume: the ramp's last step would leave the music a little quiet, and a fade-in of
        // no time silent.
        mIsDone = Elapsed() >= mFadeInTime;
        // mIsDone is settled first, so a fade-in time of zero is never divided by.
        SetMusicVolume(mIsDone ? 1 : Elapsed() / mFadeInTime);
    }
}

void MusicFadeOperation::PlayInterlude(const Ref<AudioSource>& fxSource, const std::shared_ptr<FxGroup>& fxGroup)
{
    // Begun before the early return: without an effect the phase still moves on and mFxClipTime
    // stays 0, so the same Update goes straight to Resume.
    Begin(Phase::Interlude);
    const auto fx = fxSource && fxGroup ? fxGroup->GetRandom() : nullptr;
    if (!fx)
        return;
    mFxClipTime = ClipLength(fx->m_AudioClip);
    AudioManager::self->Route(*fxSource, fxGroup->m_AudioMixerGroup);
    AudioManager::self->PlayFx(fxSource, fx);
}

void MusicFadeOperation::Cue(const std::shared_ptr<MusicGroup>& group)
{
    if (!mMusicSource)
        return;
    // A missing group clears the clip but leaves the old routing. Looping is not touched here.
    mMusicSource->SetClip(group ? group->GetRandom() : nullptr);
    if (group)
        AudioManager::self->Route(*mMusicSource, group->m_AudioMixerGroup);
}

void MusicFadeOperation::FadeIn()
{
    Begin(Phase::FadeIn);
    // Silenced before Play, so that the track does not start at whatever volume the source last
    // had.
    SetMusicVolume(0);
    if (mMusicSource)
        mMusicSource->Play();
}

void MusicFadeOperation::Begin(Phase phase)
{
    mPhase = phase;
    mPhaseStartTime = Time::Real();
}

float MusicFadeOperation::Elapsed() const
{
    // Subtracted in double and narrowed only afterwards, so that short fades stay smooth however
    // large the clock has grown.
    return static_cast<float>(Time::Real() - mPhaseStartTime);
}

void MusicFadeOperation::SetMusicVolume(float volume)
{
    if (mMusicSource)
        mMusicSource->SetVolume(volume);
}

TransitionMusicGroupOperation::TransitionMusicGroupOperation(Ref<AudioSource> musicSource,
                                                             std::shared_ptr<MusicGroup> nextMusicGroup,
                                                             float fadeOutTime, float fadeInTime)
    : MusicFadeOperation(std::move(musicSource), fadeOutTime, fadeInTime), mNextMusicGroup(std::move(nextMusicGroup))
{
}

void TransitionMusicGroupOperation::Switch()
{
    if (mMusicSource && mNextMusicGroup)
        mMusicSource->SetLoop(mNextMusicGroup->m_Loop);
    Cue(mNextMusicGroup);
    FadeIn();
}

TransitionMusicOperation::TransitionMusicOperation(Ref<AudioSource> audioSource, std::shared_ptr<Music> nextMusic,
                                                   float fadeOutTime, float fadeInTime)
    : MusicFadeOperation(std::move(audioSource), fadeOutTime, fadeInTime), mNextMusic(std::move(nextMusic))
{
}

void TransitionMusicOperation::Switch()
{
    if (mMusicSource)
        mMusicSource->SetClip(mNextMusic ? mNextMusic->m_AudioClip : nullptr);
    FadeIn();
}

PlayFxPauseMusicOperation::PlayFxPauseMusicOperation(Ref<AudioSource> musicSource, Ref<AudioSource> fxSource,
                                                     std::shared_ptr<FxGroup> fxGroup, float fadeOutTime,
                                                     float fadeInTime)
    : MusicFadeOperation(std::move(musicSource), fadeOutTime, fadeInTime), mFxSource(std::move(fxSource)),
      mFxGroup(std::move(fxGroup))
{
}

PlayFxPauseMusicTransitionOperation::PlayFxPauseMusicTransitionOperation(Ref<AudioSource> musicSource,
                                                                         Ref<AudioSource> fxSource,
                                                                         std::shared_ptr<FxGroup> fxGroup,
                                                                         std::shared_ptr<MusicGroup> nextMusicGroup,
                                                                         float fadeOutTime, float fadeInTime)
    : PlayFxPauseMusicOperation(std::move(musicSource), std::move(fxSource), std::move(fxGroup), fadeOutTime,
                                fadeInTime),
      mNextMusicGroup(std::move(nextMusicGroup))
{
}

void PlayFxPauseMusicTransitionOperation::Resume()
{
    Cue(mNextMusicGroup);
    FadeIn();
}

ActivateIlverasDoorOperation::ActivateIlverasDoorOperation(Ref<AudioSource> musicSource, Ref<AudioSource> fxSource,
                                                           float fadeOutTime, float fadeInTime)
    : MusicFadeOperation(std::move(musicSource), fadeOutTime, fadeInTime), mFxSource(std::move(fxSource))
{
}

void ActivateIlverasDoorOperation::Switch()
{
    PlayInterlude(mFxSource, AudioManager::self->GetFxGroup("ActivateIlverasDoor"));
    if (mFxSource)
        mFxSource->SetVolume(0.5f);
}

void ActivateIlverasDoorOperation::Resume()
{
    AudioManager& audio = *AudioManager::self;
    // Loaded before MusicOn is asked, so that the current setting decides whether battle music
    // comes in.
    audio.LoadSettings(false);
    if (!audio.MusicOn()) {
        // Or the music would stay faded out when it is switched on again.
        if (mMusicSource)
            mMusicSource->SetVolume(1);
        mIsDone = true;
        return;
    }
    // Asked once, so that snapshot and music agree: a boss gives "Boss" with "BossMusic".
    const bool isBoss = AudioManager::IsBossOnField();
    audio.TransitionToSnapshot(isBoss ? "Boss" : "Grunt", 0);
    Cue(audio.GetMusicGroup(isBoss ? "BossMusic" : "GruntMusic"));
    FadeIn();
}
