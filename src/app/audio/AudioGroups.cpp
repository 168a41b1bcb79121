/*
 * Holds the audio data that AudioManager plays: named groups of music tracks and of sound effects,
 * filled from assets through Bind. The groups pick a random entry, and an Fx also computes its
 * random pitch and volume within its own ranges. MusicGroup remembers its last clip, so its
 * GetRandom changes state, while FxGroup keeps no memory and may repeat itself.
 */
#include "app/audio/AudioGroups.h"

namespace Quorvane::Audio {

REGISTER_ASSET(Music);
REGISTER_ASSET(MusicGroup);
REGISTER_ASSET(Fx);
REGISTER_ASSET(FxGroup);

void NamedAudio::Bind(Fields& f)
{
    f.Setter<std::string>("name", [this](std::string name) { SetName(std::move(name)); });
}

void Music::Bind(Fields& f)
{
    NamedAudio::Bind(f);
    f("m_AudioClip", m_AudioClip);
    f("m_MinVolume", m_MinVolume);
    f("m_MaxVolume", m_MaxVolume);
}

void MusicGroup::Bind(Fields& f)
{
    NamedAudio::Bind(f);
    f("m_Music", m_Music);
    f("m_AudioMixerGroup", m_AudioMixerGroup);
    f("m_Loop", m_Loop);
}

// With clips A and B and A played last, drawing A removes it from the copy and the next draw gives
// B. With A alone the copy runs empty and clip still holds A, so A repeats.
SoundPtr MusicGroup::GetRandom()
{
    // Draws without putting back, so that the previous clip comes again only when there is no other.
    std::vector<std::shared_ptr<Music>> untried = m_Music;
    SoundPtr clip;
    while (!untried.empty()) {
        // The index is valid only because Range leaves out its upper bound for integers.
        const auto drawn = untried.begin() + Random::Range(0, static_cast<int>(untried.size()));
        clip = *drawn ? (*drawn)->m_AudioClip : nullptr;
        // Compares clips, not tracks, so two tracks that share a clip count as the same.
        if (clip != mPreviouslySelectedClip)
            break;
        untried.erase(drawn);
    }
    // An empty group also resets the memory to null.
    return mPreviouslySelectedClip = clip;
}

void Fx::Bind(Fields& f)
{
    NamedAudio::Bind(f);
    f("m_AudioClip", m_AudioClip);
    f("m_UseRandomVolume", m_UseRandomVolume);
    f("m_MinVolume", m_MinVolume);
    f("m_MaxVolume", m_MaxVolume);
    f("m_UseMaxVolumeOnly", m_UseMaxVolumeOnly);
    f("m_UseRandomPitchOffset", m_UseRandomPitchOffset);
    f("m_LowestPitchOffset", m_LowestPitchOffset);
    f("m_HighestPitchOffset", m_HighestPitchOffset);
    f("m_PitchChange", m_PitchChange);
    f("m_MaxPitchOffset", m_MaxPitchOffset);
}

float Fx::GetRandomPitch() const
{
    // The clamp applies after the draw: a range of 1.5 to 2.5 gives exactly 1.8 for each draw
    // above that.
    return std::clamp(Random::Range(m_LowestPitchOffset, m_HighestPitchOffset), 0.0f, 1.8f);
}

float Fx::GetRandomVolume() const
{
    // The lower limit of 0.1 keeps an effect audible even if its range starts at 0.
    return std::clamp(Random::Range(m_MinVolume, m_MaxVolume), 0.1f, 1.0f);
}

float Fx::CalculatePitchOffset(float currentTime, float maxTime) const
{
    // The curve is read at the fraction of time passed: 1 of 4 seconds reads it at 0.25, and a
    // value of 0.5 there with a maximum offset of 0.2 gives 0.1. A maxTime of zero or less gives 0
    // and avoids the division.
    return maxTime > 0 ? m_PitchChange.Evaluate(currentTime / maxTime) * m_MaxPitchOffset : 0;
}

void FxGroup::Bind(Fields& f)
{
    NamedAudio::Bind(f);
    f("m_Fx", m_Fx);
    f("m_Loop", m_Loop);
    f("m_AudioMixerGroup", m_AudioMixerGroup);
}

std::shared_ptr<Fx> FxGroup::GetRandom() const
{
    if (m_Fx.empty())
        return nullptr;
    // A single entry is returned without drawing a random number.
    return m_Fx[m_Fx.size() == 1 ? 0 : Random::Range(0, static_cast<int>(m_Fx.size()))];
}

} // namespace Quorvane::Audio
