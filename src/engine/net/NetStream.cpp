/*
 * Turns values into bytes and back. Integers are packed in groups of seven bits, floating-point
 * numbers keep their exact bits in a fixed width, and strings and lists start with a count.
 * Nothing on the wire names a type, so a reader must ask for the same types in the order they were
 * written. The reads here draw their bytes from Take, which throws when too few are left.
 */
#include "engine/net/NetStream.h"

#include <bit>
#include <limits>

namespace engine {
namespace {

constexpr std::uint32_t kMoreBit = 0x80;
constexpr std::uint32_t kGroupMask = 0x7F;
constexpr int kGroupBits = 7;

} // namespace

void NetWriter::Write(std::uint32_t value)
{
    // The lowest group goes first, and the top bit says that more follow. 300 becomes AC 02: 300 &
    // 7F is 2C, plus 80 for more, then 300 >> 7 is 2. Zero still takes one byte.
    for (; value > kGroupMask; value >>= kGroupBits)
        mBytes.push_back(static_cast<std::uint8_t>((value & kGroupMask) | kMoreBit));
    mBytes.push_back(static_cast<std::uint8_t>(value));
}

void NetWriter::Write(float value)
{
    WriteFixed(std::bit_cast<std::uint32_t>(value), sizeof value);
}

void NetWriter::Write(double value)
{
    WriteFixed(std::bit_cast<std::uint64_t>(value), sizeof value);
}

void NetWriter::Write(const Vec3& value)
{
    Write(value.x);
    Write(value.y);
    Write(value.z);
}

void NetWriter::Write(const std::string& value)
{
    WriteCount(value.size());
    mBytes.insert(mBytes.end(), value.begin(), value.end());
}

void NetWriter::Write(const std::vector<std::int32_t>& values)
{
    WriteCount(values.size());
    for (const std::int32_t value : values)
        Write(value);
}

void NetWriter::WriteRaw(std::span<const std::uint8_t> bytes)
{
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
}

void NetWriter::WriteSized(std::span<const std::uint8_t> bytes)
{
    WriteCount(bytes.size());
    WriteRaw(bytes);
}

void NetWriter::WriteFixed(std::uint64_t value, std::size_t size)
{
    // The lowest byte goes first whatever the machine's own order. The float 1.0, with bits
    // 3F800000, becomes 00 00 80 3F.
    for (std::size_t i = 0; i < size; ++i)
        mBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void NetWriter::WriteCount(std::size_t count)
{
    // Checked before the cast, which would otherwise cut the count short and make the reader lose
    // its place.
    if (count > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("value too long for a network message");
    Write(static_cast<std::uint16_t>(count));
}

NetBytes NetReader::ReadRaw(std::size_t size)
{
    // Take returns a view into the packet, and the copy may outlive it.
    const auto bytes = Take(size);
    return {bytes.begin(), bytes.end()};
}

void NetReader::ExpectEnd() const
{
    if (!AtEnd())
        throw NetFormatError("bytes after the end of the message");
}

void NetReader::Read(std::uint32_t& value)
{
    // Five groups hold 35 bits, so a 64-bit sum shows an excess that 32 bits would lose. AC 02
    // gives 2C + (2 << 7) = 44 + 256 = 300. A fifth byte that still has the top bit set, or lifts
    // the sum past 32 bits, ends the loop and throws.
    std::uint64_t sum = 0;
    for (int shift = 0; shift < 32; shift += kGroupBits) {
        const std::uint64_t byte = ReadFixed(1);
        sum |= (byte & kGroupMask) << shift;
        if ((byte & kMoreBit) == 0 && sum <= std::numeric_limits<std::uint32_t>::max()) {
            value = static_cast<std::uint32_t>(sum);
            return;
        }
    }
    throw NetFormatError("packed integer wider than 32 bits");
}

void NetReader::Read(float& value)
{
    value = std::bit_cast<float>(ReadFixed32());
}

void NetReader::Read(double& value)
{
    value = std::bit_cast<double>(ReadFixed(sizeof value));
}

void NetReader::Read(Vec3& value)
{
    Read(value.x);
    Read(value.y);
    Read(value.z);
}

void NetReader::Read(std::string& value)
{
    const auto bytes = Take(Read<std::uint16_t>());
    value.assign(bytes.begin(), bytes.end());
}

void NetReader::Read(std::vector<std::int32_t>& values)
{
    // Appends to whatever the vector already holds.
    for (int left = Read<std::uint16_t>(); left > 0; --left)
        values.push_back(Read<std::int32_t>());
}

std::span<const std::uint8_t> NetReader::Take(std::size_t size)
{
    // Tested before anything is consumed, so a failed read leaves the position unchanged.
    if (size > mRest.size())
        throw NetFormatError("message ends early");
    const auto bytes = mRest.first(size);
    mRest = mRest.subspan(size);
    return bytes;
}

std::uint64_t NetReader::ReadFixed(std::size_t size)
{
    std::uint64_t value = 0;
    int shift = 0;
    for (const std::uint8_t byte : Take(size)) {
        // Widened before the shift, which reaches 56 for the last byte of a double.
        value |= std::uint64_t{byte} << shift;
        shift += 8;
    }
    return value;
}

} // namespace engine
