/*
 * Declares the calls that pass between one participant's client and the server, and the state kept
 * for that participant. Other classes use the public CallCmd, CallRpc and CallTarget wrappers;
 * each hands its private handler to Call, and the handler does the work on the receiving side. The
 * server sets the team index before the object starts, because OnStart uses it to bind the object
 * to a Player. The ping members together measure the round trip to the client.
 */
#pragma once

#include "app/Prelude.h"
#include "battle/units/UnitStates.h"
#include "engine/net/NetObject.h"
#include "multiplayer/NetHeroMsg.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Player;
class UIPopup;
struct PlayerData;

/// The networked side of one participant: turns its actions into commands, and is the address of the server's calls
/// about its heroes. A computer player's has no client and acts on its `Player` directly.
class NetPlayer : public engine::NetObject {
public:
    enum class kMultiplayerRewardStatus { None, Victory, Defeat };

    /// The text is the match id.
    static inline Event<NetPlayer*, kMultiplayerRewardStatus, const std::string&> sOnMultiplayerRewards;

    /// Raised with the hero's slot before a human's ability command is sent.
    Event<int> PlayerUsedAbility;

    /// Null until the object's first frame.
    Player* GetPlayer() const;
    int ServerTeamIndex() const { return mServerTeamIndex; }
    // Has to be set before the object starts: OnStart reads the index once to choose the team
    // slot, and a later change does not move the Player.
    void SetServerTeamIndex(int index) { SetSynced(mServerTeamIndex, index, "NetPlayer::SetServerTeamIndex"); }
    bool IsMatchOwner() const { return mIsMatchOwner; }
    std::uint32_t UserId() const { return mUserId; }
    // NetMan sets 0 for a player that has no account data.
    void SetUserId(std::uint32_t id) { SetSynced(mUserId, id, "NetPlayer::SetUserId"); }
    /// The game server's record of this participant; null in local play.
    const std::shared_ptr<PlayerData>& Data() const { return mData; }
    // On the server this also derives the synced owner flag from the data.
    void SetData(std::shared_ptr<PlayerData> data);
    bool IsAI() const { return mIsAI; }
    // NetMan switches this on when the client of a reserved player is lost and off when it comes
    // back.
    void SetIsAI(bool isAI);
    bool InitialSync() const { return mInitialSync; }
    void SetInitialSync(bool done) { mInitialSync = done; }
    bool EverConnected() const { return mEverConnected; }
    // Once set, a lost connection hands the player to the computer, and the next join is treated
    // as a reconnection.
    void SetEverConnected(bool connected) { mEverConnected = connected; }
    /// The last round trip, in seconds.
    float Latency() const { return mLatency; }
    /// The longest of the last 15 round trips.
    float HighestLatency() const;

    void Tap(bool isCrit);
    void UseActiveAbility(int heroIndex);
    /// Replaces the participant's selected team and loads it.
    void ForceHeroes(const std::vector<int>& heroes);
    // Starts one measurement. The result shows in Latency only after the client's pong has come
    // back.
    void Ping();
    void RewardsFailed();

    // Commands, from this participant's client to the server. On a host they run at once.

    void CallCmdInitialSync() { Call<&NetPlayer::CmdInitialSync>(); }
    void CallCmdUseActiveAbility(int heroIndex) { Call<&NetPlayer::CmdUseActiveAbility>(heroIndex); }
    void CallCmdTap(bool isCrit) { Call<&NetPlayer::CmdTap>(isCrit); }
    // The count has to be the one received with the ping, or the server ignores the answer as a
    // late one.
    void CallCmdPong(std::uint32_t count) { Call<&NetPlayer::CmdPong>(count); }
    void CallCmdShotInteracted(std::uint32_t id, float interactLength)
    {
        Call<&NetPlayer::CmdShotInteracted>(id, interactLength);
    }
    void CallCmdShotHitClient(std::uint32_t id, bool shotHit) { Call<&NetPlayer::CmdShotHitClient>(id, shotHit); }
    void CallCmdSendMPRewardSelection(int difficulty) { Call<&NetPlayer::CmdSendMPRewardSelection>(difficulty); }
    void CallCmdRequestHeroStats() { Call<&NetPlayer::CmdRequestHeroStats>(); }

    // Calls from the server to every client.

    void CallRpcUpdateHero(int heroIndex, kNetHeroMsg message) { Call<&NetPlayer::RpcUpdateHero>(heroIndex, message); }
    // Sends a share of health to every client; the exact numbers go to the participant's own
    // client with CallTargetHeroHealthSync.
    void CallRpcUpdateHeroHealth(int heroIndex, float healthPercent)
    {
        Call<&NetPlayer::RpcUpdateHeroHealth>(heroIndex, healthPercent);
    }
    void CallRpcUpdateHeroAnim(int index, HeroAnimState state) { Call<&NetPlayer::RpcUpdateHeroAnim>(index, state); }
    void CallRpcUpdateHeroLevel(int index, int level) { Call<&NetPlayer::RpcUpdateHeroLevel>(index, level); }
    // NetMan also uses this after a reconnection, once for each participant with data, so clients
    // that never left can receive a list they already have.
    void CallRpcSetHeroes(const std::vector<int>& heroes) { Call<&NetPlayer::RpcSetHeroes>(heroes); }
    void CallRpcSendHeroStats(const std::string& data) { Call<&NetPlayer::RpcSendHeroStats>(data); }

    // Calls from the server to this participant's client.

    void CallTargetHeroLevelUp(int heroId, int count, double goldCost)
    {
        Call<&NetPlayer::TargetHeroLevelUp>(heroId, count, goldCost);
    }
    void CallTargetUpdateHeroState(int index, HeroState state)
    {
        Call<&NetPlayer::TargetUpdateHeroState>(index, state);
    }
    void CallTargetHeroDamage(int index, double damage) { Call<&NetPlayer::TargetHeroDamage>(index, damage); }
    // Carries all three values together, so the client does not have to combine a new health with
    // an old maximum.
    void CallTargetHeroHealthSync(int index, double health, double healthMax, double healthTemp)
    {
        Call<&NetPlayer::TargetHeroHealthSync>(index, health, healthMax, healthTemp);
    }
    void CallTargetHeroAbilitySync(int index, bool isReady, float cooldown)
    {
        Call<&NetPlayer::TargetHeroAbilitySync>(index, isReady, cooldown);
    }
    void CallTargetHeroAbilityNameSync(int index, const std::string& name)
    {
        Call<&NetPlayer::TargetHeroAbilityNameSync>(index, name);
    }
    void CallTargetHeroDodge(int index) { Call<&NetPlayer::TargetHeroDodge>(index); }
    void CallTargetEnemyFire(int teamIndex, int heroIndex, const std::string& shotName, std::uint32_t clientId,
                             Vec3 pos, bool useSpawnT)
    {
        Call<&NetPlayer::TargetEnemyFire>(teamIndex, heroIndex, shotName, clientId, pos, useSpawnT);
    }
    // Names the caster and the target by client unit ids, and gives the shot an id of its own by
    // which later calls can refer to it.
    void CallTargetHeroFire(std::uint32_t casterClientID, std::uint32_t targetClientID, int targetTeam,
                            const std::string& shotName, std::uint32_t shotClientId, Vec3 pos, bool useSpawnT)
    {
        Call<&NetPlayer::TargetHeroFire>(casterClientID, targetClientID, targetTeam, shotName, shotClientId, pos,
                                         useSpawnT);
    }
    void CallTargetDestroyClientUnit(std::uint32_t id) { Call<&NetPlayer::TargetDestroyClientUnit>(id); }
    void CallTargetUpdateShotInteract(std::uint32_t id, float interactLength)
    {
        Call<&NetPlayer::TargetUpdateShotInteract>(id, interactLength);
    }
    // The shot is named by its id alone, so the receiving client has to know it already.
    void CallTargetUpdateShotState(std::uint32_t id, ShotState state)
    {
        Call<&NetPlayer::TargetUpdateShotState>(id, state);
    }
    void CallTargetShotInteractDie(std::uint32_t id) { Call<&NetPlayer::TargetShotInteractDie>(id); }
    void CallTargetSpawnAbilityEffect(int effectId, std::uint32_t casterId, std::uint32_t targetId, int targetTeam,
                                      bool targetSpawnT)
    {
        Call<&NetPlayer::TargetSpawnAbilityEffect>(effectId, casterId, targetId, targetTeam, targetSpawnT);
    }
    void CallTargetMultiplayerRewards(const std::string& json, bool isVictory, int guildPoints)
    {
        Call<&NetPlayer::TargetMultiplayerRewards>(json, isVictory, guildPoints);
    }
    // Sent after the hero lists when a client takes its player over again, with the round the
    // battle has reached.
    void CallTargetReconnected(int round) { Call<&NetPlayer::TargetReconnected>(round); }
    // Meant to be called through Ping, which also notes the start time; a bare call would have its
    // pong measured from an older ping or dropped.
    void CallTargetPing(std::uint32_t count) { Call<&NetPlayer::TargetPing>(count); }
    void CallTargetPickMPReward() { Call<&NetPlayer::TargetPickMPReward>(); }
    void CallTargetPickingMPReward() { Call<&NetPlayer::TargetPickingMPReward>(); }

protected:
    // Describes the remote calls. A new one needs its handler, an entry in this table and a public
    // wrapper.
    const engine::NetClass& Class() const override;
    // Lists the fields that the server's changes carry to the clients.
    std::vector<engine::SyncedValue> SyncedValues() override;
    // Runs for the client's own object only, and records it as the local player, which also marks
    // the connection as admitted.
    void OnStartLocalPlayer() override;
    // Binds the object to a Player, so GetPlayer is null before this has run.
    void OnStart() override;
    // Removes the bound Player along with the object, if there is one.
    void OnDestroy() override;

private:
    // Uses the Player that the client already has, and tells the server that it is ready to be
    // synced.
    Player& BindLocalPlayer();
    // Makes a new Player for a participant that is not this client's own.
    Player& BindOtherPlayer();
    void AnnounceResult(kMultiplayerRewardStatus status);

    // Handlers of commands: they run on the server with arguments that the client chose.
    void CmdInitialSync();
    void CmdUseActiveAbility(int heroIndex);
    void CmdTap(bool isCrit);
    void CmdPong(std::uint32_t count);
    void CmdShotInteracted(std::uint32_t id, float interactLength);
    void CmdShotHitClient(std::uint32_t id, bool shotHit);
    void CmdSendMPRewardSelection(int difficulty);
    void CmdRequestHeroStats();

    // Handlers that run on every client, on its own copy of this participant's object.
    void RpcUpdateHero(int heroIndex, kNetHeroMsg message);
    void RpcUpdateHeroHealth(int heroIndex, float healthPercent);
    void RpcUpdateHeroAnim(int index, HeroAnimState state);
    void RpcUpdateHeroLevel(int index, int level);
    void RpcSetHeroes(const std::vector<int>& heroes);
    void RpcSendHeroStats(const std::string& data);

    // Handlers that run only on the client that this object belongs to.
    void TargetHeroLevelUp(int heroId, int count, double goldCost);
    void TargetUpdateHeroState(int index, HeroState state);
    void TargetHeroDamage(int index, double damage);
    void TargetHeroHealthSync(int index, double health, double healthMax, double healthTemp);
    void TargetHeroAbilitySync(int index, bool isReady, float cooldown);
    void TargetHeroAbilityNameSync(int index, const std::string& name);
    void TargetHeroDodge(int index);
    void TargetEnemyFire(int teamIndex, int heroIndex, const std::string& shotName, std::uint32_t clientId, Vec3 pos,
                         bool useSpawnT);
    void TargetHeroFire(std::uint32_t casterClientID, std::uint32_t targetClientID, int targetTeam,
                        const std::string& shotName, std::uint32_t shotClientId, Vec3 pos, bool useSpawnT);
    void TargetDestroyClientUnit(std::uint32_t id);
    void TargetUpdateShotInteract(std::uint32_t id, float interactLength);
    void TargetUpdateShotState(std::uint32_t id, ShotState state);
    void TargetShotInteractDie(std::uint32_t id);
    void TargetSpawnAbilityEffect(int effectId, std::uint32_t casterId, std::uint32_t targetId, int targetTeam,
                                  bool targetSpawnT);
    void TargetMultiplayerRewards(const std::string& json, bool isVictory, int guildPoints);
    void TargetReconnected(int round);
    // Answers at once with a pong and changes no state on the client.
    void TargetPing(std::uint32_t count);
    void TargetPickMPReward();
    void TargetPickingMPReward();

    // Stays null when the team index is out of range, so it has to be checked even after the
    // start.
    Ref<Player> mPlayer;
    int mServerTeamIndex = 0;
    // Derived from the data in SetData and synced, since clients do not get the data itself.
    bool mIsMatchOwner = false;
    float mGold = 0; ///< Unused, but part of the state that peers exchange.
    std::uint32_t mUserId = 0;
    // Shared ownership keeps the record alive for as long as this object refers to it.
    std::shared_ptr<PlayerData> mData;
    bool mInitialSync = false;
    // Not synced. BindOtherPlayer reads it at the start to decide whether to initialise the Player
    // itself.
    bool mIsAI = false;
    // Tells a first join from a return; NetMan sets it when a client takes over a reserved player.
    bool mEverConnected = false;
    Ref<UIPopup> mWaitingPop;

    // Counts every ping in full; the mask is applied when the number is sent and compared.
    std::uint32_t mPingCount = 0;
    // Counts every pong that arrives, also those too late to be measured.
    std::uint32_t mPongCount = 0;
    // Unscaled time at which the newest ping left, so a change of game speed does not distort the
    // latency.
    float mPingTime = 0;
    // Keeps its old value when a pong is lost or late, and goes to 0 when the computer takes over.
    float mLatency = 0;
    // The slot that the next sample goes into, from 0 to 14.
    std::size_t mLatencyIndex = 0;
    // A ring of samples that starts as zeros, so it can be searched for its maximum before it is
    // full.
    std::array<float, 15> mLatencies{};
};
