#pragma once

#include "app/audio/AudioGroups.h"
#include "engine/audio/AudioSource.h"

class NetPlayer;

/// The sound with which an ability starts and the one that goes on while it lasts. Both end with the asset.
class AbilityAudio : public Asset {
public:
    std::shared_ptr<FxGroup> m_StartFx;
    std::shared_ptr<FxGroup> m_LoopFx;

    ~AbilityAudio() override;

    void Execute(const Ref<AudioSource>& startSource, const Ref<AudioSource>& loopSource);
    void Bind(Fields& f) override;

private:
    Ref<AudioSource> mStartAudioSource;
    Ref<AudioSource> mLoopAudioSource;
};

/// The sounds of an enemy's ability.
class EnemyAbilityAudio : public AbilityAudio {};

/// The sounds of a hero's ability.
class HeroAbilityAudio : public AbilityAudio {};

/// Plays an enemy ability's sounds whenever it is enabled.
class EnemyAbilityAudioMB : public Component {
public:
    std::shared_ptr<EnemyAbilityAudio> m_EnemyAbilityAudio;
    Ref<AudioSource> m_StartAudioSource;
    Ref<AudioSource> m_LoopAudioSource;

    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
};

/// Plays a hero ability's sounds whenever it is enabled, on its own sources or on the voice that all heroes share.
class HeroAbilityAudioMB : public Component {
public:
    std::shared_ptr<HeroAbilityAudio> m_HeroAbilityAudio;
    Ref<AudioSource> m_StartAudioSource;
    Ref<AudioSource> m_LoopAudioSource;
    bool m_HeroAbilityVoice = false;

    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
};

/// The settings of an enemy's death sound.
class EnemyAudio : public Component {
public:
    Ref<AudioSource> DeathAudioS;
    std::vector<SoundPtr> DeathAudiosC;
    float lowPitchRange = 0.55f;
    float highPitchRange = 1.3f;
    float volLowRange = 0.5f;
    float volHighRange = 0.9f;

    void Bind(Fields& f) override;
};

/// The stinger of the ability banner. The first one stays for the whole run, on the node tagged "BannerAudio".
class BannerAudio : public Component {
public:
    std::vector<Ref<AudioSource>> sounds;
    Ref<AudioSource> bannerDefaultS;

    /// Sounds only where the networked player is the local one.
    void StingerAudio();
    void Bind(Fields& f) override { f("sounds", sounds); }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    Ref<NetPlayer> mPlayer;
    bool networkCheck = false;
};

/// Keeps the mixer's tinnitus-friendly equaliser in step with the player's preference.
class TinnitusCheck : public Component {
public:
    std::shared_ptr<AudioMixer> mainMixer;
    bool tinnitus = false;

    /// Switches the equaliser over; bound to the button of the same node, if there is one.
    void OnClick();
    void Bind(Fields& f) override;

protected:
    void OnStart() override;

private:
    void Apply(bool isOn);
};
