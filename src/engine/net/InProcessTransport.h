#pragma once

#include "engine/net/Transport.h"

#include <deque>
#include <map>

namespace engine {

/// A transport whose peers all live in this process. It opens no socket: its ports are only numbers in a table, and
/// addresses are ignored. Main thread only.
class InProcessTransport final : public Transport {
public:
    InProcessTransport() = default;
    InProcessTransport(const InProcessTransport&) = delete;
    InProcessTransport& operator=(const InProcessTransport&) = delete;
    ~InProcessTransport() override;

    bool Listen(std::uint16_t port) override;
    void Connect(const std::string& address, std::uint16_t port) override;
    void Send(PeerId peer, NetChannel channel, std::span<const std::uint8_t> packet) override;
    void Close(PeerId peer) override;
    std::optional<TransportEvent> Poll() override;

    /// Connects to a listener directly. Both ends know the connection by the returned id.
    PeerId Connect(InProcessTransport& listener);

private:
    std::optional<std::uint16_t> mPort;
    std::map<PeerId, InProcessTransport*> mPeers;
    std::deque<TransportEvent> mInbox;
};

} // namespace engine
