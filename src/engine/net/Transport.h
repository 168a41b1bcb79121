#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

using NetBytes = std::vector<std::uint8_t>;

/// Names the far end of one connection, within one transport.
using PeerId = std::uint32_t;

enum class NetChannel : std::uint8_t {
    Reliable = 0, ///< Every packet arrives, once and in order.
    Unreliable = 1,
};

struct TransportEvent {
    enum class Kind { Connected, Disconnected, Received };

    Kind kind;
    PeerId peer = 0;
    NetBytes packet = {};
};

/// One end of a packet network: it either listens for peers or connects to one. Destroying it closes its connections.
class Transport {
public:
    virtual ~Transport() = default;

    /// False when the port is taken.
    [[nodiscard]] virtual bool Listen(std::uint16_t port) = 0;
    /// The outcome arrives through Poll: Connected, or Disconnected when nobody answers.
    virtual void Connect(const std::string& address, std::uint16_t port) = 0;
    virtual void Send(PeerId peer, NetChannel channel, std::span<const std::uint8_t> packet) = 0;
    /// The peer still gets what was sent before, then Disconnected. This end reports nothing more of that peer.
    virtual void Close(PeerId peer) = 0;
    /// The oldest event not yet taken. Never blocks.
    virtual std::optional<TransportEvent> Poll() = 0;
};

} // namespace engine
