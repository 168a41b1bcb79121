#pragma once

#include "app/Prelude.h"

#include "content/design/BossTiers.h"
#include "ui/Panel.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

/// The club screen, as the rest of the game sees it: its shared tables, the lobby record and its inbox for news.
class SocialPanel : public Panel {
public:
    /// The player's place in a boss lobby, shared between the network clients and the screen.
    class LobbyData {
    public:
        static constexpr int kSeats = 4;

        bool IsInLobby() const;
        void SetIsInLobby(bool inLobby);
        bool IsLobbyOwner() const;
        void SetIsLobbyOwner(bool owner);
        int LobbyMemberCount() const;
        void MemberNumberChange(int delta);
        std::array<std::string, kSeats> PlayerNames() const;
        /// Takes the first free seat, if there is one.
        void AddPlayerName(const std::string& name);
        void RemovePlayerName(int slot);

    private:
        mutable std::mutex mLock;
        bool mIsInLobby = false;
        bool mIsLobbyOwner = false;
        int mLobbyMemberCount = 0;
        std::array<std::string, kSeats> mPlayerNames;
    };

    /// The kinds of news that `MatchMakerChanged` takes.
    enum News {
        kMatchMakerLobby,
        kMatchMakerLobbyLeft,
        kMatchMakerLobbyUpdate,
        kMatchMakerLobbyGone,
        kMatchMakerLobbyKicked,
        kMatchMakerJoinedGuild,
        kMatchMakerUpdateGuild,
        kMatchMakerLobbyListChanged,
        kMatchMakerOnlineChanged,
        kAuctionUpdate,
        kMatchMakerJoinedLobby,
    };

    /// The boss level at which each reward tier begins.
    static constexpr auto& mBossTierLvls = kBossTierLevels;

    /// Creates the lobby record, once.
    static void InitData();
    static LobbyData& Data();
    /// Passes news on to the club screen when it is the open overlay.
    static void NotifyOverlay(int kind);

    /// Notes news from the network clients or the club state, for the screen's next update.
    void MatchMakerChanged(int kind);
    void LobbyAddPlayerName(const std::string& name);
    void LobbyMemberCount(int delta);

protected:
    bool mIsMatchMakerChanged = false;
    bool mIsForceIntoPlay = false;
    bool mIsUpdatingPlay = false;
    bool mIsUpdatingGuild = false;
    bool mIsUpdatingAuctions = false;
    bool mShouldClearChat = false;

private:
    static inline std::unique_ptr<LobbyData> mLobbyData;
};
