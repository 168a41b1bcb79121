/*
 * Streams decoded clips to OpenAL through one output shared by the whole process. AudioDevice
 * opens the device and owns the Output, which publishes itself in gOutput; voices reach the shared
 * filter and equaliser slot through that pointer. Voice::Open takes a source from the device, and
 * each Feed then applies the mix, takes back the buffers that were heard, refills them from the
 * reader and starts the source if it is not running. Without an output, opening gives null and
 * feeding gives false.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/OggReader.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

namespace engine {
namespace {
// Null while there is no output. Voices test it before they call OpenAL, so one that is destroyed
// after the device makes no calls on a dead context.
AudioDevice::Output* gOutput = nullptr;
} // namespace

struct AudioDevice::Output {
    Output(ALCdevice* openDevice, ALCcontext* newContext) : device(openDevice), context(newContext)
    {
        // The alGen calls below act on the current context, so this has to come first.
        alcMakeContextCurrent(context);
        alGenFilters(1, &filter);
        alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alGenEffects(1, &effect);
        alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EQUALIZER);
        alGenAuxiliaryEffectSlots(1, &slot);
        gOutput = this;
    }

    ~Output()
    {
        // Teardown runs in the reverse order of setup: the effect objects go while the context is
        // still current, the context is released before it is destroyed, and the device is closed
        // last, since it cannot close while it has a context.
        gOutput = nullptr;
        alDeleteAuxiliaryEffectSlots(1, &slot);
        alDeleteEffects(1, &effect);
        alDeleteFilters(1, &filter);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    /// A source copies a filter's values when it is given the filter, so all can share one.
    ALint LowPass(float gain, float treble) const
    {
        alFilterf(filter, AL_LOWPASS_GAIN, gain);
        // OpenAL accepts 0 to 1 here, so a treble gain above 1 is cut to 1: the filter can dull a
        // sound but not brighten it.
        alFilterf(filter, AL_LOWPASS_GAINHF, std::min(treble, 1.0f));
        return static_cast<ALint>(filter);
    }

    ALint EqualiserSlot(AudioMixer::Equaliser wanted)
    {
        // A slot copies the effect when it is attached, so changed gains are heard only after
        // attaching it again. The stored setting starts neutral and Apply asks only for settings
        // that are not, so the first request does load the effect. All voices share this one slot,
        // so a new setting applies to every equalised sound.
        if (wanted != equaliser) {
            equaliser = wanted;
            alEffectf(effect, AL_EQUALIZER_MID2_GAIN, wanted.presence);
            alEffectf(effect, AL_EQUALIZER_HIGH_GAIN, wanted.brilliance);
            alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
        }
        return static_cast<ALint>(slot);
    }

    ALCdevice* device;
    ALCcontext* context;
    ALuint filter = 0;
    ALuint effect = 0;
    ALuint slot = 0;
    AudioMixer::Equaliser equaliser;
};

AudioDevice::AudioDevice()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    // A missing device and a failed context both fall through to the warning, leaving mOutput
    // null; in the second case the device still has to be closed.
    if (ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr) {
        mOutput = std::make_unique<Output>(device, context);
        return;
    }
    if (device)
        alcCloseDevice(device);
    Log::Warning("There is no sound device; the game will be silent");
}

AudioDevice::~AudioDevice() = default;

void AudioDevice::SetListenerVolume(float volume)
{
    if (gOutput)
        alListenerf(AL_GAIN, volume);
}

void AudioDevice::SetSuspended(bool suspended)
{
    if (mOutput)
        (suspended ? alcDevicePauseSOFT : alcDeviceResumeSOFT)(mOutput->device);
}

namespace {

// Owns the source it is given. Between feeds each of its buffers is either queued on the source or
// listed in mIdle, so the size of mIdle tells how much is left to hear.
class StreamedVoice final : public Voice {
public:
    StreamedVoice(ALuint source, SoundPtr clip, float position) : mSource(source), mReader(std::move(clip))
    {
        alGenBuffers(kBufferCount, mBuffers.data());
        mIdle.assign(mBuffers.begin(), mBuffers.end());
        if (position > 0)
            mReader.Seek(position);
    }

    ~StreamedVoice() override
    {
        if (!gOutput)
            return;
        // The source goes first, because a buffer that is still queued on a source cannot be
        // deleted.
        alDeleteSources(1, &mSource);
        alDeleteBuffers(kBufferCount, mBuffers.data());
    }

    bool Feed(const Mix& mix) override
    {
        if (!gOutput)
            return false;
        Apply(mix);
        // Read first: a source that runs dry after this is restarted next time, without replaying anything.
        const bool isRunning = Get(AL_SOURCE_STATE) == AL_PLAYING;
        // emplace_back adds a zero entry, and the call writes the name of the unqueued buffer into
        // it.
        for (ALint played = Get(AL_BUFFERS_PROCESSED); played > 0; --played)
            alSourceUnqueueBuffers(mSource, 1, &mIdle.emplace_back());
        while (!mIdle.empty() && Queue(mIdle.back(), mix.loop))
            mIdle.pop_back();

        // After a clip's last samples are queued, mIdle grows as they are heard; with all six
        // buffers idle nothing is left, and the voice reports its end.
        const bool hasSound = mIdle.size() < kBufferCount;
        if (hasSound && !isRunning)
            alSourcePlay(mSource);
        return hasSound;
    }

private:
    // Together about a second of stereo sound, which bridges a long frame.
    static constexpr int kBufferCount = 6;
    // Counts samples over both channels: at 44100 Hz in stereo a buffer holds 8192 frames, about
    // 0.19 seconds, and six hold about 1.1.
    static constexpr std::size_t kBufferSamples = 16384;

    ALint Get(ALenum property) const
    {
        ALint value = 0;
        alGetSourcei(mSource, property, &value);
        return value;
    }

    void Apply(const Mix& mix) const
    {
        alSourcef(mSource, AL_GAIN, mix.levels.gain);
        // AudioSource lets the pitch go down to 0, which OpenAL does not accept, so 0.01 is the
        // slowest.
        alSourcef(mSource, AL_PITCH, std::max(mix.pitch, 0.01f));
        // The equaliser is an effect, so a sound takes either the way through it or the direct one.
        const bool equalised = mix.equaliser != AudioMixer::Equaliser{};
        alSourcei(mSource, AL_DIRECT_FILTER, gOutput->LowPass(equalised ? 0 : 1, mix.levels.treble));
        alSource3i(mSource, AL_AUXILIARY_SEND_FILTER,
                   equalised ? gOutput->EqualiserSlot(mix.equaliser) : AL_EFFECTSLOT_NULL, 0,
                   gOutput->LowPass(1, mix.levels.treble));
    }

    bool Queue(ALuint buffer, bool loop)
    {
        std::array<std::int16_t, kBufferSamples> samples;
        std::size_t count = mReader.Read(samples);
        // Rewinds only when a read gives nothing, so the tail of a clip goes out in a shorter
        // buffer of its own. If the second read is empty too, the clip has no samples, and
        // returning false ends the loop in Feed.
        if (count == 0 && loop) {
            mReader.Seek(0);
            count = mReader.Read(samples);
        }
        if (count == 0)
            return false;
        alBufferData(buffer, mReader.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(count * sizeof samples[0]), mReader.Rate());
        alSourceQueueBuffers(mSource, 1, &buffer);
        return true;
    }

    ALuint mSource;
    OggReader mReader;
    std::array<ALuint, kBufferCount> mBuffers{};
    std::vector<ALuint> mIdle;
};

} // namespace

std::unique_ptr<Voice> Voice::Open(SoundPtr clip, float position)
{
    ALuint source = 0;
    // The source stays 0 when there is no output or none could be generated, and the caller then
    // gets null.
    if (gOutput)
        alGenSources(1, &source);
    return source ? std::make_unique<StreamedVoice>(source, std::move(clip), position) : nullptr;
}

} // namespace engine
