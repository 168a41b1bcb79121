#pragma once

#include "app/Prelude.h"
#include "engine/net/NetSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NetEnemy;
class NetPlayer;
struct PlayerData;

/// The session that every battle runs in: a local host in single play and against computer teams, a client of a game
/// server in a match, or that server itself.
class NetMan : public engine::NetSession {
public:
    struct NetworkMsgType {
        static constexpr std::uint16_t Build = 48;
    };

    static constexpr int kMaxReconnects = 3;

    static inline Ref<NetMan> self;

    /// Makes the transport of a match's client or server.
    std::function<std::unique_ptr<engine::Transport>()> MakeMatchTransport;

    NetMan();

    static void Init();

    /// This client's own networked player, or null.
    static NetPlayer* LocalPlayer();
    static void SetLocalPlayer(NetPlayer* player);

    bool IsMultiplayer() const { return mIsMultiplayer; }
    void SetIsMultiplayer(bool multiplayer);
    bool IsClient() const { return mIsClient; }
    bool IsServer() const { return mIsServer; }
    bool IsLocalServer() const { return mIsServer; }
    bool IsDedicatedServer() const { return false; }
    bool IsWaitingForPlayers() const;
    bool Connected() const { return mConnected; }
    int PlayerCount() const { return mPlayerCount; }
    const engine::NetBytes& MatchKey() const { return mMatchKey; }
    /// While set, losing the server starts no attempt to reconnect. Only a successful connect clears it.
    bool ExpectingDisconnect() const { return mExpectingDisconnect; }
    void SetExpectingDisconnect(bool expecting) { mExpectingDisconnect = expecting; }

    void HostSinglePlayerGame();
    void HostAIGame();
    void Connect(const std::string& host4, const std::string& host6, std::uint16_t port, const engine::NetBytes& key);
    void Disconnect();
    void GameStop();

    /// Starts a game server and returns its port.
    std::uint16_t PrepareMatch();
    void CancelMatch();
    void EndMatch();
    /// Reserves a player object for an account, whose client takes it over when admitted.
    void AddNetPlayer(std::uint64_t account, NetPlayer* netPlayer);
    std::vector<NetPlayer*> NetPlayers() const;
    /// A new player object that outlives scenes, not yet spawned.
    static NetPlayer& CreateNetPlayer(int serverTeamIndex);

    NetEnemy& ServerSpawnEnemy(bool isBoss, int enemyId);
    /// Destroys a networked object on every peer.
    void ServerDestroy(Node& obj);

protected:
    void OnCreate() override;
    void OnServerConnect(engine::NetConnection& connection) override;
    void OnServerAddPlayer(engine::NetConnection& connection, engine::NetReader& extra) override;
    void OnServerDisconnect(engine::NetConnection& connection) override;
    void OnServerRemovePlayer(engine::NetConnection& connection) override;
    void OnClientConnect() override;
    void OnClientDisconnect() override;

private:
    void SetRole(bool client, bool server, bool multiplayer);
    void HandleDisconnect();
    void AttachReservedPlayer(engine::NetConnection& connection, NetPlayer& player);
    void _SpawnNetState();

    static inline Ref<NetPlayer> mLocalPlayer;
    static inline bool mIsAdmitted = false; ///< The server has given the current connection its player.

    int mReconnects = 0;
    int mPlayerCount = 0;
    bool mIsMultiplayer = false;
    bool mIsAI = false;
    bool mIsClient = false;
    bool mIsServer = false;
    bool mConnected = false;
    bool mExpectingDisconnect = false;
    engine::NetBytes mMatchKey;
    OrderedMap<std::uint64_t, Ref<NetPlayer>> mNetPlayers;
};
