#pragma once

#include "app/Prelude.h"
#include "engine/net/Transport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// What a game server knows of one player that it expects in its match.
struct PlayerData {
    std::uint32_t mId = 0; ///< The account; 0 for a computer player.
    engine::NetBytes mKey; ///< Empty for a computer player.
    std::string mUserData;
    std::vector<int> mHeroes;
    bool mIsOwner = false;
    std::vector<engine::NetBytes> mUsedSeeds;
};

/// A game server's link to its match manager, as the battle sees it: the prepared match and who may join it.
/// A player's client has none.
class ManagerClient : public Tracked {
public:
    static inline Ref<ManagerClient> self;

    virtual ~ManagerClient() = default;

    /// Reports the server's status and player count to the manager.
    virtual void SendUpdate() = 0;

    int GetLevel() const { return mLevel; }
    void NextLevel(int addLevels);
    /// -1 leaves the choice to the level.
    int BossId() const { return mBossId; }
    int TotalHeroLevels() const { return mTotalHeroLevels; }
    const std::string& MatchID() const { return mMatchID; }

    /// The expected player whose key made the hash, or null. An accepted seed is used up.
    std::shared_ptr<PlayerData> VerifyClient(const engine::NetBytes& hash, const engine::NetBytes& seed);
    static bool CompareKeys(const engine::NetBytes& key, const engine::NetBytes& hash, const engine::NetBytes& seed);
    static bool CheckSeed(const PlayerData& data, const engine::NetBytes& seed);

protected:
    std::vector<std::shared_ptr<PlayerData>> mPlayers;
    int mLevel = -1;
    int mBossId = -1;
    int mTotalHeroLevels = 0;
    std::string mMatchID;
};
