/*
 * Checks the wire format of Message from both ends: values are written and compared with literal
 * bytes, then those bytes are read back into the same values. The later tests seal payloads into
 * frames, cut frames from a growing buffer, and match the exception type and text that bad input
 * raises. Payload and Of carry the tests between a message and its bare bytes.
 */
#include "online/wire/Message.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>

namespace {

using Bytes = Message::Bytes;
using testing::StrEq;
using testing::ThrowsMessage;

Bytes Payload(Message message)
{
    return message.ReadBuffer(message.Length());
}

Message Of(const Bytes& payload)
{
    return Message().WriteBuffer(payload);
}

// Argument and Result are deduced apart, since a writer may take a different type from the one its
// reader returns. The casts to Result bring a plain literal such as -2 to the field's own type.
template <class Value, class Argument, class Result>
void ExpectCoding(Message& (Message::*write)(Argument), Result (Message::*read)(), Value value, const Bytes& bytes)
{
    SCOPED_TRACE(testing::PrintToString(value));
    Message written;
    EXPECT_EQ(Payload((written.*write)(static_cast<Result>(value))), bytes);
    Message received = Of(bytes);
    EXPECT_EQ((received.*read)(), static_cast<Result>(value));
    // Throws if a byte is left over, so the reader must take exactly what the writer made.
    EXPECT_NO_THROW(received.FinishReading());
}

TEST(Message, FieldsHaveTheirBytesOnTheWire)
{
    using M = Message;
    ExpectCoding(&M::WriteSbyte, &M::ReadSbyte, -2, {0xFE});
    ExpectCoding(&M::WriteUshort, &M::ReadUshort, 0x1234, {0x12, 0x34});
    ExpectCoding(&M::WriteShort, &M::ReadShort, -2, {0xFF, 0xFE});
    ExpectCoding(&M::WriteUint, &M::ReadUint, 0x89ABCDEF, {0x89, 0xAB, 0xCD, 0xEF});
    ExpectCoding(&M::WriteInt, &M::ReadInt, -256, {0xFF, 0xFF, 0xFF, 0x00});
    ExpectCoding(&M::WriteUlong, &M::ReadUlong, 0x0102030405060708, {1, 2, 3, 4, 5, 6, 7, 8});
    ExpectCoding(&M::WriteLong, &M::ReadLong, -2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
    // Unlike the integers above, a double goes out with its lowest byte first.
    ExpectCoding(&M::WriteDouble, &M::ReadDouble, 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    ExpectCoding(&M::WriteString, &M::ReadString, "", {0});
    // The length prefix counts UTF-8 bytes, not characters: two characters, six bytes.
    ExpectCoding(&M::WriteString, &M::ReadString, "日本", {6, 0xE6, 0x97, 0xA5, 0xE6, 0x9C, 0xAC});
    // The wire holds four bytes of seconds counted from 1'483'228'800, so 258 seconds later is
    // 0x0102.
    ExpectCoding(&M::WriteTimestamp, &M::ReadTimestamp, 1'483'228'800 + 258, {0, 0, 1, 2});

    // Seven bits go into each byte, lowest first, and 0x80 says that more follow: 300 is 2 * 128 +
    // 44, hence 0x2C | 0x80 and then 2.
    for (const auto& [value, bytes] : std::vector<std::pair<std::uint64_t, Bytes>>{
             {0, {0}},
             {127, {0x7F}},
             {128, {0x80, 1}},
             {300, {0xAC, 2}},
             {std::numeric_limits<std::uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1}}})
        ExpectCoding(&M::WriteVarUlong, &M::ReadVarUlong, value, bytes);
    // The first byte gives up 0x40 to the sign and keeps six bits of the magnitude; later bytes
    // hold seven. For -70 the magnitude is 1 * 64 + 6, hence 0x06 | 0x40 | 0x80 and then 1.
    for (const auto& [value, bytes] : std::vector<std::pair<std::int64_t, Bytes>>{
             {0, {0}},
             {-1, {0x41}},
             {63, {0x3F}},
             {64, {0x80, 1}},
             {-70, {0xC6, 1}},
             {std::numeric_limits<std::int64_t>::min(), {0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 2}}})
        ExpectCoding(&M::WriteVarLong, &M::ReadVarLong, value, bytes);
}

TEST(Message, FramesGetTheNarrowestHeaderAndComeApartAgain)
{
    // The top two bits choose the width and the rest hold the length less one, so 65 becomes 64 in
    // fourteen bits: 0x40, 0x40.
    for (const auto& [length, header] : std::vector<std::pair<std::size_t, Bytes>>{{1, {0xC0}},
                                                                                   {64, {0xFF}},
                                                                                   {65, {0x40, 0x40}},
                                                                                   {16384, {0x7F, 0xFF}},
                                                                                   {16385, {0x80, 0x40, 0x00}},
                                                                                   {4194304, {0xBF, 0xFF, 0xFF}}}) {
        Message message = Of(Bytes(length, 7));
        message.Seal();
        Bytes frame = message.Frame();
        ASSERT_EQ(frame.size(), header.size() + length);
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + std::ssize(header)), header);
        EXPECT_EQ(Message::CutFrame(frame).value().Length(), length);
        EXPECT_TRUE(frame.empty());
    }
}

TEST(Message, AStreamMayBeSplitAtAnyByte)
{
    // Each header width, the wider ones with lengths that a writer would have sent more narrowly.
    const Bytes stream{0xC0, 9, 0x40, 0x01, 8, 7, 0x80, 0x00, 0x00, 6};
    Bytes pending;
    std::vector<Bytes> payloads;
    for (const std::uint8_t byte : stream) {
        pending.push_back(byte);
        // CutFrame gives nothing and keeps the bytes until a frame is whole, which also ends this
        // loop.
        while (const auto message = Message::CutFrame(pending))
            payloads.push_back(Payload(*message));
    }
    EXPECT_EQ(payloads, (std::vector<Bytes>{{9}, {8, 7}, {6}}));
}

TEST(Message, MalformedInputIsNamed)
{
    // Every byte promises another, while 64 bits need ten at most.
    const Bytes endless(11, 0xFF);
    const std::vector<std::tuple<Bytes, std::function<void(Message&)>, const char*>> cases{
        {{1, 2, 3}, &Message::ReadUint, "Message read overflow on uint"},
        {{1}, &Message::ReadDouble, "Message read overflow on double"},
        {{0x80}, &Message::ReadVarUlong, "Message read overflow on byte"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'a'},
         &Message::ReadString,
         "Message read overflow on fixed length string"},
        {endless, &Message::ReadVarUlong, "Variable length unsigned integer exceeds capacity of ulong"},
        {endless, &Message::ReadVarLong, "Variable length signed integer exceeds capacity of long"},
        {{1}, &Message::FinishReading, "Message read underflow"},
        {{}, &Message::Seal, "Message too small to seal"},
        {{1}, [](Message& m) { m.Seal(), m.Seal(); }, "Message already sealed"},
        {{}, [](Message& m) { m.Import(Bytes(4)); }, "Data too small to import"},
    };
    for (const auto& [payload, action, text] : cases) {
        Message message = Of(payload);
        EXPECT_THAT(std::bind_front(action, std::ref(message)), ThrowsMessage<MessageException>(StrEq(text)));
    }

    // One byte more than the 22 length bits of the widest header can express.
    EXPECT_THAT([] { Of(Bytes(4194305)).Seal(); }, ThrowsMessage<ClientException>(StrEq("Message too large to seal")));
    // Its top two bits are both clear, which stands for none of the three widths.
    Bytes corrupt{0x3F};
    EXPECT_THAT([&] { Message::CutFrame(corrupt); },
                ThrowsMessage<ClientException>(StrEq("Received invalid header flags")));

    Message cutShort = Of({1, 2, 3});
    EXPECT_THROW(cutShort.ReadUint(), MessageException);
    // A read that fails consumes nothing.
    EXPECT_EQ(cutShort.UnreadBytes(), 3u);
    // 0xFF is never valid in UTF-8 and 0xE6 starts a sequence that the string cuts short; each
    // turns into one replacement character.
    EXPECT_EQ(Of({4, 'a', 0xFF, 'b', 0xE6}).ReadString(), "a\uFFFDb\uFFFD");
}

} // namespace
