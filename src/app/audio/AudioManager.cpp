/*
 * Plays music and sound effects by group name and steers the mixer's volumes and snapshots. Init
 * clones the sources that the play methods use, and LoadSettings applies the saved music and
 * effects switches. Music that fades, or that pauses for an effect, goes through OperationsManager
 * as an operation, while plain effects and forced music start at once on their source. The two
 * switches are shared by nearly all paths: the enable and disable methods change them, write them
 * to the preferences and set the mixer to match. Missing groups, sources or a missing mixer make a
 * request do nothing.
 */
#include "app/audio/AudioManager.h"

#include "app/FindLast.h"
#include "app/Game.h"
#include "app/OperationsManager.h"
#include "app/TypeName.h"
#include "app/audio/AudioOperations.h"
#include "battle/flow/Level.h"
#include "battle/units/Enemy.h"
#include "guided/tutorial/TutorialManager.h"
#include "platform/Preferences.h"
#include "ui/Panel.h"
#include "ui/UIMan.h"

namespace Preferences = platform::Preferences;

namespace Quorvane::Audio {
namespace {

// Checks the category first to spare the formatting. The fold appends each argument after a comma:
// "PlayMusic" with "BossMusic" and "Theme" gives "AudioManager::PlayMusic, BossMusic, Theme".
template <class... Args>
void LogEntry(std::string_view operation, const Args&... args)
{
    if (LogManager::self->IsEnabled(LogTypes::Audio))
        LogManager::Info(LogTypes::Audio,
                         (Format("{0}::{1}", "AudioManager", operation) + ... + Format(", {0}", args)));
}

// When several entries share a name the last one in the list wins; without a match the result is
// null.
template <class T>
std::shared_ptr<T> Named(const std::vector<std::shared_ptr<T>>& list, std::string_view name)
{
    return FindLastObject(list, [name](const T& entry) { return entry.Name() == name; });
}

/// The screens under which the music plays on as it is.
bool IsPlainScreen(const std::type_info& panelType)
{
    // Compares the class names as text, so renaming one of these panel classes changes the result
    // without a compile error.
    const std::string name = TypeName(panelType);
    return name == "LoadPanel" || name == "LoginPanel" || name == "GamePanel" || name == "TutorialPanel";
}

const Panel* OverlayPanel()
{
    return UIMan::self ? UIMan::self->OverlayPanel() : nullptr;
}

const Enemy* CurrentEnemy()
{
    return Level::self ? Level::self->EnemyUnit() : nullptr;
}

} // namespace

REGISTER_ASSET(AudioManager);

std::shared_ptr<AudioManager> AudioManager::LoadSelf()
{
    return LoadVitalAsset<AudioManager>("Audio/AudioManager", LogTypes::Audio,
                                        "Please create an Audio Manager in the Assets/Resources/Audio folder");
}

// Asks only for a manager that is already loaded and gives null otherwise, so callers must be
// ready for a null source.
Ref<AudioSource> AudioManager::Channel(Ref<AudioSource> AudioManager::*source)
{
    const AudioManager* manager = self.Loaded();
    return manager ? manager->*source : nullptr;
}

void AudioManager::Bind(Fields& f)
{
    f("m_MainMixer", m_MainMixer);
    f("m_AudioSourceTemplate2d", m_AudioSourceTemplate2d);
    f("m_IdleTimeDropoffThreshold", m_IdleTimeDropoffThreshold);
    f("m_MusicGroups", m_MusicGroups);
    f("m_FxGroups", m_FxGroups);
}

// Makes ten separate sources from one template, so that a sound on one does not cut off a sound on
// another. Without the mixer or the template the sources are not created.
void AudioManager::Init()
{
    if (!m_MainMixer || !m_AudioSourceTemplate2d)
        return;
    for (Ref<AudioSource>* source :
         {&mMusicSource, &mGeneralFxSource, &mMenuFxSource, &mTapNormalFxSource, &mTapCriticalFxSource, &mPoofFxSource,
          &mEnemyFxSource, &mFairySource, &mUISource, &mHeroAbilityVoice}) {
        const Ref<Node> node = m_AudioSourceTemplate2d->Clone();
        // The music and effects have to outlast the scene in which they were created.
        node->MakePersistent();
        *source = node->Get<AudioSource>();
    }
}

void AudioManager::LoadSettings(bool /*bReEvaluateInGameMusic*/)
{
    Log::Info("AUDIOMANAGER.LOADSETTINGS.CS");
    // A stored 0 counts as on, so 0 cannot be used to save the off state.
    const auto read = [](const char* key) { return Preferences::GetInt(key) == 0 ? kOn : Preferences::GetInt(key); };
    // Both switches are read before either is applied, because EnableMusic reaches
    // TransitionToSnapshot, which looks at the effects switch too.
    mMusicOn = read("Music");
    mFxOn = read("SoundEffects");
    MusicOn() ? EnableMusic(true) : DisableMusic();
    FxOn() ? EnableFx() : DisableFx();
}

// Without a mixer nothing changes, neither the switch nor the preference. Passing false restores
// the volume and the snapshot but leaves starting a track to the caller.
void AudioManager::EnableMusic(bool bReEvaluateInGameMusic)
{
    if (!m_MainMixer)
        return;
    // Takes back the silence that DisableMusic put on this parameter.
    m_MainMixer->ClearFloat("MusicVolume");
    // Must precede the calls below: while the switch is off, PlayRandomMusic starts nothing and
    // TransitionToSnapshot calls DisableMusic again.
    mMusicOn = kOn;
    SaveMusicValue();

    if (bReEvaluateInGameMusic) {
        // A clip left on the source by DisableMusic is played again, unless it is the menu's
        // track; then, or with no clip, a track is chosen for the present situation.
        if (mMusicSource && mMusicSource->Clip() && mMusicSource->Clip()->Name() != "main_menu")
            mMusicSource->Play();
        else
            ReEvaluateInGameMusic();
    }
    // Comes after any snapshot that ReEvaluateInGameMusic has asked for, so this choice is the
    // last one made. Here an overlay of any kind selects "Muted".
    TransitionToSnapshot(OverlayPanel() ? "Muted" : IsBossOnField() ? "Boss" : "Grunt");
}

void AudioManager::DisableMusic()
{
    Log::Info("Disabling Music!");
    if (!m_MainMixer)
        return;
    m_MainMixer->SetFloat("MusicVolume", AudioMixer::kSilence);
    mMusicOn = kOff;
    // Pausing leaves the clip on the source, where EnableMusic looks for it.
    if (mMusicSource)
        mMusicSource->Pause();
    SaveMusicValue();
}

void AudioManager::EnableFx()
{
    if (!m_MainMixer)
        return;
    m_MainMixer->ClearFloat("FxVolume");
    SetFxLevels(0);
    mFxOn = kOn;
    SaveFxValue();
}

// Unlike DisableMusic this stops no source: effects already running play on unheard, and the play
// methods that test FxOn start no new ones.
void AudioManager::DisableFx()
{
    if (!m_MainMixer)
        return Log::Info("m_MainMixer is null");
    SetFxLevels(AudioMixer::kSilence);
    Log::Info(Format("FXVolume {0}", m_MainMixer->GetFloat("FxVolume")));
    mFxOn = kOff;
    SaveFxValue();
}

// Effects are spread over three mixer parameters that must move together. The mixer is not tested
// here, so callers do that first.
void AudioManager::SetFxLevels(float decibels)
{
    for (const char* parameter : {"FxVolume", "LocalPlayer", "UI"})
        m_MainMixer->SetFloat(parameter, decibels);
}

void AudioManager::SaveMusicValue() const
{
    Preferences::SetInt("Music", mMusicOn);
}

void AudioManager::SaveFxValue() const
{
    Preferences::SetInt("SoundEffects", mFxOn);
}

std::shared_ptr<MusicGroup> AudioManager::GetMusicGroup(std::string_view strMusicGroup) const
{
    return Named(m_MusicGroups, strMusicGroup);
}

// Searches only inside the named group, so the same track name may occur in several groups. Null
// if either name is unknown.
std::shared_ptr<Music> AudioManager::GetMusic(std::string_view strMusicGroup, std::string_view strMusic) const
{
    const auto group = GetMusicGroup(strMusicGroup);
    return group ? Named(group->m_Music, strMusic) : nullptr;
}

std::shared_ptr<FxGroup> AudioManager::GetFxGroup(std::string_view strFxGroup) const
{
    return Named(m_FxGroups, strFxGroup);
}

// With bForce the track changes at once and the fade times are ignored; otherwise the change waits
// its turn in the operation queue.
void AudioManager::PlayRandomMusic(std::string_view strMusicGroup, float fadeOutTime, float fadeInTime, bool bForce)
{
    LogEntry("PlayRandomMusic", strMusicGroup);
    const auto group = GetMusicGroup(strMusicGroup);
    if (!MusicOn() || !group)
        return;
    if (!bForce) {
        OperationsManager::self->Enqueue<TransitionMusicGroupOperation>(mMusicSource, group, fadeOutTime, fadeInTime);
    } else if (mMusicSource) {
        // The old clip is stopped and the loop flag set before the new clip starts, so nothing of
        // the previous track's setup carries over.
        mMusicSource->Stop();
        mMusicSource->SetLoop(group->m_Loop);
        mMusicSource->SetClip(group->GetRandom());
        mMusicSource->Play();
    }
}

// Takes the fade-in time before the fade-out time, the other way round from PlayRandomMusic; both
// hand the fade-out to their operation first. An unknown name leaves the present music playing.
void AudioManager::PlayMusic(std::string_view strMusicGroup, std::string_view strMusic, float fadeInTime,
                             float fadeOutTime)
{
    LogEntry("PlayMusic", strMusicGroup, strMusic);
    if (const auto music = GetMusic(strMusicGroup, strMusic); music && MusicOn())
        OperationsManager::self->Enqueue<TransitionMusicOperation>(mMusicSource, music, fadeOutTime, fadeInTime);
}

// Stops the source only. The music switch stays on, and transitions already queued remain in the
// queue.
void AudioManager::StopMusic()
{
    LogEntry("StopMusic");
    StopFx(mMusicSource);
}

void AudioManager::PlayFx(std::string_view strFxGroup, std::string_view strFx)
{
    LogEntry("PlayFx", strFxGroup, strFx);
    const auto group = GetFxGroup(strFxGroup);
    if (!FxOn() || !group)
        return;
    // The effect's name is only logged: the group's last effect that has a clip plays.
    const auto fx = FindLastObject(group->m_Fx, [](const Fx& entry) { return entry.m_AudioClip != nullptr; });
    PlayAtFullVolume(mGeneralFxSource, *group, fx);
}

// The bare last step: it tests no switch and sets neither volume, pitch nor routing, so the caller
// must have done that.
void AudioManager::PlayFx(const Ref<AudioSource>& source, const std::shared_ptr<Fx>& fx)
{
    if (!source || !fx)
        return;
    source->SetClip(fx->m_AudioClip);
    source->Play();
}

// The version by name plays the drawn effect at its maximum volume and does not use its random
// ranges; the version that takes a group applies them.
void AudioManager::PlayRandomFx(const Ref<AudioSource>& source, std::string_view strFxGroup)
{
    LogEntry("PlayRandomFx", strFxGroup);
    if (const auto group = GetFxGroup(strFxGroup); group && FxOn())
        PlayAtFullVolume(source, *group, group->GetRandom());
}

void AudioManager::PlayRandomFx(const Ref<AudioSource>& source, const std::shared_ptr<FxGroup>& group)
{
    // The switch, the source and the group are tested before the draw, so GetRandom is not called
    // on a null group.
    const auto fx = FxOn() && source && group ? group->GetRandom() : nullptr;
    if (!fx)
        return;
    // Pitch, volume and loop are written on each call, since the source may still carry the values
    // of the previous effect.
    source->SetPitch(fx->m_UseRandomPitchOffset ? fx->GetRandomPitch() : 1);
    // The random volume has priority over m_UseMaxVolumeOnly. With a maximum of 0.7, only the
    // second flag set gives 0.7, and neither flag gives 1.
    source->SetVolume(fx->m_UseRandomVolume ? fx->GetRandomVolume() : fx->m_UseMaxVolumeOnly ? fx->m_MaxVolume : 1);
    source->SetLoop(group->m_Loop);
    Route(*source, group->m_AudioMixerGroup);
    PlayFx(source, fx);
}

// Sets clip, routing and volume but leaves pitch and loop as the source has them. "Full" means the
// effect's own m_MaxVolume, not 1.
void AudioManager::PlayAtFullVolume(const Ref<AudioSource>& source, const FxGroup& group,
                                    const std::shared_ptr<Fx>& fx) const
{
    if (!source || !fx)
        return;
    source->Stop();
    source->SetClip(fx->m_AudioClip);
    Route(*source, group.m_AudioMixerGroup);
    source->SetVolume(fx->m_MaxVolume);
    source->Play();
}

// Accepts a null source, so callers can pass a channel that was never created. StopMusic uses it
// for the music source as well.
void AudioManager::StopFx(const Ref<AudioSource>& source)
{
    if (source && source->IsPlaying())
        source->Stop();
}

void AudioManager::PlayFxPauseMusic(const Ref<AudioSource>& fxSource, std::string_view strFxGroup)
{
    LogEntry("PlayFxPauseMusic", strFxGroup);
    if (const auto group = GetFxGroup(strFxGroup); group && MusicOn())
        OperationsManager::self->Enqueue<PlayFxPauseMusicOperation>(mMusicSource, fxSource, group, kFadeTime,
                                                                    kFadeTime);
}

// Both groups are looked up first, so that a wrong name in either queues nothing, rather than
// pausing the music with no track to follow.
void AudioManager::PlayFxPauseMusicTransition(const Ref<AudioSource>& fxSource, std::string_view strFxGroup,
                                              std::string_view strMusicGroup)
{
    LogEntry("PlayFxPauseMusicTransition", strFxGroup, strMusicGroup);
    const auto fxGroup = GetFxGroup(strFxGroup);
    const auto musicGroup = GetMusicGroup(strMusicGroup);
    if (MusicOn() && fxGroup && musicGroup)
        OperationsManager::self->Enqueue<PlayFxPauseMusicTransitionOperation>(mMusicSource, fxSource, fxGroup,
                                                                              musicGroup, kFadeTime, kFadeTime);
}

void AudioManager::Route(AudioSource& source, const std::string& mixerGroup) const
{
    source.SetOutput(m_MainMixer, mixerGroup);
}

void AudioManager::TransitionToSnapshot(std::string_view strSnapshotName, float transitionTime)
{
    LogEntry("TransitionToSnapshot", strSnapshotName, transitionTime);
    if (!m_MainMixer)
        return;
    if (FxOn())
        m_MainMixer->TransitionTo(strSnapshotName, kFadeTime);
    // After the snapshot request, whatever is switched off is silenced again. This also writes its
    // preference once more.
    if (!MusicOn())
        DisableMusic();
    if (!FxOn())
        DisableFx();
    Log::Info(
        Format("SNAPSHOTFXVOLUME {0}AUDIOMANAGERSNAPSHOT {1}", m_MainMixer->GetFloat("FxVolume"), strSnapshotName));
}

void AudioManager::MuffleMusic(const std::type_info* panelType, float transitionTime)
{
    if (!MusicOn())
        return;
    // Without a panel type there is no screen to judge, so the call is logged and the mix stays as
    // it is.
    if (!panelType)
        return LogEntry("MuffleMusic", transitionTime);
    LogEntry("MuffleMusic", TypeName(*panelType), transitionTime);
    if (!IsPlainScreen(*panelType))
        TransitionToSnapshot("Muted", transitionTime);
}

// A boss goes before an ordinary enemy, and "Flat" is for an empty field. Nothing moves unless
// music and effects are both on.
void AudioManager::ReEvaluateSnapshot(float transitionTime)
{
    LogEntry("ReEvaluateSnapshot", transitionTime);
    if (MusicOn() && FxOn())
        TransitionToSnapshot(IsBossOnField() ? "Boss" : CurrentEnemy() ? "Enemy" : "Flat", transitionTime);
}

void AudioManager::ReEvaluateInGameMusic()
{
    LogEntry("ReEvaluateInGameMusic");
    const bool inTutorial = TutorialManager::self->IsActive();
    // A tutorial passes even with music off and still gets its snapshot, but PlayRandomMusic tests
    // the switch again and starts no track.
    if (!inTutorial && !MusicOn())
        return;

    const Panel* overlay = OverlayPanel();
    // The null test has to come first, because typeid of a dereferenced null pointer throws.
    const bool isPlain = !overlay || IsPlainScreen(typeid(*overlay));
    // A tutorial counts as having no boss, so it keeps the "Grunt" snapshot even if one is on the
    // field.
    const bool isBoss = !inTutorial && IsBossOnField();
    TransitionToSnapshot(!isPlain ? "Muted" : isBoss ? "Boss" : "Grunt");

    // The queue stands still while the battle is frozen, so a fade would not begin.
    const bool force = inTutorial || (Game::self && Game::self->Frozen());
    // With a boss on the field, no overlay, no tutorial and the battle running, this queues a
    // faded change to "BossMusic"; the same while frozen switches at once.
    PlayRandomMusic(inTutorial ? "TutorialMusic" : isBoss ? "BossMusic" : "GruntMusic", kFadeTime, kFadeTime, force);
}

// False as well when there is no level or the level has no enemy.
bool AudioManager::IsBossOnField()
{
    return CurrentEnemy() && CurrentEnemy()->IsBoss();
}

} // namespace Quorvane::Audio
