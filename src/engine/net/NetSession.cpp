/*
 * Runs the server's side, the client's side or both over transports, and keeps the networked
 * objects in one table by id. Pump first sends what has changed, then hands arrived events to the
 * server's handler and after that to the client's. A connection follows the objects only once
 * AddPlayerForConnection has marked it ready and sent it the whole table. On a host both sides
 * share the table, so spawns, updates and destructions skip the local connection, while RPCs still
 * pass through its transport and commands run directly.
 */
#include "engine/net/NetSession.h"

#include "engine/core/Format.h"
#include "engine/net/InProcessTransport.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scenes.h"

#include <algorithm>

namespace engine {

/// The first byte of every packet.
enum class NetSession::Packet : std::uint8_t {
    // The values count up from 0 in this order and travel on the wire. Both ends must agree on
    // them, and inserting a packet renumbers those after it.
    AddPlayer,    ///< To the server: the admission message.
    RemovePlayer, ///< To the server.
    Spawn,        ///< Id, class name, whether the receiver owns it, state.
    Update,       ///< Id, dirty bits, values.
    Destroy,      ///< Id.
    Scene,        ///< Name.
    Call,         ///< Either way: id, call id, arguments.
    Custom,       ///< Either way: type, payload.
};

NetWriter NetSession::Begin(Packet packet)
{
    NetWriter writer;
    writer.Write(ToUnderlying(packet));
    return writer;
}

void NetSession::RegisterSpawnable(const std::string& className, Spawner spawner)
{
    mSpawners[className] = std::move(spawner);
}

void NetSession::RegisterHandler(std::uint16_t type, MessageHandler handler)
{
    mHandlers[type] = std::move(handler);
}

bool NetSession::StartHost(std::uint16_t port)
{
    auto server = std::make_unique<InProcessTransport>();
    // Only ownership moves into the session below, so this reference stays good for the client to
    // connect to.
    InProcessTransport& listener = *server;
    if (!StartServer(std::move(server), port))
        return false;
    auto client = std::make_unique<InProcessTransport>();
    // Connecting only queues an event at each end. The id is therefore stored before Pump reaches
    // HandleOnServer, which needs it to recognise the local connection.
    mLocalPeer = client->Connect(listener);
    mClient = std::move(client);
    return true;
}

bool NetSession::StartServer(std::unique_ptr<Transport> transport, std::uint16_t port)
{
    // Comes before Listen so that an old server gives up its port first and a restart on the same
    // port can succeed. If Listen fails, the session is left stopped.
    StopHost();
    if (!transport->Listen(port))
        return false;
    mServer = std::move(transport);
    return true;
}

void NetSession::StartClient(std::unique_ptr<Transport> transport, const std::string& address, std::uint16_t port)
{
    StopHost();
    mClient = std::move(transport);
    mClient->Connect(address, port);
}

void NetSession::StopHost()
{
    StopClient();
    StopServer();
}

void NetSession::StopServer()
{
    if (!mServer)
        return;
    // A host's own client cannot outlive its server.
    StopClient();
    // Follows StopClient, which leaves the objects alone while a server exists. They are destroyed
    // below without a flush, so no Destroy packets go out for them.
    mServer.reset();
    mLocalPeer.reset();
    mConnections.clear();
    DestroyObjects();
}

void NetSession::StopClient()
{
    mClient.reset();
    mServerPeer.reset();
    // On a host the objects are the server's own and outlive its client.
    if (!mServer)
        DestroyObjects();
}

void NetSession::DestroyObjects()
{
    // The table is emptied before the first node goes, so nothing that a destruction sets off can
    // change the map being walked.
    for (const auto& entry : std::exchange(mObjects, {})) {
        if (entry.second)
            entry.second->GetNode().Destroy();
    }
}

Ref<NetObject> NetSession::FindObject(std::uint32_t netId) const
{
    const auto found = mObjects.find(netId);
    return found == mObjects.end() ? nullptr : found->second;
}

void NetSession::Pump()
{
    // Sends this frame's changes before any packet is handled. Changes made by the handlers wait
    // for the next flush, which a spawn or an RPC may bring forward.
    FlushObjects();
    // A handler may stop or restart either side, so each turn looks at the members anew.
    while (const auto event = mServer ? mServer->Poll() : std::nullopt)
        HandleOnServer(*event);
    // Comes after the server's loop, so on a host the calls which the server has just sent to its
    // own client are handled in the same Pump.
    while (const auto event = mClient ? mClient->Poll() : std::nullopt)
        HandleOnClient(*event);
}

// The server's side

void NetSession::Spawn(NetObject& object)
{
    if (!mServer)
        return Log::Error(Format("Cannot spawn {0} without an active server", object.Class().name));
    // Earlier changes and destructions go out ahead of the new object.
    FlushObjects();
    object.mSession = this;
    // Ids start at 1, since 0 means not spawned. Stopping does not reset the counter, so a
    // restarted session goes on with fresh ids.
    object.mNetId = ++mLastNetId;
    // The spawn packet carries the whole state, so bits set before now would only send values
    // twice.
    object.mDirtyBits = 0;
    mObjects[object.mNetId] = &object;
    for (const auto& entry : mConnections) {
        if (entry.second->mIsReady)
            SendSpawn(*entry.second, object);
    }
    // A host's client gets no Spawn packet, so its hook runs here.
    if (mClient)
        object.OnStartClient();
}

void NetSession::Despawn(NetObject& object)
{
    // The first flush sends changes made before the despawn. The second finds the table entry
    // empty and sends Destroy to the clients.
    FlushObjects();
    object.GetNode().Destroy();
    FlushObjects();
}

void NetSession::AddPlayerForConnection(NetConnection& connection, NetObject& player)
{
    if (const Ref<NetConnection> earlier = player.mOwner; earlier && earlier.Get() != &connection) {
        // Cleared before closing, because the default disconnect hook destroys the connection's
        // player, and that is the object being handed over.
        earlier->mPlayer = nullptr;
        CloseConnection(*earlier);
    }
    connection.mPlayer = &player;
    player.mOwner = &connection;

    // Leaves no dirty bits and no empty entries, so the loop below can dereference every entry and
    // the newcomer gets no update for state it is about to receive.
    FlushObjects();
    // The flag must be set before the loop, since SendTo drops packets for a connection that is
    // not ready. A connection that was ready already is not sent the table again.
    if (!std::exchange(connection.mIsReady, true)) {
        for (const auto& entry : mObjects)
            SendSpawn(connection, *entry.second);
    }
    // An unspawned player was not in the table above. Spawn now sends it to every ready
    // connection, this one included. The owner was set earlier so that the packet can mark it as
    // the receiver's own.
    if (player.mNetId == 0)
        Spawn(player);
    // Stands in for the ownership flag of the Spawn packet, which a local connection never gets.
    if (connection.mIsLocal) {
        player.mIsLocalPlayer = true;
        player.OnStartLocalPlayer();
    }
}

void NetSession::CloseConnection(NetConnection& connection)
{
    // The extracted node keeps the connection alive until this method returns, so the hook can
    // still use it. As it has left the map, packets sent meanwhile pass it by and a nested close
    // does nothing.
    const auto closed = mConnections.extract(connection.mPeer);
    if (!closed)
        return;
    mServer->Close(connection.mPeer);
    OnServerDisconnect(connection);
}

int NetSession::NumPlayers() const
{
    return static_cast<int>(
        std::ranges::count_if(mConnections, [](const auto& entry) { return bool(entry.second->mPlayer); }));
}

void NetSession::OnServerDisconnect(NetConnection& connection)
{
    // The qualified name picks the default version, so a disconnect does not run a derived class's
    // override of OnServerRemovePlayer.
    NetSession::OnServerRemovePlayer(connection);
}

void NetSession::OnServerRemovePlayer(NetConnection& connection)
{
    if (connection.mPlayer)
        Despawn(*connection.mPlayer);
}

void NetSession::SendCall(NetObject& object, const NetCall& call, const NetWriter& args)
{
    // Whatever changed before the call has arrived by the time it runs.
    FlushObjects();
    NetWriter packet = Begin(Packet::Call);
    packet.Write(object.mNetId);
    packet.WriteFixed32(call.id);
    // No length is written: the arguments run to the end of the packet, and the receiver rejects
    // leftover bytes.
    packet.WriteRaw(args.Bytes());
    for (const auto& entry : mConnections) {
        // An Rpc goes to every ready connection, a Target only to the owner's. Without an owner
        // the comparison is with null and matches no connection.
        if (call.kind == NetCall::Kind::Rpc || entry.second.get() == object.mOwner.Get())
            SendTo(*entry.second, packet, call.channel);
    }
}

void NetSession::SendSpawn(const NetConnection& connection, NetObject& object)
{
    // The local client already has this very object in the shared table, where a copy would be a
    // repeated id.
    if (connection.mIsLocal)
        return;
    NetWriter packet = Begin(Packet::Spawn);
    packet.Write(object.mNetId);
    packet.Write(object.Class().name);
    // The answer differs by receiver, so the packet is built anew for each connection.
    packet.Write(object.mOwner.Get() == &connection);
    object.WriteState(packet);
    SendTo(connection, packet);
}

void NetSession::SendTo(const NetConnection& connection, const NetWriter& packet, NetChannel channel)
{
    if (connection.mIsReady)
        mServer->Send(connection.mPeer, channel, packet.Bytes());
}

void NetSession::SendToRemotes(const NetWriter& packet)
{
    for (const auto& entry : mConnections) {
        if (!entry.second->mIsLocal)
            SendTo(*entry.second, packet);
    }
}

// Also notices the objects that were destroyed without Despawn, by a scene load for instance.
void NetSession::FlushObjects()
{
    if (!mServer)
        return;
    for (const auto& [netId, object] : mObjects) {
        // With object 1 unchanged, 2 dirty and 3 destroyed, the loop skips 1, sends Update for 2
        // and Destroy for 3.
        if (object && object->mDirtyBits == 0)
            continue;
        NetWriter packet = Begin(object ? Packet::Update : Packet::Destroy);
        packet.Write(netId);
        if (object)
            object->WriteUpdate(packet);
        SendToRemotes(packet);
    }
    // Done after the loop, so the walk stays valid and each destruction is reported once.
    std::erase_if(mObjects, [](const auto& entry) { return !entry.second; });
}

void NetSession::HandleOnServer(const TransportEvent& event)
{
    if (event.kind == TransportEvent::Kind::Connected) {
        // A peer over the limit is refused before it gets an entry, so no hook runs for it.
        if (mConnections.size() >= kMaxConnections)
            return mServer->Close(event.peer);
        NetConnection& connection = *(mConnections[event.peer] = std::make_unique<NetConnection>());
        connection.mPeer = event.peer;
        // Without a host's client `mLocalPeer` is empty and equals no peer.
        connection.mIsLocal = event.peer == mLocalPeer;
        return OnServerConnect(connection);
    }

    const auto found = mConnections.find(event.peer);
    // Events of a peer that was refused or already closed end here.
    if (found == mConnections.end())
        return;
    if (event.kind == TransportEvent::Kind::Disconnected)
        return CloseConnection(*found->second);
    try {
        NetReader reader(event.packet);
        // A malformed packet is dropped and the connection stays open, except when it was the
        // request for admission.
        ReceiveOnServer(*found->second, reader);
    } catch (const NetFormatError& error) {
        Log::Warning(Format("Dropped a packet from a client: {0}", error.what()));
    }
}

void NetSession::ReceiveOnServer(NetConnection& connection, NetReader& reader)
{
    const auto packet = static_cast<Packet>(reader.Read<std::uint8_t>());
    if (packet == Packet::AddPlayer)
        return ReceiveAddPlayer(connection, reader);
    // Until a player is assigned, AddPlayer is the only packet accepted. Losing the player shuts
    // the others out again, while `mIsReady` stays set and bars a second AddPlayer.
    if (!connection.mPlayer)
        throw NetFormatError("the sender has not been admitted");

    switch (packet) {
    case Packet::RemovePlayer: return OnServerRemovePlayer(connection);
    case Packet::Call: return ReceiveCall(reader, &connection);
    case Packet::Custom: return ReceiveCustom(reader);
    default: throw NetFormatError("not a packet for a server");
    }
}

void NetSession::ReceiveAddPlayer(NetConnection& connection, NetReader& reader)
{
    if (connection.mIsReady)
        throw NetFormatError("the sender has been admitted before");
    // Caught here rather than in HandleOnServer, which would only drop the packet and leave the
    // client connected without an answer.
    try {
        OnServerAddPlayer(connection, reader);
    } catch (const NetFormatError&) {
        CloseConnection(connection);
    }
}

// The client's side

void NetSession::RequestAddPlayer(const NetWriter& extra)
{
    NetWriter packet = Begin(Packet::AddPlayer);
    packet.WriteRaw(extra.Bytes());
    SendUpstream(packet);
}

void NetSession::SendCommand(NetObject& object, const NetCall& call, const NetWriter& args)
{
    // On a host the object is the server's own, so the command runs at once, reading its arguments
    // from the same packed form as a remote one.
    if (mServer) {
        NetReader reader(args.Bytes());
        return call.receive(object, reader);
    }
    NetWriter packet = Begin(Packet::Call);
    packet.Write(object.mNetId);
    packet.WriteFixed32(call.id);
    packet.WriteRaw(args.Bytes());
    SendUpstream(packet, call.channel);
}

void NetSession::SendUpstream(const NetWriter& packet, NetChannel channel)
{
    // Before the connection stands, packets are dropped silently, so a request for admission has
    // to wait for OnClientConnect.
    if (mServerPeer)
        mClient->Send(*mServerPeer, channel, packet.Bytes());
}

void NetSession::HandleOnClient(const TransportEvent& event)
{
    switch (event.kind) {
    // The peer is stored first so that the hook can already send.
    case TransportEvent::Kind::Connected: mServerPeer = event.peer; return OnClientConnect();
    // Stopping first keeps a client started by the hook from being stopped again.
    case TransportEvent::Kind::Disconnected: StopClient(); return OnClientDisconnect();
    case TransportEvent::Kind::Received:
        try {
            NetReader reader(event.packet);
            ReceiveOnClient(reader);
        } catch (const NetFormatError& error) {
            Log::Warning(Format("Dropped a packet from the server: {0}", error.what()));
        }
    }
}

void NetSession::ReceiveOnClient(NetReader& reader)
{
    switch (static_cast<Packet>(reader.Read<std::uint8_t>())) {
    case Packet::Spawn: return ReceiveSpawn(reader);
    case Packet::Update:
        // An update for an id that is not in the table is ignored.
        if (const Ref<NetObject> object = FindObject(reader.Read<std::uint32_t>()))
            object->ReadUpdate(reader);
        return;
    case Packet::Destroy:
        // The entry may be empty if the copy was already destroyed here, by a scene load for
        // instance.
        if (const auto entry = mObjects.extract(reader.Read<std::uint32_t>()); entry && entry.mapped())
            entry.mapped()->GetNode().Destroy();
        return;
    case Packet::Scene: Scenes::Load(reader.Read<std::string>()); return;
    case Packet::Call: return ReceiveCall(reader, nullptr);
    case Packet::Custom: return ReceiveCustom(reader);
    default: throw NetFormatError("not a packet for a client");
    }
}

void NetSession::ReceiveSpawn(NetReader& reader)
{
    const auto netId = reader.Read<std::uint32_t>();
    const auto spawner = mSpawners.find(reader.Read<std::string>());
    const bool isOwn = reader.Read<bool>();
    if (spawner == mSpawners.end() || FindObject(netId))
        throw NetFormatError("unknown class or repeated id");

    const Ref<Node> node = spawner->second();
    // A spawner must return a node that carries a NetObject.
    NetObject& object = *node->Get<NetObject>();
    // The state is read before the object enters the table, so a malformed one leaves nothing
    // behind but the node, which is destroyed. The error then goes on to HandleOnClient to be
    // logged.
    try {
        object.ReadState(reader);
    } catch (const NetFormatError&) {
        node->Destroy();
        throw;
    }
    object.mSession = this;
    object.mNetId = netId;
    // Makes IsServer false and SetSynced refuse changes. The flags are set before the hooks, which
    // may ask for them.
    object.mIsReplica = true;
    object.mIsLocalPlayer = isOwn;
    mObjects[netId] = &object;
    object.OnStartClient();
    if (isOwn)
        object.OnStartLocalPlayer();
}

// Both sides

// `sender` is null on a client.
void NetSession::ReceiveCall(NetReader& reader, const NetConnection* sender)
{
    const Ref<NetObject> object = FindObject(reader.Read<std::uint32_t>());
    if (!object)
        return; // It was destroyed while the call travelled.

    const auto& calls = object->Class().calls;
    const auto call = std::ranges::find(calls, reader.ReadFixed32(), &NetCall::id);
    if (call == calls.end())
        throw NetFormatError("unknown call");

    // On a host both sides get here with the same object, so `sender` tells the direction, not
    // which sides are running.
    const bool isCommand = call->kind == NetCall::Kind::Command;
    if (isCommand && !sender)
        return Log::Error(Format("Command {0} called on client.", call->name));
    if (!isCommand && sender) {
        const char* kind = call->kind == NetCall::Kind::Rpc ? "RPC" : "TargetRPC";
        return Log::Error(Format("{0} {1} called on server.", kind, call->name));
    }
    // Only the connection that owns an object may command it.
    if (sender && object->mOwner.Get() != sender)
        throw NetFormatError("the sender does not own the object of its command");
    call->receive(*object, reader);
}

void NetSession::ReceiveCustom(NetReader& reader)
{
    const auto handler = mHandlers.find(reader.Read<std::uint16_t>());
    if (handler == mHandlers.end())
        throw NetFormatError("unknown message type");
    handler->second(reader);
}

} // namespace engine
