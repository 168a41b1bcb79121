#include "backend/net/Authority.h"
#include "backend/net/HttpsServer.h"
#include "backend/net/PeerProcess.h"
#include "backend/net/SocketServer.h"
#include "tests/support/Support.h"
#include "tests/support/TlsPeer.h"

#include <gmock/gmock.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using backend::SocketServer;
using Clock = std::chrono::steady_clock;

/// A plain TCP connection to a port on loopback, made without the server's help.
class RawPeer {
public:
    /// A small receive buffer keeps what the server sends in its own queue rather than in the system's.
    explicit RawPeer(std::uint16_t port, std::optional<int> receiveBuffer = std::nullopt)
        : mSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
        if (receiveBuffer)
            setsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &*receiveBuffer, sizeof *receiveBuffer);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (mSocket < 0 || connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() { close(mSocket); }

    void Send(const Message::Bytes& bytes) const
    {
        if (send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("cannot send");
    }

    /// Whether the server has closed the connection by then; whatever it sent is passed over.
    bool IsClosedWithin(Clock::duration wait) const
    {
        for (const auto end = Clock::now() + wait;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd readable{.fd = mSocket, .events = POLLIN};
            if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0)
                return false;
            std::array<char, 512> buffer{};
            if (recv(mSocket, buffer.data(), buffer.size(), 0) <= 0)
                return true;
        }
    }

    /// Takes what has arrived, waiting a little for something.
    std::size_t Take(std::size_t most, Message::Bytes& into) const
    {
        pollfd readable{.fd = mSocket, .events = POLLIN};
        if (poll(&readable, 1, 100) <= 0)
            return 0;
        const std::size_t start = into.size();
        into.resize(start + most);
        const ssize_t count = recv(mSocket, into.data() + start, most, 0);
        into.resize(start + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        return static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    }

    std::uint16_t LocalPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    int Descriptor() const { return mSocket; }

private:
    int mSocket;
};

Message::Bytes Frame(std::size_t payload)
{
    Message message(1);
    message.WriteBuffer(Message::Bytes(payload - 1, 7));
    message.Seal();
    return message.Frame();
}

/// A server with short limits, which counts the messages it gets and the peers that leave. A message whose first byte
/// is kAdmit admits its peer, kAdmitAs admits it as the owner that its second byte names, and one with kAsk asks for
/// an answer of as many kilobytes as its second byte says.
class Limited {
public:
    static constexpr std::uint8_t kAdmit = 9;
    static constexpr std::uint8_t kAsk = 8;
    static constexpr std::uint8_t kAdmitAs = 7;

    explicit Limited(SocketServer::Limits limits, std::optional<backend::Identity> identity = std::nullopt)
        : server({.identity = std::move(identity),
                  .onMessage = std::bind_front(&Limited::OnMessage, this),
                  .onClose = [this](SocketServer::PeerId) { ++left; },
                  .limits = limits})
    {
        server.Start();
    }

    bool Loses(int count, Clock::duration wait) const
    {
        for (const auto end = Clock::now() + wait; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
            if (left >= count)
                return true;
        }
        return left >= count;
    }

    bool Receives(int count, Clock::duration wait) const
    {
        for (const auto end = Clock::now() + wait; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
            if (received >= count)
                return true;
        }
        return received >= count;
    }

    std::atomic<int> received = 0;
    std::atomic<int> left = 0;
    SocketServer server;

private:
    void OnMessage(SocketServer::PeerId peer, Message& message)
    {
        ++received;
        const std::uint8_t code = message.ReadByte();
        if (code == kAdmit)
            server.Admit(peer);
        if (code == kAdmitAs)
            server.Admit(peer, message.ReadByte());
        if (code == kAsk)
            server.Send(peer, Message(kAsk).WriteBuffer(Message::Bytes(std::size_t{message.ReadByte()} << 10, kAsk)));
    }
};

Message::Bytes Framed(Message message)
{
    message.Seal();
    return message.Frame();
}

/// Asks for `count` answers of 64 KiB each.
Message::Bytes AskFor(int count)
{
    Message::Bytes asks;
    for (int ask = 0; ask < count; ++ask) {
        const Message::Bytes frame = Framed(Message(Limited::kAsk).WriteByte(64));
        asks.insert(asks.end(), frame.begin(), frame.end());
    }
    return asks;
}

constexpr SocketServer::Limits kShort{
    .handshake = 300ms, .idle = 1500ms, .frame = 300ms, .largestFrame = 100, .peers = 8};

TEST(ListenerLimits, APeerThatStallsOrAnnouncesTooMuchIsDropped)
{
    const Limited plain(kShort);
    const TempFolder folder;
    const Limited secure(kShort, backend::Authority(folder.Path()).Issue({"127.0.0.1"}));
    struct Case {
        std::string name;
        const Limited& server;
        Message::Bytes bytes;
        Clock::duration openFor;
        Clock::duration closedWithin;
    };
    Message::Bytes half = Frame(50);
    half.resize(3);
    const std::vector<Case> cases{
        {"a silent peer, once idle for long", plain, {}, 1000ms, 2000ms},
        {"half a frame", plain, half, 0ms, 900ms},
        {"a frame above the limit", plain, Frame(200), 0ms, 200ms},
        {"no handshake", secure, {}, 0ms, 900ms},
    };
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (const Case& test : cases) {
        peers.push_back(std::make_unique<RawPeer>(test.server.server.Port()));
        peers.back()->Send(test.bytes);
    }
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& test = cases[index];
        EXPECT_FALSE(peers[index]->IsClosedWithin(test.openFor)) << test.name;
        EXPECT_TRUE(peers[index]->IsClosedWithin(test.closedWithin)) << test.name;
    }

    // Whole frames keep a peer, however long it stays.
    const RawPeer talker(plain.server.Port());
    for (int beat = 0; beat < 6; ++beat) {
        talker.Send(Frame(20));
        EXPECT_FALSE(talker.IsClosedWithin(500ms)) << beat;
    }
    EXPECT_TRUE(plain.Receives(6, 1s));
}

TEST(ListenerLimits, APeerThatReadsNothingIsDroppedWhenTooMuchWaitsOrTooLongGoesBy)
{
    // 12.5 MiB of answers, more than the system holds for a connection whose receiver keeps a small buffer.
    const Message::Bytes asks = AskFor(200);
    const Limited bounded({.queued = 1 << 20});
    const Limited patient({.queued = 64 << 20, .write = 300ms});
    for (const Limited* server : {&bounded, &patient}) {
        const RawPeer deaf(server->server.Port(), 4096);
        deaf.Send(asks);
        EXPECT_TRUE(server->Loses(1, 3s)) << (server == &bounded ? "past the bound" : "past the deadline");
    }
}

TEST(ListenerLimits, APeerThatReadsSlowlyGetsAllThatWaitsForIt)
{
    // Far more than the system holds for the connection, and far longer to read than the deadline, but never a
    // deadline's time without taking something.
    constexpr int kAnswers = 160;
    const Limited server({.queued = 32 << 20, .write = 300ms});
    const RawPeer slow(server.server.Port(), 64 << 10);
    slow.Send(AskFor(kAnswers));
    Message::Bytes arrived;
    int answers = 0;
    for (const auto giveUp = Clock::now() + 30s; answers < kAnswers && Clock::now() < giveUp;) {
        slow.Take(64 << 10, arrived);
        while (const std::optional<Message> answer = Message::CutFrame(arrived)) {
            EXPECT_EQ(answer->Length(), (64 << 10) + 1);
            ++answers;
        }
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(answers, kAnswers);
    EXPECT_EQ(server.left, 0);
}

// Answers sent back to back arrive as several records in one read of the socket, so the test peer must find the later
// ones in its TLS stream rather than wait for the socket, which shows nothing more.
TEST(ListenerLimits, ATestPeerOverTlsReadsAnswersThatArrivedTogetherAtOnce)
{
    constexpr int kAnswers = 8;
    const TempFolder folder;
    const backend::Authority authority(folder.Path());
    const Limited server({}, authority.Issue({"127.0.0.1"}));
    for (int round = 0; round < 5; ++round) {
        TlsPeer peer(server.server.Port());
        Message::Bytes asks;
        for (int ask = 0; ask < kAnswers; ++ask) {
            const Message::Bytes frame = Framed(Message(Limited::kAsk).WriteByte(1));
            asks.insert(asks.end(), frame.begin(), frame.end());
        }
        ASSERT_TRUE(peer.Send(asks));
        ASSERT_TRUE(server.Receives(kAnswers * (round + 1), 5s));
        // Every answer has been sent by now.
        std::this_thread::sleep_for(100ms);
        Message::Bytes arrived;
        int answers = 0;
        const auto start = Clock::now();
        while (answers < kAnswers) {
            const std::string some = peer.ReadSome(1s);
            if (some.empty())
                break;
            arrived.insert(arrived.end(), some.begin(), some.end());
            while (Message::CutFrame(arrived))
                ++answers;
        }
        EXPECT_EQ(answers, kAnswers) << round;
        EXPECT_LT(Clock::now() - start, 500ms) << round;
    }
}

TEST(ListenerLimits, APeerMustBeAdmittedInTimeAndOneNotYetAdmittedMakesRoomForANewcomer)
{
    const Limited server({.peers = 4, .admission = 400ms});
    const RawPeer admitted(server.server.Port());
    admitted.Send(Framed(Message(Limited::kAdmit)));
    ASSERT_TRUE(server.Receives(1, 5s));
    {
        // Whatever it sends, a peer that is not admitted goes.
        const RawPeer chatty(server.server.Port());
        const auto start = Clock::now();
        while (server.left == 0 && Clock::now() - start < 2s) {
            send(chatty.Descriptor(), "\xC0\x05", 2, MSG_NOSIGNAL);
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(server.left, 1);
        EXPECT_GE(Clock::now() - start, 350ms);
    }

    // The server is full of squatters; the oldest gives way, and the admitted one stays.
    std::vector<std::unique_ptr<RawPeer>> squatters;
    for (int squatter = 0; squatter < 3; ++squatter)
        squatters.push_back(std::make_unique<RawPeer>(server.server.Port()));
    std::this_thread::sleep_for(50ms);
    const int before = server.received;
    const RawPeer newcomer(server.server.Port());
    newcomer.Send(Framed(Message(Limited::kAdmit)));
    EXPECT_TRUE(server.Receives(before + 1, 200ms));
    EXPECT_TRUE(squatters.front()->IsClosedWithin(200ms));
    EXPECT_FALSE(admitted.IsClosedWithin(600ms));
}

TEST(ListenerLimits, AServerFullOfAdmittedPeersRefusesANewcomerAndTakesOneWhenAPeerLeaves)
{
    constexpr int kRoom = 3;
    const Limited server({.peers = kRoom, .admission = 5s});
    std::vector<std::unique_ptr<RawPeer>> admitted;
    for (int peer = 0; peer < kRoom; ++peer) {
        admitted.push_back(std::make_unique<RawPeer>(server.server.Port()));
        admitted.back()->Send(Framed(Message(Limited::kAdmit)));
        ASSERT_TRUE(server.Receives(peer + 1, 5s));
    }
    // The last one could still have made room when the server began to take the next connection.
    const RawPeer newcomer(server.server.Port());
    newcomer.Send(Framed(Message(Limited::kAdmit)));
    EXPECT_TRUE(newcomer.IsClosedWithin(2s));
    const RawPeer waiting(server.server.Port());
    waiting.Send(Framed(Message(Limited::kAdmit)));
    EXPECT_FALSE(server.Receives(kRoom + 1, 300ms));
    EXPECT_EQ(server.left, 0);

    admitted.front().reset();
    EXPECT_TRUE(server.Receives(kRoom + 1, 5s));
    EXPECT_FALSE(waiting.IsClosedWithin(300ms));
}

TEST(ListenerLimits, AnOwnerHoldsOneAdmittedPeerTheNewestOne)
{
    const Limited server({.admission = 5s});
    const auto admitAs = [&server](std::uint8_t owner) {
        auto peer = std::make_unique<RawPeer>(server.server.Port());
        peer->Send(Framed(Message(Limited::kAdmitAs).WriteByte(owner)));
        return peer;
    };
    std::vector<std::unique_ptr<RawPeer>> first;
    for (int again = 0; again < 4; ++again) {
        first.push_back(admitAs(1));
        ASSERT_TRUE(server.Receives(again + 1, 5s));
    }
    const auto second = admitAs(2);
    const RawPeer unowned(server.server.Port());
    unowned.Send(Framed(Message(Limited::kAdmit)));
    ASSERT_TRUE(server.Receives(6, 5s));

    EXPECT_TRUE(server.Loses(3, 2s));
    for (int earlier = 0; earlier < 3; ++earlier)
        EXPECT_TRUE(first[earlier]->IsClosedWithin(1s)) << earlier;
    for (const RawPeer* kept : std::initializer_list<const RawPeer*>{first.back().get(), second.get(), &unowned})
        EXPECT_FALSE(kept->IsClosedWithin(300ms));
    EXPECT_EQ(server.left, 3);
}

TEST(ListenerLimits, AFullServerTakesTheNextPeerWhenOneLeaves)
{
    const Limited limited({.peers = 2});
    auto first = std::make_unique<RawPeer>(limited.server.Port());
    const RawPeer second(limited.server.Port());
    first->Send(Frame(5));
    second.Send(Frame(5));
    ASSERT_TRUE(limited.Receives(2, 5s));

    const RawPeer third(limited.server.Port());
    third.Send(Frame(5));
    EXPECT_FALSE(limited.Receives(3, 300ms));
    first.reset();
    EXPECT_TRUE(limited.Receives(3, 5s));
}

/// The time that this process has spent on a processor.
Clock::duration ProcessorTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return std::chrono::duration_cast<Clock::duration>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
}

TEST(ListenerLimits, OutOfDescriptorsTheServerWaitsInsteadOfSpinningAndThenGoesOn)
{
    const Limited limited({});
    rlimit original{};
    getrlimit(RLIMIT_NOFILE, &original);
    const auto open = static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    // The undefined-behaviour sanitizer checks a virtual call the first time with the help of a file, which it could
    // not open later: a peer comes and goes first.
    EXPECT_TRUE(std::error_code(EMFILE, std::system_category()) == std::errc::too_many_files_open);
    {
        const RawPeer early(limited.server.Port());
        early.Send(Frame(5));
        ASSERT_TRUE(limited.Receives(1, 5s));
    }
    std::this_thread::sleep_for(200ms);
    std::vector<std::unique_ptr<RawPeer>> peers;
    {
        // Room for the peers' own ends only, so that the server cannot take them.
        rlimit tight = original;
        tight.rlim_cur = open + 2;
        setrlimit(RLIMIT_NOFILE, &tight);
        peers.push_back(std::make_unique<RawPeer>(limited.server.Port()));
        peers.push_back(std::make_unique<RawPeer>(limited.server.Port()));
        const auto before = ProcessorTime();
        std::this_thread::sleep_for(1s);
        const auto spent = ProcessorTime() - before;
        setrlimit(RLIMIT_NOFILE, &original);
        EXPECT_LT(spent, 300ms);
    }
    peers[0]->Send(Frame(5));
    peers[1]->Send(Frame(5));
    EXPECT_TRUE(limited.Receives(3, 5s));
}

/// Connects peers to the port from a process of its own, which says so on `ready` and waits for a byte on `go` before
/// the peers send what no TLS client would and shut their sending down; then it waits for the end of `go`. It calls
/// only on the system, as a child of a process with threads must.
template <std::size_t kCount>
pid_t PeersApart(std::uint16_t port, const std::array<int, 2>& ready, const std::array<int, 2>& go,
                 const rlimit& descriptors)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    close(ready[0]);
    close(go[1]);
    setrlimit(RLIMIT_NOFILE, &descriptors);
    std::array<int, kCount> peers{};
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    for (int& peer : peers) {
        peer = socket(AF_INET, SOCK_STREAM, 0);
        connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    char signal = 1;
    [[maybe_unused]] auto done = write(ready[1], &signal, 1);
    done = read(go[0], &signal, 1);
    for (const int peer : peers) {
        done = write(peer, "no hello", 8);
        shutdown(peer, SHUT_WR);
    }
    done = read(go[0], &signal, 1);
    _exit(0);
}

// The undefined-behaviour sanitizer checks a virtual call the first time with the help of a pipe, which a process
// without a descriptor to spare could not open. Here the peers break their handshakes, whose errors the TLS engine
// compares, while the server is as full as it may be.
TEST(ListenerLimits, OutOfDescriptorsASecureServerLeavesSomeToSpareAndThenGoesOn)
{
    constexpr std::size_t kPeers = 24;
    const TempFolder folder;
    const backend::Authority authority(folder.Path());
    const Limited limited({}, authority.Issue({"127.0.0.1"}));
    std::array<int, 2> ready{};
    std::array<int, 2> go{};
    ASSERT_EQ(pipe(ready.data()), 0);
    ASSERT_EQ(pipe(go.data()), 0);
    rlimit original{};
    getrlimit(RLIMIT_NOFILE, &original);
    // Every descriptor below the lowest free one is taken, and room is left for only some of the peers.
    const int lowestFree = fcntl(ready[0], F_DUPFD_CLOEXEC, 0);
    close(lowestFree);
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + kPeers - 4;
    setrlimit(RLIMIT_NOFILE, &tight);
    const pid_t peers = PeersApart<kPeers>(limited.server.Port(), ready, go, original);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(write(go[1], &signal, 1), 1);
    std::this_thread::sleep_for(300ms);
    setrlimit(RLIMIT_NOFILE, &original);

    EXPECT_TRUE(limited.Loses(static_cast<int>(kPeers), 5s));
    TlsPeer secure(limited.server.Port());
    secure.Send(Frame(5));
    EXPECT_TRUE(limited.Receives(1, 5s));
    for (const int end : {ready[0], ready[1], go[0], go[1]})
        close(end);
    waitpid(peers, nullptr, 0);
}

TEST(ListenerLimits, AConnectionIsKnownByTheProcessThatHoldsIt)
{
    const Limited limited({});
    const RawPeer peer(limited.server.Port());
    EXPECT_TRUE(backend::HoldsConnection(getpid(), limited.server.Port(), peer.LocalPort()));
    EXPECT_FALSE(backend::HoldsConnection(getpid(), limited.server.Port(), peer.LocalPort() + 1));

    std::array<int, 2> ready{};
    ASSERT_EQ(pipe(ready.data()), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(peer.Descriptor());
        const char done = 1;
        [[maybe_unused]] const auto written = write(ready[1], &done, 1);
        pause();
        _exit(0);
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(backend::HoldsConnection(other, limited.server.Port(), peer.LocalPort()));
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
}

} // namespace

// A peer must not be able to make every handshake cost the server a dear key exchange: one that offers the dearest
// first is asked for a cheap one, by the message servers and the HTTPS servers alike.
TEST(ListenerLimits, APeerThatOffersADearKeyExchangeFirstIsAskedForACheapOne)
{
    const auto agreedWith = [](std::uint16_t port) {
        asio::io_context context;
        asio::ssl::context tls{asio::ssl::context::tls_client};
        EXPECT_EQ(SSL_CTX_set1_groups_list(tls.native_handle(), "P-384:X25519"), 1);
        asio::ssl::stream<asio::ip::tcp::socket> stream(context, tls);
        stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
        stream.handshake(asio::ssl::stream_base::client);
        return SSL_get_negotiated_group(stream.native_handle());
    };
    const TempFolder folder;
    const backend::Authority authority(folder.Path());
    const Limited messages({}, authority.Issue({"127.0.0.1"}));
    const backend::HttpsServer web(authority.Issue({"127.0.0.1"}), 0,
                                   [](const backend::HttpCall&) { return backend::HttpAnswer{}; }, {});
    EXPECT_EQ(agreedWith(messages.server.Port()), NID_X25519);
    EXPECT_EQ(agreedWith(web.Port()), NID_X25519);
}
