/*
 * Runs a ServiceClient's sessions, plain and over TLS, against a SocketServer in the same process
 * and compares the events they report. The first byte of a message tells the server to echo it,
 * close the connection or send back raw bytes, which lets a test choose the exact stream that the
 * client reads. Callbacks append to the client's event list, and Await takes that list under the
 * same lock. A last test checks the HMAC and the comparison of digests.
 */
#include "online/wire/Session.h"
#include "backend/net/SocketServer.h"
#include "engine/core/Format.h"
#include "online/wire/ServiceClient.h"
#include "platform/net/Crypto.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <thread>

namespace {

using namespace std::chrono_literals;
using backend::SocketServer;
using Bytes = Message::Bytes;
using Events = std::vector<std::string>;

// Codes start at 2 because the client offers 0 and 1 to its waiting requests first.
constexpr std::uint8_t kEcho = 2;
constexpr std::uint8_t kHangUp = 3;
constexpr std::uint8_t kRaw = 4;
// Obeyed by the client, not by the server.
constexpr std::uint8_t kDropFromInside = 5;

/// Writes down what its session tells it.
class Client final : public ServiceClient {
public:
    // The session goes while the event list and the condition variable, which its callbacks use,
    // still exist.
    ~Client() override { DropSession(); }

    using ServiceClient::Lock;
    using ServiceClient::Send;
    using ServiceClient::SendRequest;

    // May be called with the lock already held, as the replacement test does, so it relies on the
    // lock being recursive.
    void Connect(bool tls, const std::string& host, std::uint16_t port)
    {
        const auto lock = Lock();
        InitSession(MakeSession(tls), host, port);
    }

    void Disconnect()
    {
        const auto lock = Lock();
        mSession->Disconnect();
    }

    /// Takes the events once there are this many, and a moment longer, in which a surplus one would show.
    Events Await(std::size_t count)
    {
        // The caller must not hold the lock: waiting gives up one level of it, and the callbacks
        // could not get in.
        auto lock = Lock();
        mChanged.wait_for(lock, 20s, [&] { return mEvents.size() >= count; });
        mChanged.wait_for(lock, 30ms, [&] { return mEvents.size() > count; });
        // Emptying the list means that each call sees only what happened since the last one. After
        // a timeout it holds fewer events than asked for.
        return std::exchange(mEvents, {});
    }

    // Takes no lock itself and counts on its caller, a session callback or a reply handler, to run
    // under the client's.
    void Note(std::string event)
    {
        mEvents.push_back(std::move(event));
        mChanged.notify_all();
    }

private:
    void OnConnect() override
    {
        mSession->Receive();
        Note("connect");
    }
    void OnDisconnect() override { Note("disconnect"); }
    void OnError() override { Note("error"); }
    void OnReceive(Message& message) override
    {
        const std::uint8_t code = message.ReadByte();
        // A reply must be read to its end by its handler, or FinishReading throws and the session
        // ends in an error.
        if (code <= 1 && DispatchReply(code, message))
            return message.FinishReading();
        if (code == kDropFromInside)
            DropSession();
        // Reads the message even after DropSession, so the message has to outlive the session's
        // removal from within its own callback.
        Note(engine::Format("{0}+{1}", code, message.UnreadBytes()));
    }

    std::condition_variable_any mChanged;
    Events mEvents;
};

class SessionTest : public testing::Test {
protected:
    // Makes the fixture's authority the one that TLS sessions trust; the members, `authority`
    // among them, are ready before this body runs.
    SessionTest() { TlsSession::LoadCertificates(authority.CertificateFolder()); }

    /// The server echoes, hangs up, or sends back the rest of a message as raw bytes, as the code says.
    void Serve(std::optional<backend::Identity> identity, bool ipv6 = false)
    {
        server.reset();
        const auto onMessage = [this](SocketServer::PeerId peer, Message& message) {
            const std::uint8_t code = message.ReadByte();
            const Bytes rest = message.ReadBuffer(message.UnreadBytes());
            if (code == kHangUp)
                serving->Close(peer);
            else if (code == kRaw)
                serving->SendBytes(peer, rest);
            else
                serving->Send(peer, Message(code).WriteBuffer(rest));
        };
        serving = &server.emplace(
            SocketServer::Config{.identity = std::move(identity), .onMessage = onMessage, .ipv6 = ipv6});
        // Started only after `serving` is set, because the handler reaches the server through that
        // pointer.
        server->Start();
    }

    // Expects an empty event list, since an event left from before would show up next to
    // "connect".
    void Open()
    {
        Serve(authority.Issue({"localhost"}));
        client.Connect(true, "localhost", server->Port());
        ASSERT_EQ(client.Await(1), Events{"connect"});
    }

    // The bytes come back without a header of their own, so they may hold several frames, part of
    // one, or a broken one.
    void Receive(const Bytes& raw) { client.Send(Message(kRaw).WriteBuffer(raw)); }

    TempFolder folder;
    backend::Authority authority{folder.Path()};
    LogCapture log;
    /// For the server's own thread, which still runs while `server` is being emptied.
    SocketServer* serving = nullptr;
    std::optional<SocketServer> server;
    // Declared last and so destroyed first, while the server and the log are still there.
    Client client;
};

TEST_F(SessionTest, ConnectsOverEitherFamily)
{
    // IPv4 comes first, so it has been tested before a machine without IPv6 skips the rest.
    for (const auto& [ipv6, host] : {std::pair{false, "127.0.0.1"}, {true, "::1"}}) {
        try {
            Serve(std::nullopt, ipv6);
        } catch (const std::system_error&) {
            GTEST_SKIP() << "This machine has no IPv6 loopback.";
        }
        client.Connect(false, host, server->Port());
        ASSERT_EQ(client.Await(1), Events{"connect"});
        client.Send(Message(kHangUp));
        EXPECT_EQ(client.Await(1), Events{"disconnect"});
    }
}

TEST_F(SessionTest, DeliversWholeFramesInOrderHoweverTheyArrive)
{
    Open();
    // Two whole frames, of one and two bytes, and the first byte of a three-byte header. The next
    // two calls complete that header to 0x80, 0x00, 0x01, a length of two, and bring the 12; the
    // zero sent after them ends the frame.
    Receive({0xC0, 10, 0xC1, 11, 0, 0x80});
    EXPECT_EQ(client.Await(2), (Events{"10+0", "11+1"}));
    Receive({0x00});
    Receive({0x01, 12});
    EXPECT_EQ(client.Await(0), Events{});
    Receive({0});
    // With the code byte these are 300 and 100'001 bytes long, which need a two-byte and a
    // three-byte header.
    client.Send(Message(kEcho).WriteBuffer(Bytes(299)));
    client.Send(Message(kEcho).WriteBuffer(Bytes(100'000)));
    EXPECT_EQ(client.Await(3), (Events{"12+1", "2+299", "2+100000"}));
}

TEST_F(SessionTest, RepliesFindTheirRequestsByOrder)
{
    Open();
    constexpr int kRequests = 200;
    Events expected;
    for (int i = 0; i < kRequests; ++i) {
        expected.push_back(engine::Format("{0}={0}", i));
        // A reply carries no number of its request, only the echoed code and value, so "7=7"
        // appears only if the eighth reply reaches the eighth handler.
        client.SendRequest(Message(i % 2).WriteVarUlong(i), [this, i](std::uint8_t, Message& reply) {
            client.Note(engine::Format("{0}={1}", i, reply.ReadVarUlong()));
        });
    }
    EXPECT_EQ(client.Await(kRequests), expected);
}

TEST_F(SessionTest, BrokenStreamsEndInOneReport)
{
    Open();
    // The frame before the bad header is still delivered. The log names the header byte, 0, and
    // the three bytes from there on; neither 11 nor the later 12 may arrive.
    Receive({0xC0, 10, 0x00, 0xC0, 11});
    Receive({0xC0, 12});
    EXPECT_EQ(client.Await(2), (Events{"10+0", "error"}));
    EXPECT_EQ(log.Count("Bad header 0 (3)"), 1);
    client.Disconnect();
    EXPECT_EQ(client.Await(1), Events{"disconnect"});

    Open();
    // The handler leaves the echoed byte unread, which makes FinishReading throw.
    client.SendRequest(Message(0).WriteByte(1), [](std::uint8_t, Message&) {});
    EXPECT_EQ(client.Await(1), Events{"error"});
    EXPECT_EQ(log.Count("ServiceClient error on read: Message read underflow"), 1);

    // The largest frame is announced, and never comes.
    Open();
    Receive({0xBF, 0xFF, 0xFF, 10});
    // A close in the middle of a frame counts as a disconnect, not as an error.
    client.Send(Message(kHangUp));
    EXPECT_EQ(client.Await(1), Events{"disconnect"});

    Open();
    // The code byte on top of kMaxLength makes it one too long. The refusal must leave the session
    // usable, as the echo after it shows.
    EXPECT_THROW(client.Send(Message(kEcho).WriteBuffer(Bytes(Message::kMaxLength))), ClientException);
    client.Send(Message(kEcho));
    EXPECT_EQ(client.Await(1), Events{"2+0"});
}

TEST_F(SessionTest, RefusesAServerThatCannotProveItsName)
{
    const TempFolder elsewhere;
    // In turn: an authority the client has not loaded, a certificate for other names, and one
    // whose validity is already over.
    const std::vector<std::pair<backend::Identity, const char*>> impostors{
        {backend::Authority(elsewhere.Path()).Issue({"localhost"}), "unable to get local issuer certificate"},
        {authority.Issue({"example.org", "127.0.0.1"}), "hostname mismatch"},
        {authority.Issue({"localhost"}, std::chrono::days(-1)), "certificate has expired"},
    };
    for (const auto& [identity, reason] : impostors) {
        Serve(identity);
        client.Connect(true, "localhost", server->Port());
        EXPECT_EQ(client.Await(1), Events{"error"}) << reason;
        EXPECT_EQ(log.Count(reason), 2) << reason; // For the chain, and for its element.
    }
    EXPECT_EQ(log.Count("TlsSession: Certificate error"), 3);
}

TEST_F(SessionTest, AClosedOrReplacedSessionFallsSilent)
{
    Serve(authority.Issue({"localhost"}));
    // The temporary server picks a port and gives it up at the end of this statement, so
    // connecting there fails.
    const std::uint16_t deadPort = SocketServer({}).Port();
    for (int round = 0; round < 20; ++round) {
        // The lock holds the completion back until the session has been replaced.
        const auto lock = client.Lock();
        client.Connect(true, "localhost", round % 2 ? deadPort : server->Port());
        client.Send(Message(kEcho));
        // The growing pause, from none to 1.9 ms, lets the replacement meet the first session at
        // different stages of connecting.
        std::this_thread::sleep_for(round * 100us);
        client.Connect(true, "localhost", deadPort);
        client.Disconnect();
    }
    // One event a round, from the second session; the replaced ones report neither a connection
    // nor an error.
    EXPECT_EQ(client.Await(20), Events(20, "disconnect"));

    client.Connect(true, "localhost", deadPort);
    EXPECT_EQ(client.Await(1), Events{"error"});

    Open();
    // Both frames arrive together, yet the 10 must not be delivered once the first has dropped the
    // session.
    Receive({0xC0, kDropFromInside, 0xC0, 10});
    EXPECT_EQ(client.Await(1), Events{"5+0"});
}

TEST(Crypto, HmacMatchesThePublishedVector)
{
    const std::string_view key = "Jefe";
    const std::string_view data = "what do ya want for nothing?";
    const auto digest = platform::HmacSha256(Bytes(key.begin(), key.end()), Bytes(data.begin(), data.end()));
    const Bytes expected{0x5b, 0xdc, 0xc1, 0x46, 0xbf, 0x60, 0x75, 0x4e, 0x6a, 0x04, 0x24,
                         0x26, 0x08, 0x95, 0x75, 0xc7, 0x5a, 0x00, 0x3f, 0x08, 0x9d, 0x27,
                         0x39, 0x83, 0x9d, 0xec, 0x58, 0xb9, 0x64, 0xec, 0x38, 0x43};
    EXPECT_TRUE(platform::ConstantTimeEqual(digest, expected));
    // As long as the digest, so the contents and not the length must tell them apart.
    EXPECT_FALSE(platform::ConstantTimeEqual(digest, platform::SecureRandomBytes(32)));
}

} // namespace
