#pragma once

#include "app/LazyAsset.h"
#include "app/audio/AudioGroups.h"
#include "engine/audio/AudioSource.h"

#include <typeinfo>

namespace Quorvane::Audio {

/// Plays all music and sound effects, by the names of authored groups, and keeps the player's two sound settings.
/// A name that matches nothing is ignored.
class AudioManager : public Asset {
public:
    /// The seconds that the game's fades and all snapshot changes take.
    static constexpr float kFadeTime = 0.2f;

    static inline LazyAsset<AudioManager> self;
    static std::shared_ptr<AudioManager> LoadSelf();

    // The ten channels; empty before Init.
    static Ref<AudioSource> MusicSource() { return Channel(&AudioManager::mMusicSource); }
    static Ref<AudioSource> GeneralFxSource() { return Channel(&AudioManager::mGeneralFxSource); }
    static Ref<AudioSource> MenuFxSource() { return Channel(&AudioManager::mMenuFxSource); }
    static Ref<AudioSource> TapNormalFxSource() { return Channel(&AudioManager::mTapNormalFxSource); }
    static Ref<AudioSource> TapCriticalFxSource() { return Channel(&AudioManager::mTapCriticalFxSource); }
    static Ref<AudioSource> PoofFxSource() { return Channel(&AudioManager::mPoofFxSource); }
    static Ref<AudioSource> EnemyFxSource() { return Channel(&AudioManager::mEnemyFxSource); }
    static Ref<AudioSource> FairySource() { return Channel(&AudioManager::mFairySource); }
    static Ref<AudioSource> UISource() { return Channel(&AudioManager::mUISource); }
    static Ref<AudioSource> HeroAbilityVoice() { return Channel(&AudioManager::mHeroAbilityVoice); }

    std::shared_ptr<AudioMixer> m_MainMixer;
    Ref<Node> m_AudioSourceTemplate2d;
    /// Minutes without a tap after which the battle goes quiet.
    float m_IdleTimeDropoffThreshold = 0;
    std::vector<std::shared_ptr<MusicGroup>> m_MusicGroups;
    std::vector<std::shared_ptr<FxGroup>> m_FxGroups;

    void Bind(Fields& f) override;
    void Init();

    bool MusicOn() const { return mMusicOn == kOn; }
    bool FxOn() const { return mFxOn == kOn; }
    /// Music that is on is re-evaluated whatever the argument says.
    void LoadSettings(bool bReEvaluateInGameMusic);
    void EnableMusic(bool bReEvaluateInGameMusic);
    void DisableMusic();
    void EnableFx();
    void DisableFx();
    void SaveMusicValue() const;
    void SaveFxValue() const;

    // Of two equal names the later one counts.
    std::shared_ptr<MusicGroup> GetMusicGroup(std::string_view strMusicGroup) const;
    std::shared_ptr<Music> GetMusic(std::string_view strMusicGroup, std::string_view strMusic) const;
    std::shared_ptr<FxGroup> GetFxGroup(std::string_view strFxGroup) const;

    /// Fades on the operation queue or, when forced, cuts at once.
    void PlayRandomMusic(std::string_view strMusicGroup, float fadeOutTime = kFadeTime, float fadeInTime = kFadeTime,
                         bool bForce = false);
    void PlayMusic(std::string_view strMusicGroup, std::string_view strMusic, float fadeInTime, float fadeOutTime);
    void StopMusic();

    /// Plays the group's last effect that has a clip on the general source; the effect's name is only logged.
    void PlayFx(std::string_view strFxGroup, std::string_view strFx);
    /// Leaves the source's volume and routing as they are.
    void PlayFx(const Ref<AudioSource>& source, const std::shared_ptr<Fx>& fx);
    /// Plays at the effect's full volume, with the pitch and looping that the source has.
    void PlayRandomFx(const Ref<AudioSource>& source, std::string_view strFxGroup);
    /// Follows the effect's volume and pitch rules and the group's looping.
    void PlayRandomFx(const Ref<AudioSource>& source, const std::shared_ptr<FxGroup>& group);
    static void StopFx(const Ref<AudioSource>& source);
    void PlayFxPauseMusic(const Ref<AudioSource>& fxSource, std::string_view strFxGroup);
    void PlayFxPauseMusicTransition(const Ref<AudioSource>& fxSource, std::string_view strFxGroup,
                                    std::string_view strMusicGroup);

    /// The time is only logged: every change takes kFadeTime.
    void TransitionToSnapshot(std::string_view strSnapshotName, float transitionTime = kFadeTime);
    /// Muffles the music under an overlay screen: MuffleMusic(&typeid(*panel), time). The type may be null.
    void MuffleMusic(const std::type_info* panelType, float transitionTime);
    void ReEvaluateSnapshot(float transitionTime);
    void ReEvaluateInGameMusic();

    /// Sends a source through a group of the main mixer.
    void Route(AudioSource& source, const std::string& mixerGroup) const;
    /// Whether there is a level whose current enemy is a boss.
    static bool IsBossOnField();

private:
    static constexpr int kOn = 1;
    static constexpr int kOff = 2;

    static Ref<AudioSource> Channel(Ref<AudioSource> AudioManager::*source);
    void PlayAtFullVolume(const Ref<AudioSource>& source, const FxGroup& group, const std::shared_ptr<Fx>& fx) const;
    void SetFxLevels(float decibels);

    Ref<AudioSource> mMusicSource;
    Ref<AudioSource> mGeneralFxSource;
    Ref<AudioSource> mMenuFxSource;
    Ref<AudioSource> mTapNormalFxSource;
    Ref<AudioSource> mTapCriticalFxSource;
    Ref<AudioSource> mPoofFxSource;
    Ref<AudioSource> mEnemyFxSource;
    Ref<AudioSource> mFairySource;
    Ref<AudioSource> mUISource;
    Ref<AudioSource> mHeroAbilityVoice;
    int mMusicOn = kOn;
    int mFxOn = kOn;
};

} // namespace Quorvane::Audio

using Quorvane::Audio::AudioManager;
