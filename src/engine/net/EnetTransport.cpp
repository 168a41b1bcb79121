/*
 * Carries packets between peers over ENet, as a server after Listen or as a client after Connect,
 * with both sharing one State. Poll drives the library and translates its events, naming each
 * connection by a number from the peers map; Send and Close look the connection up by that number.
 * Outgoing packets are only queued until the host is serviced, so Poll has to be called regularly
 * even by an end that just sends.
 */
#include "engine/net/EnetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace engine {
namespace {

using Kind = TransportEvent::Kind;
using Packet = std::unique_ptr<ENetPacket, decltype(&enet_packet_destroy)>;

// Send uses the NetChannel value as the channel number, so those values must stay below this.
constexpr std::size_t kChannels = 2;
constexpr std::size_t kMaxPeers = 32;
// Applies both ways: the library also refuses to send a larger packet, and Send then drops it.
constexpr std::size_t kMaxPacketSize = 128 * 1024;
constexpr enet_uint32 kConnectMilliseconds = 3000;
constexpr enet_uint32 kSilenceMilliseconds = 8000;
constexpr std::chrono::seconds kLinger{8};

// Equal lower and upper limits make the time alone decide when an unanswered peer is given up,
// however many resends there were. The zero keeps the library's default retry limit.
void SetTimeout(ENetPeer& peer, enet_uint32 milliseconds)
{
    enet_peer_timeout(&peer, 0, milliseconds, milliseconds);
}

} // namespace

struct EnetTransport::State {
    // A null address makes a client host that accepts no connections. Once a host exists, further
    // calls fail, so a transport can listen or connect but not both.
    bool Open(const ENetAddress* address, std::size_t peerCount)
    {
        static const bool isInitialised = enet_initialize() == 0;
        if (host || !isInitialised)
            return false;
        host.reset(enet_host_create(address, peerCount, kChannels, 0, 0));
        if (host)
            host->maximumPacketSize = kMaxPacketSize;
        return host != nullptr;
    }

    /// Nothing for a peer that this end has closed.
    std::optional<TransportEvent> Translate(const ENetEvent& event)
    {
        // A received packet belongs to the caller, so it is freed on every way out, also when its
        // peer is unknown.
        const Packet packet(event.type == ENET_EVENT_TYPE_RECEIVE ? event.packet : nullptr, &enet_packet_destroy);
        auto known = std::ranges::find(peers, event.peer, &decltype(peers)::value_type::second);
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // Replaces the shorter limit that Connect set for the attempt. A client's peer is
            // already in the map and keeps its number; a server's new peer gets one here.
            SetTimeout(*event.peer, kSilenceMilliseconds);
            if (known == peers.end())
                known = peers.emplace(++lastId, event.peer).first;
            return TransportEvent{Kind::Connected, known->first};
        }
        if (known == peers.end())
            return std::nullopt;
        if (packet)
            return TransportEvent{Kind::Received, known->first, {packet->data, packet->data + packet->dataLength}};
        // Taking the entry out makes the number dead: later sends to it do nothing, and a reused
        // peer record gets a new one.
        return TransportEvent{Kind::Disconnected, peers.extract(known).key()};
    }

    // Keeps servicing the host so that queued packets and disconnect notices still go out, until
    // no peer is leaving or the time is up. It looks at the host's own records, so peers that
    // Close has already taken out of the map are waited for too.
    void Linger()
    {
        const auto giveUp = std::chrono::steady_clock::now() + kLinger;
        const auto isLeaving = [](const ENetPeer& peer) {
            return peer.state == ENET_PEER_STATE_DISCONNECT_LATER || peer.state == ENET_PEER_STATE_DISCONNECTING;
        };
        while (std::ranges::any_of(std::span(host->peers, host->peerCount), isLeaving) &&
               std::chrono::steady_clock::now() < giveUp) {
            if (ENetEvent event; enet_host_service(host.get(), &event, 10) > 0)
                Translate(event);
        }
    }

    std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> host{nullptr, &enet_host_destroy};
    /// The library reuses its peer records, so each connection gets a number of its own.
    std::map<PeerId, ENetPeer*> peers;
    PeerId lastId = 0;
    bool isListening = false;
    bool connectFailed = false;
};

EnetTransport::EnetTransport() : mState(std::make_unique<State>()) {}

EnetTransport::~EnetTransport()
{
    // A client must not hold up its frame. If its one notice is lost, the server finds out from the silence.
    const auto leave = mState->isListening ? &enet_peer_disconnect_later : &enet_peer_disconnect_now;
    for (const auto& entry : mState->peers)
        leave(entry.second, 0);
    if (mState->isListening)
        mState->Linger();
}

bool EnetTransport::Listen(std::uint16_t port)
{
    ENetAddress address{.port = port};
    // Binds to the loopback interface, so only clients on the same machine can connect.
    enet_address_set_host_ip(&address, "127.0.0.1");
    if (!mState->Open(&address, kMaxPeers))
        return false;
    mState->isListening = true;
    return true;
}

void EnetTransport::Connect(const std::string& address, std::uint16_t port)
{
    ENetAddress server{.port = port};
    ENetPeer* peer = nullptr;
    // Takes a numeric address only; a host name fails here. Failure is not returned but kept for
    // the next Poll to report as a disconnection.
    if (enet_address_set_host_ip(&server, address.c_str()) == 0 && mState->Open(nullptr, 1))
        peer = enet_host_connect(mState->host.get(), &server, kChannels, 0);
    mState->connectFailed = !peer;
    if (!peer)
        return;
    SetTimeout(*peer, kConnectMilliseconds);
    // Entered before the connection stands, so that an attempt that times out is reported under
    // its number.
    mState->peers[++mState->lastId] = peer;
}

void EnetTransport::Send(PeerId peer, NetChannel channel, std::span<const std::uint8_t> packet)
{
    const auto found = mState->peers.find(peer);
    if (found == mState->peers.end())
        return;
    // Without the flag a packet may be lost, and one that arrives after a newer one is discarded.
    const enet_uint32 flags = channel == NetChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* copy = enet_packet_create(packet.data(), packet.size(), flags);
    // The library takes over only a packet that it accepts.
    if (copy && enet_peer_send(found->second, static_cast<enet_uint8>(channel), copy) != 0)
        enet_packet_destroy(copy);
}

void EnetTransport::Close(PeerId peer)
{
    // Packets already queued are still delivered first. As the entry is gone at once, Translate
    // drops whatever this peer still sends, and no Disconnected event follows.
    if (const auto closed = mState->peers.extract(peer))
        enet_peer_disconnect_later(closed.mapped(), 0);
}

std::optional<TransportEvent> EnetTransport::Poll()
{
    if (std::exchange(mState->connectFailed, false))
        return TransportEvent{Kind::Disconnected};
    // Never waits, and goes on past events that translate to nothing. It returns one event per
    // call, so a caller drains the queue by polling until it gets nothing.
    for (ENetEvent event; mState->host && enet_host_service(mState->host.get(), &event, 0) > 0;) {
        if (auto translated = mState->Translate(event))
            return translated;
    }
    return std::nullopt;
}

} // namespace engine
