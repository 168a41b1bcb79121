#pragma once

#include "app/Prelude.h"
#include "content/LocaleIds.h"
#include "online/wire/Protocols.h"
#include "online/wire/ServiceClient.h"

#include <array>
#include <map>
#include <optional>

class SocialPanel;

/// A lobby that the matchmaker has published.
struct Lobby {
    std::string mName;
    std::uint8_t mPlayers = 0;
    /// Application time at which the lobby was first heard of.
    float mPubTime = 0;
    std::uint32_t mDifficulty = 0;
    std::uint32_t mBossLevel = 0;
    std::uint32_t mBossId = 0;
};

/// One member of the player's lobby.
struct LobbySlot {
    using Heroes = std::array<int, Protocols::Common::HERO_MAX>;

    std::uint64_t mId = 0;
    std::uint64_t mIconId = 0;
    std::string mName;
    Heroes mHeroes{};

    bool Empty() const { return mId == Protocols::Common::INVALID_ACCOUNT; }
    bool IsLocalPlayers() const;
};

/// How far the player has come against one multiplayer boss.
struct BossProgression {
    int mNextLevel = 0;
    /// Unix seconds.
    std::int64_t mCooldown = 0;
};

/// The client of the matchmaker. It creates, joins, leaves and starts lobbies, and when one starts it moves the battle
/// from the player's own host to the game server. Its own state changes on the socket thread; the screens and the
/// account hear of it in FrameUpdate.
class MatchmakerClient final : public ServiceClient, public Tracked {
public:
    enum class kLobbyState { Idle, Joining, Creating, Active };

    using SlotNames = std::array<std::optional<std::string>, Protocols::Common::LOBBY_MAX>;

    /// Minutes after a match's start in which a failed connect to its server is tried again.
    static constexpr float kMatchTimeout = 0.25f;
    static constexpr std::uint8_t kOpenLobby = 0;
    static constexpr std::uint8_t kClosedLobby = 15;
    static constexpr float kIdleTimeout = 90.0f;
    static constexpr float kKeepaliveInterval = 60.0f;

    static inline Ref<MatchmakerClient> self;

    /// Creates the client, once.
    static void Init();
    ~MatchmakerClient() override;

    void FrameUpdate();

    /// With id 0 the client connects and joins nothing.
    void ConnectAndJoin(std::uint64_t lobbyId);
    void ConnectAndCreateLobby();
    void Disconnect(bool deactivate);

    void JoinLobby(std::uint64_t lobbyId);
    void CreateLobby(std::uint8_t flags);
    /// Throws ClientException unless this client owns the lobby.
    void SetLobbySlotFlags(int flags);
    void LeaveLobby();
    void StartLobbyMatch();
    /// Sends the selected team, if it is complete.
    void SendHeroes();

    void ClearLobbies();
    /// The matchmaker publishes lobbies unasked, so there is nothing to subscribe to.
    void LobbyList(bool /*subscribe*/) {}
    void Unsubscribe();
    /// The club screen registers itself while it is open.
    void SetSocialPanel(SocialPanel* panel);

    bool Connected() const { return Locked(mConnected); }
    bool Connecting() const { return Locked(mConnecting); }
    bool IsReady() const { return Locked(mReady); }
    bool IsLobbyOwner() const { return Locked(mLobbyOwner); }
    bool IsInLobby() const { return GetLobbyState() == kLobbyState::Active; }
    bool IsInQueue() const { return Locked(mIsInQueue); }
    kLobbyState GetLobbyState() const { return Locked(mLobbyState); }
    /// 0 outside a lobby.
    std::uint64_t LobbyId() const;
    /// -1 outside a lobby.
    int LobbyDifficulty() const { return Locked(mLobbyDifficulty); }
    /// None outside a lobby.
    std::optional<SlotNames> GetLobbySlotsNames() const;
    std::optional<LobbySlot::Heroes> GetLobbySlotHeroes(int slot) const;

    std::map<std::uint64_t, Lobby> Lobbies() const { return Locked(mLobbies); }
    /// The published lobbies that still have room.
    int LobbyCount() const;

    int CurrentBossId() const { return Locked(mSelectedBossId); }
    /// The next level of the lobby's boss, or -1.
    int CurrentBossLevel() const;
    std::vector<int> BossIDs() const;
    std::map<int, BossProgression> Bosses() const { return Locked(mBosses); }
    std::optional<BossProgression> BossLvl(int bossId) const;

    /// Resumes the match of the status save, if it is recent.
    void TriggerSavedMatch();
    /// Also clears match data that is too old.
    static bool CheckForSavedMatch();
    void ConnectedToGameServer();

private:
    using LobbySlots = std::array<std::optional<LobbySlot>, Protocols::Common::LOBBY_MAX>;
    using Handler = std::function<void(std::optional<std::uint8_t> error, Message& reply)>;

    void ConnectFor(kLobbyState state, std::uint64_t lobbyId);
    void Request(Message request, Handler handler);
    void SetLobbyState(kLobbyState state, std::uint64_t lobbyId = 0);
    void SetupLobbyState();
    void ClearLobbyState();
    void ExitLobby();

    // News for the main thread.
    void NotifyClub(int kind);
    void NotifyMemberCount(int members);
    void AnnounceLobby(std::uint64_t id, const std::string& name);
    void ShowError(LocaleIds::kStrings text);

    void OnConnect() override;
    void OnDisconnect() override;
    void OnReceive(Message& message) override;
    void OnError() override;
    void OnLobbyCreated(const LobbySlot& localPlayer);
    void OnLobbyUpdate(Message& message);
    void OnLobbyStart(Message& message);
    void OnLobbyKicked(Message& message);
    void OnLobbyPublish(Message& message);
    void OnAuthResult(Message& message);
    void OnHeroResult(Message& message);
    void OnProgression(Message& message);

    // The switch to the game server.
    void UpdateSwitch();
    void LeaveLocalBattle();
    void _StartConnect();
    void OnConnectTimeout();

    bool mConnected = false;
    bool mConnecting = false;
    /// The account's token, copied on the main thread for the hello.
    std::string mAPIToken;

    kLobbyState mLobbyState = kLobbyState::Idle;
    std::uint64_t mLobbyId = 0;
    std::uint8_t mLobbyFlags = 0;
    bool mLobbyOwner = false;
    int mLobbyDifficulty = -1;
    /// Exists only in a lobby.
    std::optional<LobbySlots> mLobbySlots;
    bool mStartPending = false;
    bool mSubscribed = false;
    bool mIsInQueue = false;
    /// Application time of the last authentication or exit from a lobby.
    float mLastInLobby = 0;

    int mSelectedBossId = 0;
    std::map<int, BossProgression> mBosses;
    std::map<std::uint64_t, Lobby> mLobbies;
    Ref<SocialPanel> mSocialPanel;

    bool mTriggerConnect = false;
    /// The switch waits for the local session to stop.
    bool mWaitMP = false;
    /// Application time at which the connect to the game server counts as failed; 0 while none is under way.
    float mConnectTimeout = 0;
};
