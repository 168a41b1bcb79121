#pragma once

#include "app/Prelude.h"
#include "engine/net/Transport.h"
#include "multiplayer/ServerWebRequest.h"
#include "online/wire/ServiceClient.h"

#include <cstdint>
#include <map>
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

/// A game server's link to its match manager: it learns the match to prepare and who may join it, reports the server's
/// status, and has the match's result passed on to the web API. A player's client has none. The socket thread only
/// notes what the manager asks; FrameUpdate acts on it.
class ManagerClient : public ServiceClient, public Tracked {
public:
    static inline Ref<ManagerClient> self;

    /// The reward level that the match's owner has asked for.
    std::optional<int> mRewardPick;

    /// Creates the link, once. From then on this process is a game server.
    static void Init();
    ManagerClient();
    ~ManagerClient() override;

    void Connect();
    /// Without `deactivate` the link connects again after a while.
    void Disconnect(bool deactivate);
    void FrameUpdate();
    /// Reports the server's status and player count, once the game has loaded.
    void SendUpdate();
    static std::string ErrorString(std::uint8_t code);

    bool IsConnected() const { return Locked(mConnected); }
    bool IsMatchActive() const { return mIsMatchActive; }
    /// The unscaled time of the last prepare, or -1.
    float ListenTime() const { return mListenTime; }
    int GetLevel() const { return mLevel; }
    void NextLevel(int addLevels);
    /// -1 leaves the choice to the level.
    int BossId() const { return mBossId; }
    int TotalHeroLevels() const { return mTotalHeroLevels; }
    std::string MatchID() const { return Locked(mMatchID); }

    /// The expected player whose key made the hash, or null. An accepted seed is used up.
    std::shared_ptr<PlayerData> VerifyClient(const engine::NetBytes& hash, const engine::NetBytes& seed);
    static bool CompareKeys(const engine::NetBytes& key, const engine::NetBytes& hash, const engine::NetBytes& seed);
    static bool CheckSeed(const PlayerData& data, const engine::NetBytes& seed);

    /// Reports the match. A progression level below 0 says that no boss was beaten in time. When this returns false
    /// the callback never runs.
    bool ProxyMultiplayerComplete(int bossId, bool victory, int progressionLevel, int rewardLevel,
                                  WebRequestCallback callback);

protected:
    using Players = std::vector<std::shared_ptr<PlayerData>>;

    /// The announced players, then the computer's.
    Players mPlayers;
    int mBossId = -1;

private:
    struct PrepareRequest {
        int level = 0;
        int bossId = 0;
        int totalHeroLevels = 0;
        Players players;
    };

    void OnConnect() override;
    void OnDisconnect() override;
    void OnReceive(Message& message) override;
    void OnError() override;
    void OnHelloReply(std::uint8_t code, Message& reply);
    void OnPrepare(Message& message);
    void OnProxyReply(std::uint8_t code, Message& reply);
    void OnProxyAnswer(Message& message);
    /// Completes the oldest request that waits for its key.
    void FailProxyRequest(std::string error);

    void CancelMatch();
    void PrepareMatch(PrepareRequest request);
    void SpawnPlayers();
    void SendMatch(std::uint16_t port);
    /// Sends a request whose reply carries nothing, or an error to log.
    void Report(const Message& request, const std::string& name);
    void CountFrame();
    std::string Statistics() const;

    bool mConnected = false;
    bool mShutdown = false;
    bool mCancel = false;
    std::optional<PrepareRequest> mPrepare;
    std::string mMatchID;
    float mNextUpdate = 0;

    std::deque<WebRequestCallback> mProxyCallbacks;
    std::map<std::uint32_t, ServerWebRequest> mRequests;
    std::vector<ServerWebRequest> mCompletedRequests;

    // The main thread's own.
    bool mIsMatchActive = false;
    int mLevel = -1;
    int mTotalHeroLevels = 0;
    float mListenTime = -1;
    int mFrameCount = 0;
    float mTotalDeltas = 0;
    float mLastFrameTime = 0;
    float mHighestFrameTime = 0;
    float mNextStats = 0;
};
