#pragma once

#include "engine/net/NetObject.h"

#include <map>
#include <memory>

namespace engine {

/// The server's end of one client's connection.
class NetConnection : public Tracked {
public:
    /// The client is this process's own.
    bool IsLocal() const { return mIsLocal; }
    /// Empty until the client has been admitted.
    Ref<NetObject> PlayerObject() const { return mPlayer; }

private:
    friend class NetSession;

    PeerId mPeer = 0;
    bool mIsLocal = false;
    bool mIsReady = false; ///< It has been sent every object and follows their changes.
    Ref<NetObject> mPlayer;
};

/// A server-authoritative session: a server, a client, or both at once (a host).
///
/// The server spawns objects and every admitted client gets a copy. Packets are handled once a frame, after the
/// updates, so a remote call never runs inside the call that sent it.
class NetSession : public Component {
public:
    static constexpr std::size_t kMaxConnections = 16;

    using Spawner = std::function<Ref<Node>()>;
    using MessageHandler = std::function<void(NetReader&)>;

    /// Clients make copies of registered classes only.
    void RegisterSpawnable(const std::string& className, Spawner spawner);
    /// Handles custom messages of that type on both sides. The server takes them from admitted clients only.
    void RegisterHandler(std::uint16_t type, MessageHandler handler);

    /// Starts a server and its own client, in process. False when the port is taken.
    [[nodiscard]] bool StartHost(std::uint16_t port);
    /// False when the port is taken.
    [[nodiscard]] bool StartServer(std::unique_ptr<Transport> transport, std::uint16_t port);
    /// Ends in `OnClientConnect` or `OnClientDisconnect`, in a later frame.
    void StartClient(std::unique_ptr<Transport> transport, const std::string& address, std::uint16_t port);
    /// Stopping destroys the side's objects and runs no hook of this session.
    void StopHost();
    void StopServer();
    void StopClient();

    bool IsServerActive() const { return mServer != nullptr; }
    bool IsClientActive() const { return mClient != nullptr; }
    bool IsClientConnected() const { return mServerPeer.has_value(); }

    // The server's side.

    void Spawn(NetObject& object);
    /// Destroys the object's node here and on every client.
    void Despawn(NetObject& object);
    /// Admits the connection with the object, spawned or not, as its player. An earlier owner is disconnected.
    void AddPlayerForConnection(NetConnection& connection, NetObject& player);
    /// Ends the connection, which must not be used afterwards, and runs `OnServerDisconnect`.
    void CloseConnection(NetConnection& connection);
    int NumPlayers() const;

    // The client's side.

    /// Asks for admission; the server gets `extra` in `OnServerAddPlayer`.
    void RequestAddPlayer(const NetWriter& extra);

    /// Sends the changed values and handles every packet that has arrived.
    void Pump();

    void OnLateUpdate() override { Pump(); }

protected:
    /// Must admit the connection or close it. `extra` is empty when the request carried nothing.
    virtual void OnServerAddPlayer(NetConnection& connection, NetReader& extra) = 0;
    virtual void OnServerConnect(NetConnection&) {}
    /// By default the connection's player is destroyed, here and in `OnServerRemovePlayer`.
    virtual void OnServerDisconnect(NetConnection& connection);
    virtual void OnServerRemovePlayer(NetConnection& connection);
    virtual void OnClientConnect() {}
    /// The server was lost or never reached. The client has stopped and can be started again from here.
    virtual void OnClientDisconnect() {}

private:
    friend class NetObject;

    enum class Packet : std::uint8_t;

    static NetWriter Begin(Packet packet);
    void SendCall(NetObject& object, const NetCall& call, const NetWriter& args);
    void SendCommand(NetObject& object, const NetCall& call, const NetWriter& args);
    void SendSpawn(const NetConnection& connection, NetObject& object);
    void SendTo(const NetConnection& connection, const NetWriter& packet, NetChannel channel = NetChannel::Reliable);
    void SendToRemotes(const NetWriter& packet);
    void SendUpstream(const NetWriter& packet, NetChannel channel = NetChannel::Reliable);
    void FlushObjects();

    void HandleOnServer(const TransportEvent& event);
    void ReceiveOnServer(NetConnection& connection, NetReader& reader);
    void ReceiveAddPlayer(NetConnection& connection, NetReader& reader);
    void HandleOnClient(const TransportEvent& event);
    void ReceiveOnClient(NetReader& reader);
    void ReceiveSpawn(NetReader& reader);
    void ReceiveCall(NetReader& reader, const NetConnection* sender);
    void ReceiveCustom(NetReader& reader);
    Ref<NetObject> FindObject(std::uint32_t netId) const;
    void DestroyObjects();

    std::unique_ptr<Transport> mServer;
    std::unique_ptr<Transport> mClient;
    std::optional<PeerId> mServerPeer; ///< The client's connection, once it stands.
    std::optional<PeerId> mLocalPeer;  ///< On a host, its own client as the server knows it.
    std::map<PeerId, std::unique_ptr<NetConnection>> mConnections;
    std::map<std::uint32_t, Ref<NetObject>> mObjects;
    std::uint32_t mLastNetId = 0;
    std::map<std::string, Spawner> mSpawners;
    std::map<std::uint16_t, MessageHandler> mHandlers;
};

} // namespace engine
