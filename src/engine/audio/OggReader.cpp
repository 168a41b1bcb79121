/*
 * Decodes a clip held in memory by letting vorbisfile pull its bytes through three callbacks,
 * which share the read position mOffset. The constructor opens the stream; when that fails the
 * channel count stays 0, and Length, Seek and Read then do nothing. vorbisfile keeps the reader's
 * address, so the reader must stay where it was built.
 */
#include "engine/audio/OggReader.h"

#include <bit>
#include <cstdio>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace engine {

OggReader::OggReader(SoundPtr clip) : mClip(std::move(clip)), mFile(std::make_unique<OggVorbis_File>())
{
    if (ov_open_callbacks(this, mFile.get(), nullptr, 0, {&ReadBytes, &SeekBytes, nullptr, &TellBytes}) != 0)
        return;
    const vorbis_info& format = *ov_info(mFile.get(), -1);
    // More than two channels count as broken: six become 0 here, so IsOpen is false.
    mChannels = format.channels <= 2 ? format.channels : 0;
    mRate = static_cast<int>(format.rate);
}

OggReader::~OggReader()
{
    ov_clear(mFile.get());
}

float OggReader::Length() const
{
    return IsOpen() ? static_cast<float>(ov_time_total(mFile.get(), -1)) : 0;
}

void OggReader::Seek(float seconds)
{
    if (IsOpen())
        ov_time_seek(mFile.get(), seconds);
}

std::size_t OggReader::Read(std::span<std::int16_t> samples)
{
    constexpr int kBigEndian = std::endian::native == std::endian::big;
    constexpr int kSampleSize = sizeof(std::int16_t);
    constexpr int kSigned = 1;

    std::size_t filled = 0;
    // One ov_read call may give less than there is room for, so the loop goes on until the buffer
    // is full.
    while (IsOpen() && filled < samples.size()) {
        const auto room = samples.subspan(filled);
        const long bytes = ov_read(mFile.get(), reinterpret_cast<char*>(room.data()),
                                   static_cast<int>(room.size_bytes()), kBigEndian, kSampleSize, kSigned, nullptr);
        if (bytes <= 0)
            break;
        filled += static_cast<std::size_t>(bytes) / kSampleSize;
    }
    return filled;
}

std::size_t OggReader::ReadBytes(void* to, std::size_t size, std::size_t count, void* reader)
{
    auto& self = *static_cast<OggReader*>(reader);
    const std::size_t copied = self.mClip->ogg.copy(static_cast<char*>(to), size * count, self.mOffset);
    self.mOffset += copied;
    return copied / size;
}

int OggReader::SeekBytes(void* reader, std::int64_t offset, int origin)
{
    auto& self = *static_cast<OggReader*>(reader);
    const auto size = static_cast<std::int64_t>(self.mClip->ogg.size());
    // An origin other than the end or the current place counts from the start. With 1000 bytes,
    // -100 from the end gives 900; 1000 itself is allowed, and a read there gives 0.
    const std::int64_t target = offset + (origin == SEEK_END ? size : origin == SEEK_CUR ? TellBytes(reader) : 0);
    if (target < 0 || target > size)
        return -1;
    self.mOffset = static_cast<std::size_t>(target);
    return 0;
}

long OggReader::TellBytes(void* reader)
{
    return static_cast<long>(static_cast<OggReader*>(reader)->mOffset);
}

} // namespace engine
