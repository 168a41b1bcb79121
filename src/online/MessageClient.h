#pragma once

#include "app/Prelude.h"
#include "online/EventMessage.h"
#include "online/GuildMessage.h"
#include "online/RemoteLog.h"
#include "online/wire/ServiceClient.h"

#include <map>
#include <optional>
#include <random>

class SocialPanel;
class WebRequest;
struct LoginResponse;

/// A lobby of the player's club. Its owner's account id is also its key.
struct BasicLobby {
    std::string mName;
    std::vector<std::uint32_t> mPlayers;
    std::uint32_t mOwner = 0;
};

/// The player's lasting session with the message server. The login goes through its hello; afterwards the server
/// pushes club, auction, lobby and account news, which is decoded on the socket thread and applied in FrameUpdate.
/// Every callback and event of this class runs on the main thread.
class MessageClient final : public ServiceClient, public Tracked {
public:
    using OnAuthenticate = std::function<void(const LoginResponse&)>;
    /// Takes the server's error ids; none when the ad was verified.
    using AdVerifyDelegate = std::function<void(const std::vector<std::uint32_t>& errors)>;

    static constexpr float kKeepaliveInterval = 60.0f;

    static inline Ref<MessageClient> self;

    /// Creates the client, once.
    static void Init();
    MessageClient();
    ~MessageClient() override;

    /// Opens a session and logs in with DeviceID. The callback is called exactly once.
    void Connect(OnAuthenticate callback);
    /// Without `deactivate`, a connection that was up is made again after the back-off.
    void Disconnect(bool deactivate);
    void FrameUpdate();

    /// The server has accepted the login.
    bool Connected() const { return Locked(mConnected); }
    /// A login has been started, and the server has not answered it yet.
    bool AwaitsLogin() const { return Locked(mAuthCallback) != nullptr; }
    /// The login's account data has been applied, or refused. The news that came behind it waited for this, since
    /// applied first they would be overwritten by the older state in that data.
    void LoginDataApplied();
    void SetDeviceID(std::string id);
    void SetFirebaseToken(std::string token);

    /// The next step of the back-off, or the delay that is already pending.
    float GetReconnectDelay();
    void OnReconnect(const LoginResponse& response);

    bool RemoteLogging() const { return mRemoteLog.IsCollecting(); }
    void SetRemoteLogging(bool enabled) { mRemoteLog.SetCollecting(enabled); }
    /// Sends the collected log entries, unless a batch still awaits its reply.
    void FlushLogs();

    /// Returns the token under which the server will report on the ad that is about to be shown.
    std::string RegisterAdVerifyCallback(AdVerifyDelegate callback);
    /// Raised with the token and the error ids of every ad verification.
    Event<const std::string&, const std::vector<std::uint32_t>&> VerifyAd;

    // The club chat.
    bool CanSend() const;
    /// Throws ClientException unless CanSend holds and the text is not empty.
    void SendGuildMsg(const std::string& text);
    /// The chat, oldest first.
    std::vector<GuildMessage> PublishedMsgs();
    void SortPubMsgs();
    std::optional<GuildMessage> LastMsg() const;
    void ClearGuildMessages();
    /// The club screen must redraw its chat and its boss header.
    bool HasNewMessages() const { return Locked(mHasNewMsg); }
    void SetHasNewMessages(bool hasNew);
    /// The unread messages.
    std::uint8_t NewMessages() const { return Locked(mNewMsgs); }
    void SetNewMessages(std::uint8_t count);

    std::map<std::uint64_t, BasicLobby> Lobbies() const { return Locked(mLobbies); }
    /// The lobbies that still have room.
    int LobbyCount() const;
    /// The club screen registers itself while it is open.
    void SetSocialPanel(SocialPanel* panel);

    /// The multiplayer boss of the day, and its level counted from 1.
    std::uint32_t MpBossID() const { return Locked(mMpBossId); }
    std::uint32_t MpBossLvl() const { return Locked(mMpBossLvl); }

    static void _GoToQuests(const std::string& buttonName);
    static void _GoToAchievements(const std::string& buttonName);

private:
    /// What a received message leaves for the main thread; empty when it has no effect.
    using Action = std::function<void()>;

    /// A grant from the server's side that waits for its toast. A removal has a negative amount.
    struct AdminAdjustment {
        std::string mResource;
        double mAmount = 0;
    };

    // The connection.
    void OnConnect() override;
    void OnDisconnect() override;
    void OnError() override;
    Message MakeHello() const;
    void Handle_Hello(std::uint8_t code, Message& message);
    void Handle_Log(std::uint8_t code, Message& message);
    void FinishLogin(LoginResponse response);
    void CountDownToReconnect();
    void _Log(std::string_view text) const;

    // Messages about the account. Each Read takes a payload and returns its effect.
    void OnReceive(Message& message) override;
    Action ReadPush(std::uint8_t code, Message& message);
    void OnAuth(Message& message);
    Action ReadBanned(Message& message);
    Action ReadTickets(Message& message);
    Action ReadAdjustResource(Message& message);
    Action ReadVerifyAd(Message& message);
    Action ReadDowntime(Message& message);
    Action ReadCheckBundles();
    Action ReadMultiplayerBoss(Message& message);
    float NextRandom();

    // Messages about the club.
    Action ReadClubPush(std::uint8_t code, Message& message);
    Action ReadGuildJoined(Message& message);
    Action ReadGuildLeft(Message& message);
    Action ReadGuildRank(Message& message);
    Action ReadGuildMsg(Message& message);
    Action ReadGuildMsgStatus(Message& message);
    Action ReadAuctionEvent(std::uint8_t code, Message& message);
    Action ReadLobbyCreated(Message& message);
    Action ReadLobbyUpdated(Message& message);
    Action ReadLobbyDestroyed(Message& message);
    Action ReadLobbyInitial(Message& message);
    void NotifyLobbiesChanged() const;

    // The chat and the queues that FrameUpdate drains.
    void Handle_GuildMsg(std::uint8_t code, Message& message);
    void UpdateClub();
    void _OnGuildMessagesWeb(const WebRequest& request);
    void _ProcessPendingGuildEventMessage();
    void _ProcessPendingAuctionEventMessage();
    void DrainQueues();
    static void _CreateAdjustmentToast(const std::string& resource, double amount);
    static void _CreateTicketsPopup(int amount);

    OnAuthenticate mAuthCallback;
    /// The news received since an accepted login whose data has not been applied yet, oldest first.
    std::optional<std::vector<Action>> mNewsAfterLogin;
    std::string mDeviceID;
    std::string mFirebaseToken;
    bool mConnected = false;
    /// When the recent reconnect delays were computed, oldest first.
    std::deque<float> mReconnections;
    std::mt19937 mRandom;

    RemoteLog mRemoteLog;

    std::uint32_t mNextAdID = 0;
    std::map<std::string, AdVerifyDelegate> mAdVerifyDict;

    /// Texts sent and not yet answered, and texts accepted and not yet delivered.
    std::deque<std::string> mPendingGuildMsgs;
    std::map<std::uint64_t, std::string> mGuildMsgDict;
    std::vector<GuildMessage> mPublishedMsgs;
    std::uint8_t mNewMsgs = 0;
    bool mHasNewMsg = false;
    bool mHasHistory = false;
    float mNextGuildMsgPull = 0;

    std::deque<GuildEventMessage> mPendingGuildEventMsgs;
    std::deque<AuctionEventMessage> mPendingAuctionEventMsgs;
    std::deque<AdminAdjustment> mAdjustmentQueue;
    std::deque<int> mTicketsQueue;
    /// A new end of the club season, in Unix seconds, that the profile has yet to hear of.
    std::optional<std::int64_t> mSeasonExpiry;

    std::uint32_t mMpBossId = 0;
    std::uint32_t mMpBossLvl = 0;
    std::map<std::uint64_t, BasicLobby> mLobbies;
    Ref<SocialPanel> mUI;
};
