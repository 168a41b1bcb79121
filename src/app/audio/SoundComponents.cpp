/*
 * Starts ability sounds when their components are enabled, plays the banner's stinger for the
 * local player and applies the tinnitus preference to the mixer. The ability components only
 * choose the sources; the asset they share plays its groups through AudioManager and remembers the
 * sources to stop them later.
 */
#include "app/audio/SoundComponents.h"

#include "app/audio/AudioManager.h"
#include "engine/widgets/Button.h"
#include "multiplayer/NetPlayer.h"
#include "platform/Preferences.h"

namespace Preferences = platform::Preferences;

REGISTER_ASSET(EnemyAbilityAudio);
REGISTER_ASSET(HeroAbilityAudio);
REGISTER_COMPONENT(EnemyAbilityAudioMB);
REGISTER_COMPONENT(HeroAbilityAudioMB);
REGISTER_COMPONENT(EnemyAudio);
REGISTER_COMPONENT(BannerAudio);
REGISTER_COMPONENT(TinnitusCheck);

// Stops the sources of the latest Execute, the only ones remembered.
AbilityAudio::~AbilityAudio()
{
    AudioManager::StopFx(mStartAudioSource);
    AudioManager::StopFx(mLoopAudioSource);
}

void AbilityAudio::Execute(const Ref<AudioSource>& startSource, const Ref<AudioSource>& loopSource)
{
    mStartAudioSource = startSource;
    mLoopAudioSource = loopSource;
    // Passing the group itself, not its name, picks the overload that follows the group's looping
    // and the effect's pitch.
    AudioManager::self->PlayRandomFx(startSource, m_StartFx);
    AudioManager::self->PlayRandomFx(loopSource, m_LoopFx);
}

void AbilityAudio::Bind(Fields& f)
{
    f("m_StartFx", m_StartFx);
    f("m_LoopFx", m_LoopFx);
}

void EnemyAbilityAudioMB::Bind(Fields& f)
{
    f("m_EnemyAbilityAudio", m_EnemyAbilityAudio);
    f("m_StartAudioSource", m_StartAudioSource);
    f("m_LoopAudioSource", m_LoopAudioSource);
}

void EnemyAbilityAudioMB::OnEnable()
{
    if (m_EnemyAbilityAudio)
        m_EnemyAbilityAudio->Execute(m_StartAudioSource, m_LoopAudioSource);
}

void HeroAbilityAudioMB::Bind(Fields& f)
{
    f("m_HeroAbilityAudio", m_HeroAbilityAudio);
    f("m_StartAudioSource", m_StartAudioSource);
    f("m_LoopAudioSource", m_LoopAudioSource);
    f("m_HeroAbilityVoice", m_HeroAbilityVoice);
}

void HeroAbilityAudioMB::OnEnable()
{
    if (!m_HeroAbilityAudio)
        return;
    // The shared voice serves as both start and loop source, and the component's own two sources
    // are ignored.
    if (m_HeroAbilityVoice)
        m_HeroAbilityAudio->Execute(AudioManager::HeroAbilityVoice(), AudioManager::HeroAbilityVoice());
    else
        m_HeroAbilityAudio->Execute(m_StartAudioSource, m_LoopAudioSource);
}

void EnemyAudio::Bind(Fields& f)
{
    f("DeathAudioS", DeathAudioS);
    f("DeathAudiosC", DeathAudiosC);
    f("lowPitchRange", lowPitchRange);
    f("highPitchRange", highPitchRange);
    f("volLowRange", volLowRange);
    f("volHighRange", volHighRange);
}

void BannerAudio::OnCreate()
{
    GetNode().SetParent(nullptr);
    GetNode().MakePersistent();
    // The count includes this component: 1 is the normal case, while 2 means that an earlier
    // banner has stayed, so the newcomer removes itself.
    if (Node::FindAllInScene<BannerAudio>().size() > 1)
        GetNode().Destroy();
}

void BannerAudio::OnStart()
{
    if (!sounds.empty())
        bannerDefaultS = sounds.front();
}

// Looks the player up at each call, so that an mPlayer from an earlier match is not relied on.
void BannerAudio::StingerAudio()
{
    const Ref<Node> holder = Node::FindWithTag("NetPlayer");
    if (!holder)
        return Log::Warning("No network player object found");
    mPlayer = holder->Get<NetPlayer>();
    if (!mPlayer)
        return Log::Warning("No NetPlayer component found");

    networkCheck = true;
    if (!bannerDefaultS)
        return;
    // Enabled before it plays, since a source that an earlier match disabled would not play.
    bannerDefaultS->SetEnabled(mPlayer->IsLocalPlayer());
    if (mPlayer->IsLocalPlayer())
        bannerDefaultS->Play();
}

void TinnitusCheck::Bind(Fields& f)
{
    f("mainMixer", mainMixer);
}

void TinnitusCheck::OnStart()
{
    // Only a stored 1 switches the equaliser on. This happens with or without a button on the
    // node.
    Apply(Preferences::GetInt("Tinnitus") == 1);
    if (const Ref<Button> button = GetNode().Get<Button>())
        button->onClick.Add(this, &TinnitusCheck::OnClick);
}

void TinnitusCheck::OnClick()
{
    // Apply flips the flag first, so the value stored below is the new one: from off, 1 is saved.
    Apply(!tinnitus);
    Preferences::SetInt("Tinnitus", tinnitus ? 1 : 0);
    Preferences::Save();
}

void TinnitusCheck::Apply(bool isOn)
{
    tinnitus = isOn;
    if (!mainMixer)
        return;
    // Switching off clears both parameters instead of setting another gain, so no neutral value
    // has to be kept here.
    for (const auto& [parameter, gain] : {std::pair{"tinnitusEQ1", 0.5f}, {"tinnitusEQ2", 0.52f}})
        isOn ? mainMixer->SetFloat(parameter, gain) : mainMixer->ClearFloat(parameter);
}
