/*
 * Checks how a client proves that it holds a key: the layout of the hello on the wire, and which
 * hellos the manager admits. Admit sends a hello through writer and reader before verification, so
 * the manager sees only what survives the wire.
 */
#include "multiplayer/HelloMsg.h"
#include "tests/multiplayer/TestManager.h"

#include <gtest/gtest.h>

namespace {

// Parentheses make 64 bytes of value 1, whereas NetBytes{0} below is a single byte.
const NetBytes kKey(64, 1);

/// The account that the manager admits for a hello that has crossed the wire; 0 for none.
std::uint32_t Admit(TestManager& manager, const HelloMsg& sent)
{
    NetWriter writer;
    sent.Serialize(writer);
    NetReader reader(writer.Bytes());
    HelloMsg received;
    received.Deserialize(reader);
    const auto player = manager.VerifyClient(received.mHash, received.mSeed);
    return player ? player->mId : 0;
}

TEST(Admission, TheWireFormIsLengthHashAndSeed)
{
    const HelloMsg hello(kKey);
    // The hash length, 32, as two bytes with the low one first. With 32 bytes of hash and 64 of
    // seed, which has no length of its own, that makes 98.
    NetBytes expected{0x20, 0x00};
    for (const NetBytes& part : {HelloMsg::ComputeHash(kKey, hello.mSeed), hello.mSeed})
        expected.insert(expected.end(), part.begin(), part.end());
    NetWriter writer;
    hello.Serialize(writer);
    EXPECT_EQ(writer.Bytes(), expected);
    EXPECT_EQ(expected.size(), 98u);
}

TEST(Admission, OnlyAFreshProofOfAnExpectedKeyIsTakenAndOnlyElevenTimes)
{
    TestManager manager;
    manager.Expect(5, NetBytes(64, 2));
    manager.Expect(7, kKey);
    manager.Expect(9, {});

    // A right proof but for its missing last byte, so a matching beginning is not enough.
    HelloMsg truncated(kKey);
    truncated.mHash.pop_back();
    for (const HelloMsg& wrong : {HelloMsg(), HelloMsg(NetBytes(64, 3)), HelloMsg(NetBytes{0}), truncated})
        EXPECT_EQ(Admit(manager, wrong), 0u);

    const HelloMsg first(kKey);
    EXPECT_EQ(Admit(manager, first), 7u);
    EXPECT_EQ(Admit(manager, first), 0u) << "a replay";
    // Starts at 2 because the first hello was admission 1. The refused hellos and the replay have
    // not used any up, and the twelfth is refused although its proof is fresh.
    for (int admission = 2; admission <= 11; ++admission)
        EXPECT_EQ(Admit(manager, HelloMsg(kKey)), 7u);
    EXPECT_EQ(Admit(manager, HelloMsg(kKey)), 0u);
}

} // namespace
