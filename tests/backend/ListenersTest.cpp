#include "backend/MessageServer.h"
#include "backend/net/Ports.h"
#include "online/wire/ServiceClient.h"
#include "online/wire/Session.h"
#include "platform/Http.h"
#include "tests/backend/BackendRules.h"
#include "tests/support/TlsPeer.h"

#include <condition_variable>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace backend {
namespace {

using namespace Protocols::MessageServer;

/// Says hello to the message server as a device would, and keeps the code of each answer.
class Device final : public ServiceClient {
public:
    Device(std::uint16_t port, std::string deviceId) : mDeviceId(std::move(deviceId))
    {
        const auto lock = Lock();
        InitSession(MakeSession(true), kLoopback, port);
    }
    ~Device() override { DropSession(); }

    /// The codes once the server has either logged the device in or refused it.
    std::vector<int> Answers()
    {
        auto lock = Lock();
        mChanged.wait_for(lock, std::chrono::seconds(20), [this] {
            return std::ranges::count(mAnswers, SV_AUTH) > 0 || std::ranges::count(mAnswers, SV_ERROR) > 0;
        });
        return mAnswers;
    }

private:
    void OnConnect() override
    {
        mSession->Receive();
        Send(DeviceHello(mDeviceId));
    }
    void OnDisconnect() override {}
    void OnError() override {}
    void OnReceive(Message& message) override
    {
        const int code = message.ReadByte();
        mAnswers.push_back(code);
        if (code == SV_ERROR)
            mAnswers.push_back(message.ReadByte());
        message.SetReadPos(message.Data().size());
        mChanged.notify_all();
    }

    std::string mDeviceId;
    std::vector<int> mAnswers;
    std::condition_variable_any mChanged;
};

/// A connection that says nothing.
int Silent(std::uint16_t port)
{
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    EXPECT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return peer;
}

TEST(WebListener, SilentConnectionsHoldUpNoRequest)
{
    const RunningBackend running;
    const auto portOf = [](const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); };
    std::vector<int> silent;
    for (int peer = 0; peer < 10; ++peer)
        silent.push_back(Silent(static_cast<std::uint16_t>(portOf(running.settings.production.webUrl))));

    platform::HttpTransfer request(running.settings.production.webUrl + "/user-checkin");
    while (!request.IsDone()) {
        platform::HttpTransfer::PollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_THAT(request.Header("STATUS").value_or(""), testing::HasSubstr("401"));
    // Had the request waited for the silent ones, the server would have given up on them meanwhile, however fast
    // the machine.
    for (const int peer : silent) {
        pollfd closed{.fd = peer, .events = POLLIN};
        EXPECT_EQ(poll(&closed, 1, 0), 0) << "a silent connection was closed before the answer came";
    }
    for (const int peer : silent)
        close(peer);
}

TEST(LinkPages, EveryLinkThatTheGameOffersOpensAPageOfItsOwn)
{
    const RunningBackend running;
    for (const char* name : {"storePage", "privacy", "terms", "facebook", "twitter", "reddit", "news"}) {
        const std::string link = running.settings.Link(name);
        ASSERT_TRUE(link.starts_with("https://")) << name;
        platform::HttpTransfer page(link);
        while (!page.IsDone()) {
            platform::HttpTransfer::PollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(page.Error(), std::nullopt) << name;
        EXPECT_THAT(page.Body(), testing::HasSubstr("<title>Pelorin: ")) << name;
    }
}

TEST(MessageServerLogins, ADeviceIdHasABoundAndNewAccountsComeAtAPace)
{
    const RunningBackend running;
    const Backend& servers = running.servers;
    const platform::Settings& settings = running.settings;
    const auto answers = [&](const std::string& deviceId) {
        return Device(settings.production.messagePort, deviceId).Answers();
    };
    const std::vector<int> loggedIn{SV_OK, SV_AUTH};

    EXPECT_EQ(answers(std::string(129, 'a')), (std::vector<int>{SV_ERROR, ERROR_AUTH}));
    EXPECT_THROW(servers.GetAccount(1), std::exception) << "no account for a refused device";
    EXPECT_EQ(answers(std::string(128, 'a')), loggedIn);
    for (int device = 1; device < 30; ++device)
        EXPECT_EQ(answers(Format("device-{0}", device)), loggedIn) << device;
    EXPECT_EQ(answers("one too many"), (std::vector<int>{SV_ERROR, ERROR_INTERNAL}));
    EXPECT_EQ(answers("device-7"), loggedIn) << "a known device still logs in";
}

Message::Bytes Framed(Message message)
{
    message.Seal();
    return message.Frame();
}

TEST(MessageServerLogins, PeersThatNeverLogInHoldUpNoLoginAndGoSoon)
{
    using Clock = std::chrono::steady_clock;
    const RunningBackend running;
    const std::uint16_t port = running.settings.production.messagePort;
    const Message::Bytes nop = Framed(Message(CL_NOP));
    std::vector<std::unique_ptr<TlsPeer>> squatters;
    for (int squatter = 0; squatter < 256; ++squatter) {
        squatters.push_back(std::make_unique<TlsPeer>(port));
        squatters.back()->Send(nop);
    }

    const auto start = Clock::now();
    EXPECT_EQ(Device(port, "device").Answers(), (std::vector<int>{SV_OK, SV_AUTH}));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    // One made room for the device; the others go once their time to log in is up, however often they say NOP.
    EXPECT_TRUE(squatters.front()->IsClosedWithin(std::chrono::milliseconds(500)));
    TlsPeer& second = *squatters[1];
    while (second.Send(nop) && !second.IsClosedWithin(std::chrono::milliseconds(500))) {
    }
    EXPECT_TRUE(second.IsClosedWithin(SocketServer::kLoginTime));
}

/// Greets the matchmaker with the account's token, as the game does.
Message MatchmakerHello(const std::string& token)
{
    namespace matchmaker = Protocols::Matchmaker;
    return Message(matchmaker::MMC_HELLO)
        .WriteByte(matchmaker::VERSION)
        .WriteBuffer(kGameId)
        .WriteString(token)
        .WriteByte(matchmaker::MM_TYPE_PLAYER);
}

// A relog or a reconnect after a drop comes on a new connection, often before the server has seen the old one go: the
// newest wins. The message server and the matchmaker count apart, and two players are two accounts on one address.
TEST(MessageServerLogins, AnAccountHoldsOneConnectionAtEachServerTheNewest)
{
    using namespace std::chrono_literals;
    RunningBackend running;
    const auto logIn = [](std::uint16_t port, const Message& hello) {
        auto peer = std::make_unique<TlsPeer>(port);
        EXPECT_TRUE(peer->Send(Framed(hello)));
        EXPECT_FALSE(peer->ReadSome(5s).empty()) << "no answer to the hello";
        return peer;
    };
    const auto keepsOnlyTheLast = [](const std::vector<std::unique_ptr<TlsPeer>>& peers) {
        for (std::size_t earlier = 0; earlier + 1 < peers.size(); ++earlier)
            EXPECT_TRUE(peers[earlier]->IsClosedWithin(2s)) << earlier;
        EXPECT_FALSE(peers.back()->IsClosedWithin(300ms));
    };
    const std::uint16_t messages = running.settings.production.messagePort;
    const std::uint16_t matchmaker = running.settings.production.matchmakerPort;

    std::vector<std::unique_ptr<TlsPeer>> device;
    for (int login = 0; login < 5; ++login)
        device.push_back(logIn(messages, DeviceHello("device")));
    const auto other = logIn(messages, DeviceHello("other"));
    keepsOnlyTheLast(device);
    EXPECT_FALSE(other->IsClosedWithin(0ms));
    // The server forgets a connection just after closing it.
    int online = 0;
    for (const auto end = std::chrono::steady_clock::now() + 2s; online != 2 && std::chrono::steady_clock::now() < end;)
        online = running.servers.Push(Message(SV_OK));
    EXPECT_EQ(online, 2);

    const std::string token = running.servers.GetAccount(running.servers.EditAccount("device", [](Account&) {})).token;
    std::vector<std::unique_ptr<TlsPeer>> lobby;
    for (int login = 0; login < 5; ++login)
        lobby.push_back(logIn(matchmaker, MatchmakerHello(token)));
    keepsOnlyTheLast(lobby);
    EXPECT_FALSE(device.back()->IsClosedWithin(0ms)) << "the message server's connection stays beside the matchmaker's";
}

// Each is copied for the tests to look at, before any login.
TEST(MessageServerLogins, TheFramesKeptForTestsAreBoundedInBytes)
{
    RunningBackend running;
    TlsPeer peer(running.settings.production.messagePort);
    constexpr std::size_t kFrames = 12;
    for (std::size_t frame = 0; frame < kFrames; ++frame) {
        Message big(CL_NOP);
        big.WriteBuffer(Message::Bytes((1 << 20) - 8, static_cast<std::uint8_t>(frame)));
        ASSERT_TRUE(peer.Send(Framed(std::move(big))));
    }
    // Its answer comes once the frames before it have been taken in.
    ASSERT_TRUE(peer.Send(Framed(DeviceHello("device"))));
    ASSERT_FALSE(peer.ReadSome(std::chrono::seconds(20)).empty());
    const std::vector<Message::Bytes> kept = running.servers.TakeMessages();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().front(), CL_HELLO);
    std::size_t bytes = 0;
    for (const Message::Bytes& payload : kept)
        bytes += payload.size();
    EXPECT_LE(bytes, std::size_t{5} << 20);
}

TEST(ListenerPorts, ARestartComesBackOnItsPortWhichTheSystemLendsToNobodyMeanwhile)
{
    const auto ports = PortsToTry(45678);
    ASSERT_GE(ports.size(), 3U);
    EXPECT_EQ(ports.front(), 45678);
    EXPECT_EQ(ports.back(), 0);
    // Linux hands out "any port" from 32768 unless told otherwise; none of ours is taken from there.
    const std::vector<std::uint16_t> picks(ports.begin() + 1, ports.end() - 1);
    EXPECT_THAT(picks, testing::Each(testing::AllOf(testing::Ge(20000), testing::Lt(32768))));
    EXPECT_NE(PortsToTry(0).front(), 0);
}

} // namespace
} // namespace backend
