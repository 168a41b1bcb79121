#pragma once

#include "backend/net/Authority.h"
#include "online/wire/Message.h"

#include <chrono>
#include <functional>
#include <optional>

namespace backend {

/// Where every server of the backend listens.
inline constexpr const char* kLoopback = "127.0.0.1";

/// Accepts connections on loopback and carries framed messages, on a thread of its own. A peer that sends a broken
/// frame, or whose message makes the handler throw, is disconnected, and so is one that overstays a limit or lets too
/// much wait for it. Its methods may be called from any thread.
class SocketServer {
public:
    using PeerId = std::uint64_t;

    struct Limits {
        std::chrono::milliseconds handshake = std::chrono::seconds(10);
        /// Longer than every peer's keep-alive and update interval.
        std::chrono::milliseconds idle = std::chrono::minutes(5);
        /// From a frame's first byte to its last.
        std::chrono::milliseconds frame = std::chrono::seconds(30);
        /// Header included.
        std::size_t largestFrame = 1 << 20;
        /// Past this many, further connections wait in the queue of the listening socket, unless one that has not been
        /// admitted can make room; a newcomer for whom none can by the time it is taken is refused.
        std::size_t peers = 256;
        /// What may wait to be sent to one peer, in bytes: one that lets more pile up is dropped.
        std::size_t queued = 4 << 20;
        /// A peer that takes nothing of what waits for it for this long is dropped.
        std::chrono::milliseconds write = std::chrono::seconds(30);
        /// With this, a peer that has not been admitted this long after its handshake is dropped, whatever it sent;
        /// and when the server is full, the oldest one not admitted makes room for a newcomer.
        std::optional<std::chrono::milliseconds> admission;
    };

    /// The time that a client has from its handshake to its login.
    static constexpr std::chrono::seconds kLoginTime{5};

    struct Config {
        /// Another port is taken when this one is 0 or in use.
        std::uint16_t port = 0;
        /// Without one the server speaks plain TCP.
        std::optional<Identity> identity;
        /// These run on the server's thread.
        std::function<void(PeerId, Message&)> onMessage;
        std::function<void(PeerId)> onClose;
        bool ipv6 = false;
        Limits limits = {};
    };

    explicit SocketServer(Config config);
    ~SocketServer();

    /// Begins to accept. Until then no callback runs, so that the owner can finish building itself.
    void Start();
    std::uint16_t Port() const;
    /// The port of the peer's own end; 0 once it has gone. Only inside a callback, on the server's thread.
    std::uint16_t RemotePort(PeerId peer) const;

    void Send(PeerId peer, Message message);
    void SendBytes(PeerId peer, Message::Bytes bytes);
    /// Closes the connection once everything sent so far has gone out.
    void Close(PeerId peer);
    /// The peer has shown who it is, so that the limit on admission no longer applies to it. An owner, such as an
    /// account, holds one admitted peer at a time: an earlier one of the same owner is dropped, since whoever comes
    /// back on a new connection has given up the old one, which the server may not have seen go yet.
    void Admit(PeerId peer, std::optional<std::uint64_t> owner = std::nullopt);
    void CloseAll();

private:
    class Peer;
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace backend
