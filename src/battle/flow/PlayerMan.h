#pragma once

#include "app/Prelude.h"
#include "battle/units/AbilityTypes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AbilityUnit;
class NetPlayer;
class Player;
struct AbilityRow;

namespace engine {
class NetConnection;
}

/// The registry of the battle's participants, and the chooser of every ability's targets among them.
class PlayerMan : public Tracked {
public:
    static constexpr int kTeamMax = 4;

    static inline Ref<PlayerMan> self;

    /// Set while a battle scene loads; queued teams wait for its end.
    bool mLoadingScene = false;

    PlayerMan();
    void Destruct();

    /// A negative index makes the local player, which has no team slot yet.
    Player* AddPlayer(int teamIndex);
    void SetTeamIndex(Player* player, int teamIndex);
    /// The local player is never removed.
    void RemovePlayer(Player* player);
    int FindUnusedTeamIndex() const;

    Player* LocalPlayer() const { return mPlayers.empty() ? nullptr : mPlayers.front().get(); }
    /// A negative id finds the local player.
    Player* FindPlayer(int netId) const;
    /// The index wraps around the four slots.
    Player* GetPlayerWithTeamIndex(int teamIndex) const;
    Player* GetPlayerWithServerTeamIndex(int serverTeamIndex) const;
    Player* GetPlayerByConnection(const engine::NetConnection& connection) const;
    NetPlayer* GetNetPlayerByUserId(std::uint64_t id) const;
    Player* GetLobbyOwner() const;

    void FrameUpdate();
    void WorldLoaded();
    void CallPlayers(const std::function<void(Player&)>& call) const;
    void RefreshDatabase();

    bool IsAnyPlayerLoaded() const;
    bool AreAllPlayersLoaded() const;
    bool IsReadyForBoss() const;
    void ClearIsReadyForBoss();

    double GetPlayersHealth() const;
    double GetAvePlayerTapDamage() const;
    double GetAvePlayerPassiveDamage() const;
    double GetAvePlayerDPS() const;
    int CountPlayerEffects(const std::string& effectName) const;
    /// Removes up to `maxRemoves` effects from each hero.
    void RemovePlayerEffects(const std::string& effectName, int maxRemoves);

    // Matches.

    void AddAIPlayers();
    void DeleteAIPlayers();
    bool IsAIAdded() const { return mIsAIAdded; }
    void SetIsAIAdded(bool added) { mIsAIAdded = added; }
    void ConvertUnconnectedPlayersToAI();
    void GetPlayerStats(int& humans, int& bots) const;
    float AverageLatency() const;
    float HighestLatency() const { return mHighestLatency; }
    void SetHighestLatency(float seconds) { mHighestLatency = seconds; }
    std::string GetPlayersStatLog() const;
    /// Brings every team to the strength of the match owner's, once. False while that cannot be done yet.
    bool ScaleRosters();
    void StoreNetHeroes(NetPlayer* netPlayer, std::vector<int> heroes);
    void SpawnNextTeam();
    void SpawnRemainingTeams();

    // Targets. A facing is the team index that the caster looks at.

    /// A selection that finds nobody adds a null entry, and a unit may be listed more than once.
    std::vector<AbilityUnit*> GetTargets(const AbilityRow& ability, AbilityTargets targetFlags, AbilityUnit* selfUnit,
                                         int facingFront) const;
    std::vector<Player*> GetTargetPlayersForEnemy(AbilityTargets targetFlags, int facing) const;
    std::vector<NetPlayer*> GetTargetNetPlayersForEnemy(AbilityTargets targetFlags, int facing) const;
    /// Selects nobody.
    std::vector<NetPlayer*> GetTargetNetPlayersForPlayer() const { return {}; }
    /// 0 when every team is dead.
    int FindRandomLivingTeamIndex() const;
    /// -1 when every team is dead.
    int FindLivingTeamIndex(int startTeamIndex) const;
    Player* FindPlayerWithMostHealth() const;

private:
    /// A team that waits for the battle scene.
    struct PendingHeroes {
        Ref<NetPlayer> mNetPlayer;
        std::vector<int> mHeroes;
    };

    Player* FindPlayerIf(const std::function<bool(const Player&)>& matches) const;
    double Sum(double (Player::*figure)() const) const;
    double Average(double (Player::*figure)() const) const;
    void ClearTeamSlot(const Player* player);

    std::vector<std::shared_ptr<Player>> mPlayers;
    std::array<Player*, kTeamMax> mTeamIndexToPlayer{};
    std::deque<PendingHeroes> mPendingNetHeroes;
    bool mIsAIAdded = false;
    bool mRosterScaled = false;
    float mHighestLatency = 0;
};
