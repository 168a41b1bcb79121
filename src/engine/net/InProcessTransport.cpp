/*
 * Joins transports of one process through a shared table of ports and delivers an event by
 * appending it straight to the other end's queue. A connection is a pair of map entries under one
 * id, each pointing at the other end. Connecting makes both entries and closing removes both, so
 * neither end is left pointing at a destroyed transport.
 */
#include "engine/net/InProcessTransport.h"

namespace engine {
namespace {

using Kind = TransportEvent::Kind;

std::map<std::uint16_t, InProcessTransport*>& Listeners()
{
    // Never freed: a session may still be closing while the process's statics go.
    static auto& listeners = *new std::map<std::uint16_t, InProcessTransport*>;
    return listeners;
}

} // namespace

InProcessTransport::~InProcessTransport()
{
    // Close removes the entry, so the loop takes the new first peer each time until none is left.
    while (!mPeers.empty())
        Close(mPeers.begin()->first);
    if (mPort)
        Listeners().erase(*mPort);
}

bool InProcessTransport::Listen(std::uint16_t port)
{
    // `emplace` leaves an existing entry alone, so a taken port stays with its first listener.
    if (mPort || !Listeners().emplace(port, this).second)
        return false;
    mPort = port;
    return true;
}

void InProcessTransport::Connect(const std::string&, std::uint16_t port)
{
    if (const auto listener = Listeners().find(port); listener != Listeners().end())
        Connect(*listener->second);
    else
        mInbox.push_back({Kind::Disconnected});
}

PeerId InProcessTransport::Connect(InProcessTransport& listener)
{
    // One counter serves the whole process, so an id is unique at both ends.
    static PeerId lastId = 0;
    const PeerId id = ++lastId;
    mPeers[id] = &listener;
    listener.mPeers[id] = this;
    mInbox.push_back({Kind::Connected, id});
    listener.mInbox.push_back({Kind::Connected, id});
    return id;
}

void InProcessTransport::Send(PeerId peer, NetChannel, std::span<const std::uint8_t> packet)
{
    if (const auto other = mPeers.find(peer); other != mPeers.end())
        other->second->mInbox.push_back({Kind::Received, peer, NetBytes(packet.begin(), packet.end())});
}

void InProcessTransport::Close(PeerId peer)
{
    // Runs before the lookup because the other end may have closed first, leaving no link but a
    // Disconnected event still queued here.
    std::erase_if(mInbox, [peer](const TransportEvent& event) { return event.peer == peer; });
    const auto link = mPeers.extract(peer);
    if (!link)
        return;
    link.mapped()->mPeers.erase(peer);
    // Goes behind the packets already queued there, so the other end still reads those first.
    link.mapped()->mInbox.push_back({Kind::Disconnected, peer});
}

std::optional<TransportEvent> InProcessTransport::Poll()
{
    if (mInbox.empty())
        return std::nullopt;
    TransportEvent event = std::move(mInbox.front());
    mInbox.pop_front();
    return event;
}

} // namespace engine
