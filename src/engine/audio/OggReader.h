#pragma once

#include "engine/assets/Asset.h"

#include <cstdint>
#include <memory>
#include <span>

struct OggVorbis_File;

namespace engine {

/// Decodes a mono or stereo Ogg Vorbis clip, piece by piece.
class OggReader {
public:
    explicit OggReader(SoundPtr clip);
    ~OggReader();
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    /// False for a broken clip, which then has no length and no samples.
    bool IsOpen() const { return mChannels > 0; }
    int Channels() const { return mChannels; }
    int Rate() const { return mRate; }
    float Length() const;

    void Seek(float seconds);
    /// Fills the buffer with interleaved samples and gives their number, which falls short only at the end.
    std::size_t Read(std::span<std::int16_t> samples);

private:
    static std::size_t ReadBytes(void* to, std::size_t size, std::size_t count, void* reader);
    static int SeekBytes(void* reader, std::int64_t offset, int origin);
    static long TellBytes(void* reader);

    SoundPtr mClip;
    std::size_t mOffset = 0;
    std::unique_ptr<OggVorbis_File> mFile;
    int mChannels = 0;
    int mRate = 0;
};

} // namespace engine
