#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>

namespace engine {

/// The machine's sound output. Sources are heard while one exists; on a machine without sound it does nothing.
/// It must outlive the scene.
class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return mOutput != nullptr; }
    /// Holds every sound where it is, as while the window is minimised.
    void SetSuspended(bool suspended);
    /// Scales everything that is heard, from 0 to 1, after the mixer.
    static void SetListenerVolume(float volume);

    struct Output;

private:
    std::unique_ptr<Output> mOutput;
};

/// One clip on its way to the device, decoded a little ahead of what is heard.
class Voice {
public:
    struct Mix {
        AudioMixer::Levels levels = {};
        AudioMixer::Equaliser equaliser = {};
        float pitch = 1;
        bool loop = false;
    };

    /// Null without a device, or when the device has no voice left.
    static std::unique_ptr<Voice> Open(SoundPtr clip, float position);
    virtual ~Voice() = default;

    /// Applies the mix and decodes ahead; call it every frame. False once the clip has been played to its end.
    virtual bool Feed(const Mix& mix) = 0;
};

} // namespace engine
