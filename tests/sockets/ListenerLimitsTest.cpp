#include "backend/net/Authority.h"
#include "backend/net/PeerProcess.h"
#include "backend/net/SocketServer.h"
#include "tests/support/Support.h"

#include <gmock/gmock.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include <arpa/inet.h>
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
    explicit RawPeer(std::uint16_t port) : mSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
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

/// A server with short limits, which counts the messages it gets.
class Limited {
public:
    explicit Limited(SocketServer::Limits limits, std::optional<backend::Identity> identity = std::nullopt)
        : server({.identity = std::move(identity),
                  .onMessage = [this](SocketServer::PeerId, Message&) { ++received; },
                  .limits = limits})
    {
        server.Start();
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
    SocketServer server;
};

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
