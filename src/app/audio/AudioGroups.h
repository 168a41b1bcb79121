#pragma once

#include "app/Prelude.h"
#include "engine/animation/Curve.h"

namespace Quorvane::Audio {

/// An audio asset that is found by its name, which one that is written inside another gives as "name".
class NamedAudio : public Asset {
public:
    void Bind(Fields& f) override;
};

/// One track.
class Music : public NamedAudio {
public:
    SoundPtr m_AudioClip;
    float m_MinVolume = 0;
    float m_MaxVolume = 1;

    void Bind(Fields& f) override;
};

/// The tracks for one situation. Heroes add their own to the list while they are on the field.
class MusicGroup : public NamedAudio {
public:
    std::vector<std::shared_ptr<Music>> m_Music;
    std::string m_AudioMixerGroup;
    bool m_Loop = false;

    /// A random clip, other than the previous one if there is a choice; null for an empty group.
    SoundPtr GetRandom();
    void Bind(Fields& f) override;

private:
    SoundPtr mPreviouslySelectedClip;
};

/// One sound effect, with the ranges in which it varies.
class Fx : public NamedAudio {
public:
    SoundPtr m_AudioClip;
    bool m_UseRandomVolume = false;
    float m_MinVolume = 0.5f;
    float m_MaxVolume = 1;
    bool m_UseMaxVolumeOnly = false;
    bool m_UseRandomPitchOffset = false;
    float m_LowestPitchOffset = 0.8f;
    float m_HighestPitchOffset = 1.3f;
    Curve m_PitchChange;
    float m_MaxPitchOffset = 0;

    float GetRandomPitch() const;
    float GetRandomVolume() const;
    float CalculatePitchOffset(float currentTime, float maxTime) const;
    void Bind(Fields& f) override;
};

/// The variants of one sound effect.
class FxGroup : public NamedAudio {
public:
    std::vector<std::shared_ptr<Fx>> m_Fx;
    bool m_Loop = false;
    std::string m_AudioMixerGroup;

    /// Null for an empty group.
    std::shared_ptr<Fx> GetRandom() const;
    void Bind(Fields& f) override;
};

} // namespace Quorvane::Audio

using Quorvane::Audio::Fx;
using Quorvane::Audio::FxGroup;
using Quorvane::Audio::Music;
using Quorvane::Audio::MusicGroup;
