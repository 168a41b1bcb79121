/*
 * Runs a server and its clients in one process and checks what each side's copy of a shared object
 * goes through. A client connects, sends a password, and is given a pawn or is closed; the
 * server's changes and calls then travel to the clients, and commands travel back. Nothing arrives
 * until frames are stepped, so the tests settle between acting and checking. The last two tests go
 * below the sessions and look at the bytes themselves.
 */
#include "engine/net/NetSession.h"
#include "engine/net/InProcessTransport.h"
#include "engine/scene/Frame.h"
#include "engine/scene/Node.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

namespace engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::uint16_t kPort = 7;
constexpr std::uint8_t kPassword = 42;

/// A networked object that notes what happens to it.
class Pawn : public NetObject {
public:
    static Ref<Pawn> Make() { return Node::Create("Pawn")->Add<Pawn>(); }

    void SetHealth(double value) { SetSynced(health, value, "SetHealth"); }
    void SetFacing(int value) { SetSynced(facing, value, "SetFacing"); }
    void Move(int steps) { Call<&Pawn::CmdMove>(steps); }
    void Shout(const std::string& text) { Call<&Pawn::RpcShout>(text); }
    void Whisper(const std::vector<int>& ids) { Call<&Pawn::TargetWhisper>(ids); }

    double health = 0;
    int facing = 0;
    std::vector<std::string> heard;

protected:
    const NetClass& Class() const override
    {
        // The numbers identify the calls on the wire; the packets written by hand further down use
        // them.
        static const NetClass kClass{"Pawn",
                                     {Command<&Pawn::CmdMove>("CmdMove", 1), Rpc<&Pawn::RpcShout>("RpcShout", 2),
                                      Target<&Pawn::TargetWhisper>("TargetWhisper", 3)}};
        return kClass;
    }

    std::vector<SyncedValue> SyncedValues() override
    {
        // The order is part of the format, as a value's place decides its bit in an update: health
        // is bit 0 and facing bit 1. Facing has no reaction to run.
        return {{&health, [this] { heard.push_back("health " + std::to_string(ToInt(health))); }}, {&facing}};
    }

private:
    void CmdMove(int steps) { heard.push_back("move " + std::to_string(steps)); }
    void RpcShout(const std::string& text) { heard.push_back(text); }
    void TargetWhisper(const std::vector<int>& ids) { heard.push_back("whisper " + std::to_string(ids.back())); }
};

/// Admits whoever knows the password.
class Peer : public NetSession {
public:
    std::vector<Ref<Pawn>> pawns; ///< Those it has made, as a server or as a client.
    Ref<Pawn> reserved;
    std::uint8_t password = kPassword;
    int disconnects = 0;

protected:
    void OnCreate() override
    {
        // Runs on a client when the server announces a pawn, and keeps the new one so that tests
        // can reach it by index.
        RegisterSpawnable("Pawn", [this] { return Ref(&pawns.emplace_back(Pawn::Make())->GetNode()); });
    }

    void OnServerAddPlayer(NetConnection& connection, NetReader& extra) override
    {
        // Reads the single byte that OnClientConnect wrote; the two must agree in type and order.
        if (extra.Read<std::uint8_t>() != kPassword)
            return CloseConnection(connection);
        // Only one branch is evaluated, so handing over a reserved pawn makes no new one.
        AddPlayerForConnection(connection, reserved ? *reserved : *pawns.emplace_back(Pawn::Make()));
    }

    void OnClientConnect() override
    {
        NetWriter request;
        request.Write(password);
        RequestAddPlayer(request);
    }

    void OnClientDisconnect() override { ++disconnects; }
};

class NetSessionTest : public testing::Test {
protected:
    ~NetSessionTest() override { Frame::DestroyScene(); }

    static void Settle()
    {
        // Joining takes messages in both directions, which a single frame need not complete.
        for (int frame = 0; frame < 4; ++frame)
            Frame::Step();
    }

    static Ref<Peer> Join(std::uint8_t password = kPassword, std::uint16_t port = kPort)
    {
        const Ref<Peer> client = Node::Create("Client")->Add<Peer>();
        // Has to be set before the start, because the password is sent as soon as the connection
        // stands.
        client->password = password;
        client->StartClient(std::make_unique<InProcessTransport>(), "", port);
        Settle();
        return client;
    }

    void Serve() { ASSERT_TRUE(server->StartServer(std::make_unique<InProcessTransport>(), kPort)); }

    Ref<Peer> server = Node::Create("Server")->Add<Peer>();
};

TEST_F(NetSessionTest, AHostRunsCommandsAtOnceAndRemoteCallsLaterAndOnce)
{
    ASSERT_TRUE(server->StartHost(kPort));
    Settle();
    ASSERT_EQ(server->pawns.size(), 1u);
    Pawn& pawn = *server->pawns[0];
    EXPECT_TRUE(pawn.IsLocalPlayer());

    pawn.Shout("hello");
    pawn.Whisper({1, -2});
    pawn.Move(-3);
    pawn.SetHealth(5);
    pawn.SetHealth(5);
    // Commands and value reactions run within the call on a host, and setting the same value twice
    // reacts twice. The two remote calls came first but wait for a later frame.
    EXPECT_THAT(pawn.heard, ElementsAre("move -3", "health 5", "health 5"));
    Settle();
    EXPECT_THAT(pawn.heard, ElementsAre("move -3", "health 5", "health 5", "hello", "whisper -2"));

    server->StopHost();
    Settle();
    EXPECT_FALSE(server->pawns[0]);
    // Stopping by one's own wish is not reported as a disconnect.
    EXPECT_EQ(server->disconnects, 0);
}

TEST_F(NetSessionTest, ClientsGetTheStateAndThenEverythingInOrder)
{
    Serve();
    const Ref<Peer> first = Join();
    server->pawns[0]->SetHealth(10);
    const Ref<Peer> second = Join();

    ASSERT_EQ(second->pawns.size(), 2u);
    // The value was set before the second client joined, so it can only have come with the spawned
    // object.
    EXPECT_EQ(second->pawns[0]->health, 10);
    EXPECT_THAT(second->pawns[0]->heard, IsEmpty()) << "the initial state runs no reaction";
    EXPECT_FALSE(second->pawns[0]->IsLocalPlayer());
    EXPECT_TRUE(second->pawns[1]->IsLocalPlayer());

    Pawn& original = *server->pawns[1];
    original.SetHealth(3);
    original.Shout("ouch");
    original.Whisper({7});
    second->pawns[1]->Move(2);
    second->pawns[1]->SetFacing(1);
    Settle();
    // The whisper is missing here because it goes only to the pawn's owner, the second client.
    EXPECT_THAT(first->pawns[1]->heard, ElementsAre("health 3", "ouch"));
    EXPECT_THAT(second->pawns[1]->heard, ElementsAre("health 3", "ouch", "whisper 7"));
    // A server without a local player runs no reaction to its own change, unlike the host above.
    EXPECT_THAT(original.heard, ElementsAre("move 2"));
    EXPECT_EQ(second->pawns[1]->facing, 0) << "only the server changes values";

    second->StopClient();
    Settle();
    EXPECT_FALSE(server->pawns[1]);
    EXPECT_FALSE(first->pawns[1]);
    EXPECT_EQ(second->disconnects, 0);

    server->StopServer();
    Settle();
    EXPECT_EQ(first->disconnects, 1);
    EXPECT_FALSE(first->pawns[0]);
}

TEST_F(NetSessionTest, ARefusedOrUnansweredClientIsToldAndSeesNothing)
{
    Serve();
    Join();
    // One client sends 43 instead of 42, the other calls port 8 where nobody listens. Both must
    // end alike, with one disconnect and no pawn.
    for (const Ref<Peer>& client : {Join(kPassword + 1), Join(kPassword, kPort + 1)}) {
        EXPECT_EQ(client->disconnects, 1);
        EXPECT_FALSE(client->IsClientActive());
        EXPECT_THAT(client->pawns, IsEmpty());
    }
    EXPECT_EQ(server->NumPlayers(), 1);
}

TEST_F(NetSessionTest, AReturningClientTakesItsObjectFromTheStaleConnection)
{
    Serve();
    const Ref<Peer> stale = Join();
    // Makes the server answer the next join with the pawn that the first client still holds.
    server->reserved = server->pawns[0];
    const Ref<Peer> fresh = Join();

    EXPECT_EQ(stale->disconnects, 1);
    ASSERT_EQ(fresh->pawns.size(), 1u);
    fresh->pawns[0]->Move(1);
    Settle();
    EXPECT_THAT(server->pawns[0]->heard, ElementsAre("move 1"));
}

TEST_F(NetSessionTest, TheServerDropsForeignAndMalformedCommandsAndGoesOn)
{
    Serve();
    Join();
    InProcessTransport attacker;
    attacker.Connect("", kPort);
    // The first event after connecting carries the id that later sends need.
    const PeerId link = attacker.Poll()->peer;
    const auto send = [&](const NetBytes& packet) {
        attacker.Send(link, NetChannel::Reliable, packet);
        Settle();
    };
    // First byte of a packet, its kind. A call goes on with the object's number, the call's number
    // in four bytes, lowest first, and then the arguments: {6, 2, 1, 0, 0, 0, 4} is CmdMove(4) on
    // object 2.
    constexpr std::uint8_t kAddPlayer = 0, kSpawn = 2, kCall = 6;

    send({kCall, 1, 1, 0, 0, 0, 9}); // Before admission.
    send({kAddPlayer, kPassword});
    // Each packet is wrong in one way. The last holds five groups of seven bits, 35 in all, which
    // do not fit a 32-bit argument.
    const std::vector<NetBytes> hostile{
        {},
        {99},
        {kAddPlayer, kPassword},                              // A second player.
        {kSpawn, 9, 4, 0, 'P', 'a', 'w', 'n', 1},             // Only servers spawn.
        {kCall, 1, 1, 0, 0, 0, 9},                            // Another player's object.
        {kCall, 2, 2, 0, 0, 0, 1, 0, 'x'},                    // A call meant for clients.
        {kCall, 2, 77, 0, 0, 0},                              // No such call.
        {kCall, 2, 1, 0, 0, 0},                               // No argument.
        {kCall, 2, 1, 0, 0, 0, 9, 9},                         // One too many.
        {kCall, 2, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, // Wider than 32 bits.
    };
    for (const NetBytes& packet : hostile)
        send(packet);
    // A valid command at the end shows that the link outlived all the others, and that they left
    // no trace in the pawn.
    send({kCall, 2, 1, 0, 0, 0, 4});

    ASSERT_EQ(server->pawns.size(), 2u);
    EXPECT_THAT(server->pawns[0]->heard, IsEmpty());
    EXPECT_THAT(server->pawns[1]->heard, ElementsAre("move 4"));
}

TEST_F(NetSessionTest, AnUpdateCarriesOnlyWhatChanged)
{
    const Ref<Pawn> pawn = Pawn::Make();
    pawn->SetHealth(0);
    pawn->SetFacing(300);
    NetWriter writer;
    EXPECT_TRUE(pawn->WriteUpdate(writer));
    EXPECT_FALSE(pawn->WriteUpdate(writer));
    // Health was set to the 0 it already had, so only bit 1 is set, giving the 2. Next comes 300
    // in groups of seven bits, 0x2C + 2 * 128, with the top bit of 0xAC saying that more follows.
    // The final 0 is the second update, which had nothing to send and returned false.
    EXPECT_THAT(writer.Bytes(), ElementsAre(2, 0xAC, 0x02, 0));
}

} // namespace
} // namespace engine
