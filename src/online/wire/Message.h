#pragma once

#include "online/wire/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One message of the socket protocols: a code byte and its fields, with room in front for the frame's length header.
/// Readers throw MessageException when the message ends inside their field.
class Message {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::size_t kMaxHeaderLength = 4;
    static constexpr std::uint8_t kHeaderReserved = 0x00;
    static constexpr std::uint8_t kHeader8Bit = 0xC0;
    static constexpr std::uint8_t kHeader16Bit = 0x40;
    static constexpr std::uint8_t kHeader24Bit = 0x80;
    static constexpr std::uint8_t kHeaderMask = 0xC0;
    static constexpr std::size_t kMaxLength = 0x400000;

    Message() = default;
    /// Starts a message with its code.
    explicit Message(std::uint8_t code) { WriteByte(code); }

    void Clear();
    /// Takes over a whole buffer: the reserved bytes and a payload.
    void Import(std::span<const std::uint8_t> data);

    /// Cuts the frame at the front of `stream`, or gives nothing while it is incomplete.
    /// Throws ClientException for an invalid header.
    static std::optional<Message> CutFrame(Bytes& stream);
    /// What the frame at the front of `stream` announces, header included, once its header is there.
    /// Throws ClientException for an invalid header.
    static std::optional<std::size_t> FrameSize(std::span<const std::uint8_t> stream);
    /// Removes `header` + `payload` bytes from the front of `stream` and returns the payload as a message.
    static Message Breakout(Bytes& stream, std::size_t header, std::size_t payload);
    /// The first four bytes as a big-endian number.
    static std::int32_t ReadHeader(std::span<const std::uint8_t> data);

    /// Writes the narrowest length header in front of the payload.
    void Seal();
    /// Header and payload of a sealed message.
    Bytes Frame() const;

    const Bytes& Data() const { return mData; }
    std::size_t Length() const { return mData.size() - kMaxHeaderLength; }
    std::size_t UnreadBytes() const { return mReadPos < mData.size() ? mData.size() - mReadPos : 0; }
    std::size_t ReadPos() const { return mReadPos; }
    void SetReadPos(std::size_t position) { mReadPos = position; }
    std::size_t HeaderOffset() const { return mHeaderOffset; }

    Message& WriteByte(std::uint8_t value);
    Message& WriteSbyte(std::int8_t value);
    Message& WriteUshort(std::uint16_t value);
    Message& WriteShort(std::int16_t value);
    Message& WriteUint(std::uint32_t value);
    Message& WriteInt(std::int32_t value);
    Message& WriteUlong(std::uint64_t value);
    Message& WriteLong(std::int64_t value);
    /// Little-endian, unlike every integer.
    Message& WriteDouble(double value);
    Message& WriteVarUlong(std::uint64_t value);
    Message& WriteVarLong(std::int64_t value);
    Message& WriteString(std::string_view text);
    Message& WriteFixedString(std::string_view text);
    Message& WriteBuffer(std::span<const std::uint8_t> bytes);
    Message& WriteTimestamp(std::int64_t unixSeconds);

    std::uint8_t ReadByte();
    std::int8_t ReadSbyte();
    std::uint16_t ReadUshort();
    std::int16_t ReadShort();
    std::uint32_t ReadUint();
    std::int32_t ReadInt();
    std::uint64_t ReadUlong();
    std::int64_t ReadLong();
    double ReadDouble();
    std::uint64_t ReadVarUlong();
    std::int64_t ReadVarLong();
    /// The low 32 bits of a variable-length number: ids, levels and amounts are that wide in the game.
    std::uint32_t ReadVarUint() { return static_cast<std::uint32_t>(ReadVarUlong()); }
    std::int32_t ReadVarInt() { return static_cast<std::int32_t>(ReadVarLong()); }
    std::vector<std::uint32_t> ReadVarUintsToEnd();
    std::string ReadString();
    /// Bytes that are not UTF-8 become U+FFFD.
    std::string ReadFixedString(std::size_t byteCount);
    Bytes ReadBuffer(std::size_t byteCount);
    std::int64_t ReadTimestamp();

    /// Throws when bytes are left over.
    void FinishReading() const;

private:
    template <typename T>
    Message& WriteBigEndian(T value);
    template <typename T>
    T ReadBigEndian(std::string_view kind);
    std::span<const std::uint8_t> Take(std::size_t count, std::string_view kind);
    std::uint64_t ReadGroups(unsigned shift, const char* tooLong);

    Bytes mData = Bytes(kMaxHeaderLength);
    std::size_t mReadPos = kMaxHeaderLength;
    std::size_t mHeaderOffset = 0;
};
