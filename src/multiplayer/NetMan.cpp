/*
 * Starts, stops and switches the network session that a battle runs in, and admits players to it.
 * HostSinglePlayerGame, Connect and PrepareMatch set the role flags for a local host, a match
 * client and a game server. A joining client sends a hello from OnClientConnect; OnServerAddPlayer
 * answers it with a reserved or a new player object, or closes the connection. When that object
 * starts on the client, SetLocalPlayer records the admission, which HandleDisconnect later uses to
 * choose between reconnecting and giving up.
 */
#include "multiplayer/NetMan.h"

#include "app/Application.h"
#include "app/Game.h"
#include "app/GameVersion.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/units/UnitMan.h"
#include "content/Locale.h"
#include "engine/net/EnetTransport.h"
#include "multiplayer/HelloMsg.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "profile/UserData.h"
#include "screens/battle/GamePanel.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"

REGISTER_COMPONENT(NetMan);

namespace {

/// Networked objects outlive the battle's scenes.
Ref<Node> Instantiate(const std::string& className)
{
    const Ref<Node> node = Gfx::Load("Net/" + className);
    node->MakePersistent();
    return node;
}

void ShowConnecting(LocaleIds::kStrings text)
{
    if (GamePanel::self)
        GamePanel::self->ShowConnecting(Locale::self->GetString(text));
}

// The manager is optional, and without one there is nobody to tell.
void ReportToManager()
{
    if (ManagerClient::self)
        ManagerClient::self->SendUpdate();
}

} // namespace

// The factory is called anew for each match client and each attempt to open a match server, so
// replacing it affects the next start and not a running session.
NetMan::NetMan() : MakeMatchTransport([] { return std::make_unique<EnetTransport>(); }) {}

void NetMan::Init()
{
    // Later calls keep the first session object.
    if (!self)
        self = Gfx::Load("Net/NetMan", &Game::self->GetNode())->Get<NetMan>();
}

void NetMan::OnCreate()
{
    // The name is captured by value because the registered function is called after the loop
    // variable is gone.
    for (const std::string name : {"NetState", "NetEnemy", "NetPlayer"})
        RegisterSpawnable(name, [name] { return Instantiate(name); });
    // Peers may send it, but it carries nothing of use.
    RegisterHandler(NetworkMsgType::Build, [](NetReader&) {});
}

NetPlayer* NetMan::LocalPlayer()
{
    return mLocalPlayer.Get();
}

// Getting a player object is what counts as admission. A connection lost before this point is
// treated as a refusal.
void NetMan::SetLocalPlayer(NetPlayer* player)
{
    mLocalPlayer = player;
    mIsAdmitted = true;
}

// The buttons are refreshed on every call, but the team's upgrade costs only when the mode really
// changes.
void NetMan::SetIsMultiplayer(bool multiplayer)
{
    const bool hasChanged = std::exchange(mIsMultiplayer, multiplayer) != multiplayer;
    if (GamePanel::self) {
        GamePanel::self->RefreshFightBossBut();
        GamePanel::self->AlphaButsForMP(multiplayer);
        if (hasChanged)
            GamePanel::self->TeamUpdateCostButs();
    }
}

void NetMan::SetRole(bool client, bool server, bool multiplayer)
{
    mIsClient = client;
    mIsServer = server;
    SetIsMultiplayer(multiplayer);
}

// A pure client and a local host both have mIsClient set, so this can be true only without a
// client role.
bool NetMan::IsWaitingForPlayers() const
{
    return !mIsClient && NumPlayers() < PlayerMan::kTeamMax;
}

void NetMan::HostSinglePlayerGame()
{
    mPlayerCount = 0;
    // OnClientConnect reads mIsMultiplayer, so the role has to be in place before the host starts.
    SetRole(true, true, false);
    // Each failed start asks for a port again; the loop ends only when the host is up.
    while (!StartHost(GameVersion::SelectGameServerPort(false))) {
    }
    _SpawnNetState();
}

// The running local host is kept and only the mode changes. mIsAI lets EndMatch go back to single
// play without stopping a server or quitting.
void NetMan::HostAIGame()
{
    mIsAI = true;
    SetIsMultiplayer(true);
}

// The key is stored before the client starts, because OnClientConnect builds its hello from it.
// The IPv6 address is preferred; an empty one or the unspecified address "::" falls back to IPv4.
void NetMan::Connect(const std::string& host4, const std::string& host6, std::uint16_t port, const NetBytes& key)
{
    StopHost();
    SetRole(true, false, true);
    mMatchKey = key;
    StartClient(MakeMatchTransport(), host6.empty() || host6 == "::" ? host4 : host6, port);
}

// An empty key makes the next hello a plain one, as a local host needs it.
void NetMan::Disconnect()
{
    SetRole(false, false, false);
    mMatchKey.clear();
    mConnected = false;
    StopHost();
}

// Unlike Disconnect, this leaves the multiplayer mode and the match key as they are.
void NetMan::GameStop()
{
    mIsClient = false;
    mIsServer = false;
    mConnected = false;
    StopHost();
}

std::uint16_t NetMan::PrepareMatch()
{
    std::uint16_t port = 0;
    // Every try makes a fresh transport and selects a port again, so the port returned is the one
    // that really opened.
    do {
        port = GameVersion::SelectGameServerPort(true);
    } while (!StartServer(MakeMatchTransport(), port));
    Log::Info(Format("Game server is listening on UDP port {0}", port));

    SetRole(false, true, true);
    _SpawnNetState();
    ReportToManager();
    return port;
}

// Dropping the reservations keeps accounts of the cancelled match from being matched to its player
// objects later.
void NetMan::CancelMatch()
{
    StopServer();
    mNetPlayers.clear();
    SetIsMultiplayer(false);
}

void NetMan::EndMatch()
{
    // The flag is cleared as it is read, so a game against the computer returns here with its host
    // still running. A real match goes on to end the process.
    if (std::exchange(mIsAI, false))
        return SetIsMultiplayer(false);
    StopServer();
    SetRole(false, false, false);
    ReportToManager();
    Application::Quit();
}

// A second reservation for the same account replaces the first.
void NetMan::AddNetPlayer(std::uint64_t account, NetPlayer* netPlayer)
{
    mNetPlayers[account] = netPlayer;
}

std::vector<NetPlayer*> NetMan::NetPlayers() const
{
    std::vector<NetPlayer*> players;
    for (const auto& entry : mNetPlayers) {
        // An entry can outlive its player object; such entries are skipped here but stay in the
        // map.
        if (entry.second)
            players.push_back(entry.second.Get());
    }
    return players;
}

NetPlayer& NetMan::CreateNetPlayer(int serverTeamIndex)
{
    NetPlayer& player = *Instantiate("NetPlayer")->Get<NetPlayer>();
    player.SetServerTeamIndex(serverTeamIndex);
    return player;
}

void NetMan::_SpawnNetState()
{
    NetState& state = *Instantiate("NetState")->Get<NetState>();
    // The state is initialised before Spawn makes it known to the peers.
    state.Init();
    Spawn(state);
}

NetEnemy& NetMan::ServerSpawnEnemy(bool isBoss, int enemyId)
{
    NetEnemy& enemy = *Instantiate("NetEnemy")->Get<NetEnemy>();
    // The identity is set before Spawn, so that the enemy is already identified when it appears on
    // the peers.
    enemy.SetSpawnInfo(UnitMan::self->AllocUnitId(), isBoss, enemyId);
    Spawn(enemy);
    return enemy;
}

void NetMan::ServerDestroy(Node& obj)
{
    Despawn(*obj.Get<NetObject>());
}

// Without a manager there is no way to tell who a stranger is.
void NetMan::OnServerConnect(NetConnection& connection)
{
    if (!ManagerClient::self && !connection.IsLocal())
        CloseConnection(connection);
}

// With a manager the hello must lead to a known account. An account with a reservation takes over
// that player object, and any other gets a new one. Without a manager, as on a local host, the
// player has id 0 and no data.
void NetMan::OnServerAddPlayer(NetConnection& connection, NetReader& extra)
{
    // Read before the count is raised: with a count of 0 the new player gets index 0, and the
    // count then becomes 1.
    const int teamIndex = mPlayerCount;
    HelloMsg hello;
    hello.Deserialize(extra); // Throws for a request without one, which closes the connection.

    std::shared_ptr<PlayerData> data;
    if (ManagerClient::self) {
        data = ManagerClient::self->VerifyClient(hello.mHash, hello.mSeed);
        if (!data || data->mId == 0)
            return CloseConnection(connection);
        if (const Ref<NetPlayer>* reserved = FindValue(mNetPlayers, data->mId)) {
            // The reservation can be there while its object is gone. The client is then turned
            // away instead of getting a second object.
            if (*reserved)
                return AttachReservedPlayer(connection, **reserved);
            Log::Error(
                Format("Player {0} attempted to connect but has no NetPlayer component on their cached game object!",
                       data->mId));
            return CloseConnection(connection);
        }
        ++mPlayerCount;
        ReportToManager();
    }

    NetPlayer& player = CreateNetPlayer(teamIndex);
    player.SetUserId(data ? data->mId : 0);
    player.SetData(data);
    AddPlayerForConnection(connection, player);
}

void NetMan::AttachReservedPlayer(NetConnection& connection, NetPlayer& player)
{
    // Must be read before the flag is set below, or every first join would look like a
    // reconnection.
    const bool isReconnection = player.EverConnected();
    player.SetIsAI(false);
    player.SetEverConnected(true);
    AddPlayerForConnection(connection, player);
    if (!isReconnection)
        return;

    // A returning client missed what was sent while it was away, so the hero lists of all
    // participants that have data go out again, followed by the current round.
    PlayerMan::self->CallPlayers([](Player& participant) {
        if (NetPlayer* netPlayer = participant.GetNetPlayer(); netPlayer && netPlayer->Data())
            netPlayer->CallRpcSetHeroes(netPlayer->Data()->mHeroes);
    });
    player.CallTargetReconnected(Level::self->Round());
}

void NetMan::OnServerDisconnect(NetConnection& connection)
{
    // In a match the computer plays on with the team, until its client comes back.
    const auto player = connection.PlayerObject().As<NetPlayer>();
    // AttachReservedPlayer sets EverConnected, so only a player from a reservation is handed to
    // the computer. The base handler is then skipped, and the client finds the same object through
    // mNetPlayers when it returns.
    if (player && player->EverConnected())
        player->SetIsAI(true);
    if (!player || !player->IsAI())
        NetSession::OnServerDisconnect(connection);
}

void NetMan::OnServerRemovePlayer(NetConnection& connection)
{
    NetSession::OnServerRemovePlayer(connection);
    --mPlayerCount;
    ReportToManager();
}

void NetMan::OnClientConnect()
{
    NetWriter request;
    (mMatchKey.empty() ? HelloMsg() : HelloMsg(mMatchKey)).Serialize(request);
    // The hello travels inside the request for a player, so the server can judge the client before
    // it makes or hands over an object.
    RequestAddPlayer(request);
    if (mIsMultiplayer)
        ShowConnecting(LocaleIds::kStrings::Multiplayer_Waiting);
    mConnected = true;
    // Until SetLocalPlayer runs for this connection, losing it counts as a refusal.
    mIsAdmitted = false;
    mExpectingDisconnect = false;
    // A successful connect restores the full number of attempts, so the limit applies to failures
    // in a row.
    mReconnects = 0;
}

void NetMan::OnClientDisconnect()
{
    HandleDisconnect();
}

void NetMan::HandleDisconnect()
{
    // Asking again would succeed in connecting, and so go round for ever.
    const bool wasRefused = std::exchange(mConnected, false) && !mIsAdmitted;
    // Comes before the check for an expected disconnect, since the client's units must be reset in
    // both cases.
    if (UnitMan::self)
        UnitMan::self->ResetClientUnits();
    if (mExpectingDisconnect)
        return;
    // The popup that waits for the host's pick has no button, and the player object that would close it is gone.
    UIMan::self->ClearMenuPopups();
    // With kMaxReconnects at 3, losses at counts 0, 1 and 2 each start another attempt; at 3 the
    // player is told of the disconnection.
    if (wasRefused || mReconnects >= kMaxReconnects)
        return ShowConnecting(LocaleIds::kStrings::Multiplayer_Disconnected);

    ++mReconnects;
    ShowConnecting(LocaleIds::kStrings::Multiplayer_Reconnecting);
    const UserData& account = *Game::self->GetUserData();
    // The address and key come from the account's match data, not from the previous Connect, and
    // Connect stores the key again for the next hello.
    Connect(account.mHost4, account.mHost6, account.mPort, account.mKey);
}
