/*
 * Builds, frames and parses messages in one byte buffer whose first four bytes are reserved for
 * the length header. Writers append to the end and readers move mReadPos forward through Take, so
 * fields must be read in the order they were written. To send, the fields are written, Seal puts
 * the header into the reserved bytes and Frame copies from its first used byte. On receipt
 * CutFrame takes a whole frame off the stream and gives its payload the same reserved space.
 */
#include "online/wire/Message.h"

#include "online/wire/Protocols.h"

#include <utf8.h>

#include <algorithm>
#include <bit>

namespace {

constexpr std::uint8_t kMoreGroups = 0x80;
constexpr std::uint8_t kGroupBits = 0x7F;
// Stands in the first byte of a signed number, which leaves that byte six bits of value instead of
// seven.
constexpr std::uint8_t kNegative = 0x40;
constexpr std::uint8_t kLowSixBits = 0x3F;

std::uint64_t BigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

std::size_t HeaderWidth(std::uint8_t firstByte)
{
    switch (firstByte & Message::kHeaderMask) {
    case Message::kHeader8Bit: return 1;
    case Message::kHeader16Bit: return 2;
    case Message::kHeader24Bit: return 3;
    default: throw ClientException("Received invalid header flags");
    }
}

} // namespace

void Message::Clear()
{
    *this = Message();
}

void Message::Import(std::span<const std::uint8_t> data)
{
    if (data.size() <= kMaxHeaderLength)
        throw MessageException("Data too small to import");
    mData.assign(data.begin(), data.end());
    mReadPos = kMaxHeaderLength;
}

std::optional<std::size_t> Message::FrameSize(std::span<const std::uint8_t> stream)
{
    if (stream.empty())
        return std::nullopt;
    const std::size_t header = HeaderWidth(stream.front());
    if (stream.size() < header)
        return std::nullopt;
    // One, two or three header bytes leave 6, 14 or 22 bits for the length.
    const std::uint64_t lengthMask = (std::uint64_t{1} << (8 * header - 2)) - 1;
    // The stored number is the length less one. A stream starting 41 2B has a two-byte header;
    // 0x012B is 299, so the payload is 300 bytes and the frame 302.
    return header + (BigEndian(stream.first(header)) & lengthMask) + 1;
}

std::optional<Message> Message::CutFrame(Bytes& stream)
{
    // An incomplete frame leaves the stream as it was, so the call can be repeated once more bytes
    // are in.
    const std::optional<std::size_t> size = FrameSize(stream);
    if (!size || stream.size() < *size)
        return std::nullopt;
    const std::size_t header = HeaderWidth(stream.front());
    return Breakout(stream, header, *size - header);
}

Message Message::Breakout(Bytes& stream, std::size_t header, std::size_t payload)
{
    Message message;
    // Copies before the erase, and behind the new message's reserved bytes, where reading begins.
    // The stream must hold `header` + `payload` bytes.
    message.WriteBuffer(std::span(stream).subspan(header, payload));
    stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(header + payload));
    return message;
}

std::int32_t Message::ReadHeader(std::span<const std::uint8_t> data)
{
    return static_cast<std::int32_t>(BigEndian(data.first(kMaxHeaderLength)));
}

void Message::Seal()
{
    // Each of the three flags sets a bit, so a sealed header is not zero even for a payload of one
    // byte.
    if (ReadHeader(mData) != 0)
        throw MessageException("Message already sealed");
    if (Length() == 0)
        throw MessageException("Message too small to seal");
    if (Length() > kMaxLength)
        throw ClientException("Message too large to seal");

    // Storing the length less one lets kMaxLength, 0x400000, fit 22 bits as 0x3FFFFF. A payload of
    // 300 gives 299, bytes 00 00 01 2B; the header starts at offset 2 and becomes 41 2B.
    const std::size_t n = Length() - 1;
    for (std::size_t i = 0; i < kMaxHeaderLength; ++i)
        mData[i] = static_cast<std::uint8_t>(n >> 8 * (kMaxHeaderLength - 1 - i));
    mHeaderOffset = n < 0x40 ? 3 : n < 0x4000 ? 2 : 1;
    mData[mHeaderOffset] |= n < 0x40 ? kHeader8Bit : n < 0x4000 ? kHeader16Bit : kHeader24Bit;
}

Message::Bytes Message::Frame() const
{
    return {mData.begin() + static_cast<std::ptrdiff_t>(mHeaderOffset), mData.end()};
}

template <typename T>
Message& Message::WriteBigEndian(T value)
{
    for (std::size_t byte = sizeof(T); byte-- > 0;)
        mData.push_back(static_cast<std::uint8_t>(value >> 8 * byte));
    return *this;
}

template <typename T>
T Message::ReadBigEndian(std::string_view kind)
{
    return static_cast<T>(BigEndian(Take(sizeof(T), kind)));
}

std::span<const std::uint8_t> Message::Take(std::size_t count, std::string_view kind)
{
    // Checked before mReadPos moves, so a failed read leaves the position alone.
    if (count > UnreadBytes())
        throw MessageException("Message read overflow on " + std::string(kind));
    // Counts from the end because UnreadBytes is 0 when SetReadPos went past the data. The span
    // points into mData and holds until the next write.
    const auto field = std::span(mData).last(UnreadBytes()).first(count);
    mReadPos += count;
    return field;
}

// clang-format off
Message& Message::WriteByte(std::uint8_t value) { return WriteBigEndian(value); }
Message& Message::WriteSbyte(std::int8_t value) { return WriteBigEndian(value); }
Message& Message::WriteUshort(std::uint16_t value) { return WriteBigEndian(value); }
Message& Message::WriteShort(std::int16_t value) { return WriteBigEndian(value); }
Message& Message::WriteUint(std::uint32_t value) { return WriteBigEndian(value); }
Message& Message::WriteInt(std::int32_t value) { return WriteBigEndian(value); }
Message& Message::WriteUlong(std::uint64_t value) { return WriteBigEndian(value); }
Message& Message::WriteLong(std::int64_t value) { return WriteBigEndian(value); }

std::uint8_t Message::ReadByte() { return ReadBigEndian<std::uint8_t>("byte"); }
std::int8_t Message::ReadSbyte() { return ReadBigEndian<std::int8_t>("sbyte"); }
std::uint16_t Message::ReadUshort() { return ReadBigEndian<std::uint16_t>("ushort"); }
std::int16_t Message::ReadShort() { return ReadBigEndian<std::int16_t>("short"); }
std::uint32_t Message::ReadUint() { return ReadBigEndian<std::uint32_t>("uint"); }
std::int32_t Message::ReadInt() { return ReadBigEndian<std::int32_t>("int"); }
std::uint64_t Message::ReadUlong() { return ReadBigEndian<std::uint64_t>("ulong"); }
std::int64_t Message::ReadLong() { return ReadBigEndian<std::int64_t>("long"); }
// clang-format on

Message& Message::WriteDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (unsigned shift = 0; shift < 64; shift += 8)
        WriteByte(static_cast<std::uint8_t>(bits >> shift));
    return *this;
}

double Message::ReadDouble()
{
    std::uint64_t bits = 0;
    // Each byte enters at the top and pushes the earlier ones down, so after eight the first is
    // the lowest.
    for (const std::uint8_t byte : Take(sizeof(double), "double"))
        bits = bits >> 8 | std::uint64_t{byte} << 56;
    return std::bit_cast<double>(bits);
}

Message& Message::WriteVarUlong(std::uint64_t value)
{
    // Low group first: 300 gives 0x2C with the mark, then 2, so AC 02 is written. Zero takes one
    // byte.
    for (; value > kGroupBits; value >>= 7)
        WriteByte(static_cast<std::uint8_t>(value | kMoreGroups));
    return WriteByte(static_cast<std::uint8_t>(value));
}

Message& Message::WriteVarLong(std::int64_t value)
{
    // Unsigned arithmetic, because the smallest value has no positive twin.
    const auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t magnitude = value < 0 ? 0 - bits : bits;
    const std::uint64_t rest = magnitude >> 6;
    // The sign travels as a bit beside the magnitude. For -100 the low six bits are 0x24, the rest
    // is 1, and the bytes are E4 01.
    WriteByte(static_cast<std::uint8_t>((magnitude & kLowSixBits) | (value < 0 ? kNegative : 0) |
                                        (rest != 0 ? kMoreGroups : 0)));
    return rest != 0 ? WriteVarUlong(rest) : *this;
}

std::uint64_t Message::ReadGroups(unsigned shift, const char* tooLong)
{
    for (std::uint64_t value = 0;; shift += 7) {
        const std::uint8_t byte = ReadByte();
        const std::uint64_t group = byte & kGroupBits;
        // The shift is tested first, since shifting by 64 or more is undefined. Shifting up and
        // back down shows whether bits fell off: at shift 63 a group of 1 passes and 2 throws.
        if (shift >= 64 || group << shift >> shift != group)
            throw MessageException(tooLong);
        value |= group << shift;
        if (!(byte & kMoreGroups))
            return value;
    }
}

std::uint64_t Message::ReadVarUlong()
{
    return ReadGroups(0, "Variable length unsigned integer exceeds capacity of ulong");
}

std::int64_t Message::ReadVarLong()
{
    const std::uint8_t first = ReadByte();
    std::uint64_t magnitude = first & kLowSixBits;
    if (first & kMoreGroups)
        magnitude |= ReadGroups(6, "Variable length signed integer exceeds capacity of long");
    return static_cast<std::int64_t>(first & kNegative ? 0 - magnitude : magnitude);
}

std::vector<std::uint32_t> Message::ReadVarUintsToEnd()
{
    std::vector<std::uint32_t> values;
    // No count is sent, so such a list has to be the last field.
    while (UnreadBytes() != 0)
        values.push_back(ReadVarUint());
    return values;
}

Message& Message::WriteString(std::string_view text)
{
    return WriteVarUlong(text.size()).WriteFixedString(text);
}

Message& Message::WriteFixedString(std::string_view text)
{
    mData.insert(mData.end(), text.begin(), text.end());
    return *this;
}

std::string Message::ReadString()
{
    return ReadFixedString(ReadVarUlong());
}

std::string Message::ReadFixedString(std::size_t byteCount)
{
    // The count is tested against the unread bytes before the text is allocated, so a huge
    // announced length throws here.
    const auto bytes = Take(byteCount, "fixed length string");
    // The blank keeps a sequence that is cut short at the very end from counting as an error of the range.
    std::string text = utf8::replace_invalid(std::string(bytes.begin(), bytes.end()) + ' ');
    text.pop_back();
    return text;
}

Message& Message::WriteBuffer(std::span<const std::uint8_t> bytes)
{
    mData.insert(mData.end(), bytes.begin(), bytes.end());
    return *this;
}

Message::Bytes Message::ReadBuffer(std::size_t byteCount)
{
    const auto bytes = Take(byteCount, "buffer");
    return {bytes.begin(), bytes.end()};
}

Message& Message::WriteTimestamp(std::int64_t unixSeconds)
{
    // Unsigned 32-bit seconds since the base: one minute after it is sent as 60, and the range
    // ends about 136 years on.
    return WriteUint(static_cast<std::uint32_t>(unixSeconds) -
                     static_cast<std::uint32_t>(Protocols::Common::PROTOCOL_TIME_BASE));
}

std::int64_t Message::ReadTimestamp()
{
    return ReadUint() + Protocols::Common::PROTOCOL_TIME_BASE;
}

void Message::FinishReading() const
{
    if (UnreadBytes() != 0)
        throw MessageException("Message read underflow");
}
