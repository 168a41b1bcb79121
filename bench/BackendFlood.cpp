#include "bench/BackendFlood.h"

#include "backend/MessageServer.h"
#include "bench/BackendApart.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"
#include "online/wire/Protocols.h"
#include "platform/Settings.h"
#include "tests/support/TlsPeer.h"

#include <fstream>
#include <iostream>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::Format;

/// A code that no server knows, which each of them answers with a refusal.
constexpr std::uint8_t kUnknown = 200;

double ResidentMb(pid_t process)
{
    // Read as a stream: the system gives such a file no size.
    std::ifstream status(Format("/proc/{0}/status", process));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return engine::ParseNumber<double>(engine::SplitWords(line).at(1)).value_or(0) / 1024;
    }
    throw std::runtime_error("The backend has gone");
}

Message::Bytes Framed(Message message)
{
    message.Seal();
    return message.Frame();
}

std::uint16_t PortOf(const std::string& url)
{
    return static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
}

/// Whether the answer came within a second.
double SecondsToAnswer(TlsPeer& peer, const Message::Bytes& request)
{
    const auto start = Clock::now();
    peer.Send(request);
    if (peer.ReadSome(10s).empty())
        throw std::runtime_error("A real peer got no answer");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Message::Bytes DeviceHello()
{
    using namespace Protocols::MessageServer;
    Message hello(CL_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(backend::kGameId);
    for (int part = 0; part < 4; ++part)
        hello.WriteVarUlong(1);
    hello.WriteString("flood-bench").WriteTimestamp(engine::Time::UtcNow().UnixSeconds());
    return Framed(std::move(hello));
}

/// Two-byte frames that ask for a refusal each, 15 MiB of them, sent until the server drops the peer.
template <class Send>
void SendWithoutReading(Send&& send)
{
    Message::Bytes frames;
    for (int frame = 0; frame < 32 << 10; ++frame)
        frames.insert(frames.end(), {0xC0, kUnknown});
    const auto giveUp = Clock::now() + 20s;
    for (int block = 0; block < 8 << 20 >> 15 && Clock::now() < giveUp; ++block) {
        if (!send(frames))
            return;
    }
}

void NeverReadPlain(std::uint16_t port)
{
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SendWithoutReading([peer](const Message::Bytes& bytes) {
            return send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        });
    }
    close(peer);
}

void NeverReadSecure(std::uint16_t port)
{
    TlsPeer peer(port, 4096);
    SendWithoutReading([&peer](const Message::Bytes& bytes) { return peer.Send(bytes); });
}

/// 64 peers that trickle their requests' heads, and a real request meanwhile.
double Trickle(std::uint16_t port)
{
    constexpr std::string_view kRequest = "GET /user-checkin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<TlsPeer>> slow;
    for (int peer = 0; peer < 64; ++peer)
        slow.push_back(std::make_unique<TlsPeer>(port));
    for (std::size_t byte = 0; byte < 4; ++byte) {
        for (const auto& peer : slow)
            peer->Send(kRequest.substr(byte, 1));
        std::this_thread::sleep_for(1s);
    }
    TlsPeer real(port);
    return SecondsToAnswer(real, Message::Bytes(kRequest.begin(), kRequest.end()));
}

/// 256 peers that say NOP and never log in, and a real login meanwhile.
double Squat(std::uint16_t port, const Message::Bytes& nop, const Message::Bytes& login)
{
    std::vector<std::unique_ptr<TlsPeer>> squatters;
    for (int squatter = 0; squatter < 256; ++squatter) {
        squatters.push_back(std::make_unique<TlsPeer>(port));
        squatters.back()->Send(nop);
    }
    TlsPeer real(port);
    return SecondsToAnswer(real, login);
}

/// 300 frames of a megabyte, before any login.
void SendLargeFrames(std::uint16_t port)
{
    Message large(kUnknown);
    large.WriteBuffer(Message::Bytes((1 << 20) - 8, 7));
    const Message::Bytes frame = Framed(std::move(large));
    for (int peer = 0; peer < 10; ++peer) {
        TlsPeer sender(port);
        for (int sent = 0; sent < 30 && sender.Send(frame); ++sent) {
        }
    }
}

} // namespace

void MeasureBackendFlood(const std::filesystem::path& home)
{
    const BackendApart backend(home, engine::Time::UtcNow());
    const platform::Settings settings = platform::Settings::Load(home / platform::Settings::kFileName);
    const std::uint16_t messages = settings.production.messagePort;
    const Message::Bytes login = DeviceHello();
    {
        // Every server has served once before the start is taken.
        TlsPeer device(messages);
        SecondsToAnswer(device, login);
    }
    std::this_thread::sleep_for(500ms);
    const double start = ResidentMb(backend.ProcessId());
    double worst = 0;
    const auto flood = [&](std::string_view name, const std::function<void()>& run) {
        run();
        // The server's own deadlines, the longest of which is that of a login, have done their work by then.
        std::this_thread::sleep_for(6s);
        const double growth = ResidentMb(backend.ProcessId()) - start;
        std::cerr << Format("{0}: {1:0.#} MiB above the start of {2:0.#} MiB\n", name, growth, start);
        worst = std::max(worst, growth);
    };
    flood("never reading, manager", [&] { NeverReadPlain(settings.managerPort); });
    flood("never reading, matchmaker", [&] { NeverReadSecure(settings.production.matchmakerPort); });
    flood("never reading, messages", [&] { NeverReadSecure(messages); });
    flood("trickling, web", [&] {
        std::cerr << Format("trickling, web: answered in {0:0.###} s\n", Trickle(PortOf(settings.production.webUrl)));
    });
    flood("trickling, content", [&] {
        std::cerr << Format("trickling, content: answered in {0:0.###} s\n", Trickle(PortOf(settings.contentUrl)));
    });
    flood("squatting, messages", [&] {
        const double seconds = Squat(messages, Framed(Message(Protocols::MessageServer::CL_NOP)), login);
        std::cerr << Format("squatting, messages: logged in after {0:0.###} s\n", seconds);
    });
    flood("large frames, messages", [&] { SendLargeFrames(messages); });
    std::cout << Format("backend_flood_mb {0:0.###}", worst) << std::endl;
}
