#pragma once

#include "app/Prelude.h"
#include "battle/units/UnitStates.h"
#include "engine/net/NetObject.h"

#include <string>

/// Carries the battle as a whole from the server to every client: rounds, the countdown, the boss timer, the end.
class NetState : public engine::NetObject {
public:
    static inline Ref<NetState> self;

    void Init();

    /// From 1 down to 0; below 0 while no boss timer runs.
    float BossTimerBar() const { return mBossTimerBar; }
    void SetBossTimerBar(float fraction) { SetSynced(mBossTimerBar, fraction, "NetState::SetBossTimerBar"); }
    bool MatchStarted() const { return mMatchStarted; }
    /// Empty outside a game server's match.
    const std::string& MatchID() const { return mMatchID; }

    void PrepareForLocalAIMatch() { mMatchStarted = false; }
    void Reconnected(int round);
    /// Hands each participant its share of the backend's answer to the match report.
    void SendMultiplayerRewards(const std::string& json, bool victory);

    void CallRpcSetEnemyState(EnemyState state) { Call<&NetState::RpcSetEnemyState>(state); }
    void CallRpcGotoRound(int round, bool disableReady, bool isChestReward)
    {
        Call<&NetState::RpcGotoRound>(round, disableReady, isChestReward);
    }
    void CallRpcAllPlayersReady(const std::string& matchID) { Call<&NetState::RpcAllPlayersReady>(matchID); }
    void CallRpcSpawnTeam() { Call<&NetState::RpcSpawnTeam>(); }
    void CallRpcCountdown(int count) { Call<&NetState::RpcCountdown>(count); }
    void CallRpcMultiplayerRewardsFailed() { Call<&NetState::RpcMultiplayerRewardsFailed>(); }
    void CallRpcEndBattle(int round, bool victory) { Call<&NetState::RpcEndBattle>(round, victory); }

protected:
    const engine::NetClass& Class() const override;
    std::vector<engine::SyncedValue> SyncedValues() override;
    void OnStartClient() override { Init(); }

private:
    void RpcSetEnemyState(EnemyState state);
    void RpcGotoRound(int round, bool disableReady, bool isChestReward);
    void RpcAllPlayersReady(const std::string& matchID);
    void RpcSpawnTeam();
    void RpcCountdown(int count);
    void RpcMultiplayerRewardsFailed();
    void RpcEndBattle(int round, bool victory);

    float mBossTimerBar = -1;
    bool mMatchStarted = false;
    std::string mMatchID;
};
