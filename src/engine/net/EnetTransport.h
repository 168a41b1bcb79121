#pragma once

#include "engine/net/Transport.h"

#include <memory>

namespace engine {

/// A transport over UDP, for IPv4 addresses in dotted form. It listens on loopback only. Packets move only while Poll
/// is being called, and a peer that stays silent for several seconds counts as gone.
class EnetTransport : public Transport {
public:
    EnetTransport();
    /// A listener waits a few seconds at most for its peers to confirm what it has sent them.
    ~EnetTransport() override;

    bool Listen(std::uint16_t port) override;
    void Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, NetChannel channel, std::span<const std::uint8_t> packet) override;
    void Close(PeerId peer) override;
    std::optional<TransportEvent> Poll() override;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace engine
