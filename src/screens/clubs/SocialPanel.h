#pragma once

#include "app/Prelude.h"

#include "content/design/BossTiers.h"
#include "online/GuildMessage.h"
#include "screens/UIElement.h"
#include "ui/Panel.h"
#include "ui/buttons/UITimedBut.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct Auction;
class RosterHero;
class UIPopup;
class WebRequest;
namespace SQL {
struct CrateRewards;
struct Tiers;
} // namespace SQL
namespace Quorvane::Text {
class BadWordFilter;
class FontFilter;
} // namespace Quorvane::Text

/// The club screen: finding, founding and running a club, its chat, lobbies, auctions and ladder.
///
/// The frame (tabs, views, slide, news) is `SocialPanelFrame.cpp` and `SocialPanelTabs.cpp`; each view has a file of
/// its own, named after it. A view is drawn anew whenever it is chosen or news arrive for it; the hidden ones are built
/// while the screen slides in, and the member rows of the Info view wait for it to be shown.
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

    /// One club of a search answer.
    struct Guild {
        Guild(std::string id, std::string name, int members, int rank, int tier, int joinMode, int langId,
              int playtimeIndex);

        std::string mId;
        std::string mName;
        int mMembers = 0;
        int mMaxMembers = 0;
        int mRank = 0; ///< The club VIP level.
        int mTier = 0;
        int mJoinMode = 1;
        int mLangID = 1;
        int mPlaytimeIndex = 0; ///< A UTC hour.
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

    enum class kState { Closed, Full };

    /// The views that `_SetTabView` shows.
    enum View {
        kViewPlay = 0, ///< The Play view with a club, the search without.
        kViewInfo = 1,
        kViewResults = 2,
        kViewManage = 3,
        kViewIgnored = 4,
        kViewAuctions = 5,
        kViewCreate = 6,
        kViewInvites = 7,
        kViewLadder = 8,
    };

    static constexpr float kMoveSpeed = 5680.0f;
    static constexpr float kHiddenY = -1136.0f;
    /// The club VIP level from which the Auctions tab opens.
    static constexpr int kAuctionVIP = 5;
    static constexpr int kBossTimerUtcHours = 10;
    static constexpr int kVIPLvls = 21;
    static constexpr int kCreatePrice = 50;

    /// The boss level at which each reward tier begins.
    static constexpr auto& mBossTierLvls = kBossTierLevels;

    /// The club screen last set up; guided lessons reach it through this.
    static inline Ref<SocialPanel> self;
    /// Raised when a club screen has been set up.
    static inline Event<> Opened;

    /// Creates the lobby record, once.
    static void InitData();
    static LobbyData& Data();
    /// Passes news on to the club screen when it is the open overlay.
    static void NotifyOverlay(int kind);

    /// Members a club of this club VIP level has room for.
    static int MemberCapacity(int clubVipLevel);
    /// The club VIP level that these points reach.
    static int ClubVipLevel(std::int64_t vipPoints);
    /// The local hour of a club's UTC play hour, and back, by the device's whole hours of offset.
    static int LocalHour(int utcHour);
    static int UtcHour(int localHour);
    /// The club language of the device's language.
    static int DeviceLanguageId();
    static DateTime _UnixTimeStampToDateTime(std::int64_t seconds);
    /// The time left until a moment in Unix seconds, by its largest units, or `Auction_Expired` once it has passed.
    static std::string _TimeString(std::int64_t end);
    /// "3h 5m" and the like: how long ago a chat message was written.
    static std::string ChatAgeText(TimeSpan age);
    /// The age of a member's last check-in, by its largest unit.
    static std::string _TimeSpanToString(TimeSpan span, bool largestUnit);
    /// "{0}/{1}" of the boss timer: the time to the next daily boss change.
    static std::string BossTimerText(DateTime utcNow);

    using Panel::Init;
    void Init(Ref<Node> obj) override;
    void Open(const std::string& args) override;
    void Update() override;
    void Close() override;

    /// Notes news from the network clients or the club state, for the screen's next update.
    void MatchMakerChanged(int kind);
    void LobbyAddPlayerName(const std::string& name);
    void LobbyMemberCount(int delta);

    // Hooks of the guided lessons.
    void ActivateTicketButton();
    void DeactivateTicketButton();
    void ActivateInfoButton();
    void DeactivateInfoButton();
    void ActivateLadderButton();
    void DeactivateLadderButton();
    void ActivateCloseButton();
    void DeactivateCloseButton();
    /// The ladder lesson shows the list to a player whose club is not ranked.
    void ActivateFacadeLadder();
    void DeactivateFacadeLadder();

    Event<> PurchasedFacadeTicket;
    Event<> StartFacadeMatch;
    Event<> InfoButton_Clicked;
    Event<> TournamentButton_Clicked;
    Event<> CloseButton_Clicked;

    // The Play view, whose rebuild draws the chat and then the lobbies.
    void ChatUpdate();
    void ClearChat();
    void JoinFacadeClub();

protected:
    // The frame.
    bool IsInClubForFrame() const;
    /// The views that are hidden when the screen opens. Each is built in one of the frames in which the screen slides
    /// in, or at once when something needs it before that.
    const UIElement& CreateView();
    const UIElement& InvitesView();
    const UIElement& LadderView();
    const UIElement& AuctionView();
    /// A hidden view: the index that chooses it, where it is kept, and what builds it.
    struct HiddenView {
        int index;
        UIElement SocialPanel::*element;
        const UIElement& (SocialPanel::*build)();
    };
    /// The largest first.
    static const std::array<HiddenView, 4>& _HiddenViews();
    /// Builds the next of the hidden views that is not built yet, if there is one.
    void _BuildAHiddenView();
    /// The view, which is built from its template under the root if it is not yet.
    const UIElement& _Built(UIElement& view, std::string_view name, int index, bool replace = true);
    /// Shows the hidden view of this index, if it is one, building it if need be, and hides the others.
    void _ShowHiddenViews(int index);
    void _SetupTabs();
    void _SetTabView(int index);
    void _HighlightTab(int index);
    void _SocialPanelUpdate();
    void _CheckForTabNotifs();
    void _SetState(kState state);
    void _MoveTo(float x, float y);
    void _OnCloseBut();
    void _UpdateHeaderCount();
    void _ApplyNews();
    void _UpdateChatScroll();
    void _UpdateHoldRepeat();
    void _Highlight(const UIElement& target, const UIElement& pointer, bool on);

    // Search, application and creation.
    void _NoGuildUpdate();
    void _NoGuildInit();
    void _InitGuildCreateTab();
    void _WideGuildSearch(int page);
    void _GuildSearch(int page);
    void _NoGuildPage(bool isForward);
    void _OnGuildSearchWeb(const WebRequest& request);
    void _NoGuildClearResults();
    void _NoGuildInitResults();
    void _FillResultRow(const UIElement& row, const Guild& guild);
    void _FillFakeClubRow(const UIElement& row);
    void _OnApplyBut(const std::string& guildId);
    static void _OnGuildApplyWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _GuildCreateBut();
    static void _OnGuildCreateWeb(const WebRequest& request, const Ref<SocialPanel>& panel);

    // Members and roles.
    void _GuildUpdate();
    void _InitGuildInfo();
    void _InfoInitGuildList();
    void _FillMemberButtons(const UIElement& row, std::uint64_t id, int rank, int viewer);
    void _SetInfoTabView(int index);
    void _HighlightInfoTab(int index);
    void _OnRankChangeBut(std::uint64_t accountId, bool isPromotion);
    static void _OnGuildRankChangeWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _OnKickBut(std::uint64_t accountId);
    static void _OnGuildKickWeb(const WebRequest& request, const Ref<SocialPanel>& panel, std::int64_t lastCheckin,
                                int points);
    void _OnQuitBut();
    void _OnGuildLeaveChoiceBut(const std::string& button);
    void _SendQuit();
    static void _OnGuildLeaveWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _DrawGuildHeader();

    // Settings and the message of the day.
    void _InitClubManage();
    void _OnSettingsSaveBut();
    static void _OnSettingsSaveWeb(const WebRequest& request, const Ref<SocialPanel>& panel, int playtime, int joinMode,
                                   int languageId);
    void _DrawMessageOfTheDay();
    void _UpdateGuildMessageOfTheDay(const std::string& text);
    static void _OnGuildUpdateMotd(const WebRequest& request, const Ref<SocialPanel>& panel);

    // Applications and invitations.
    void _CheckForNewApplications();
    static void _OnGuildApplicationsWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _InfoInitApplications();
    void _OnApplicationDecisionBut(std::int64_t accountId, bool accept);
    static void _OnGuildApplicationAcceptWeb(const WebRequest& request, const Ref<SocialPanel>& panel,
                                             std::int64_t accountId);
    void _InvitesUpdate();
    void _GetGuildInvites();
    static void _OnInvitesListWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _OnInviteDecisionBut(const std::string& guildId, bool accept);
    static void _OnGuildInviteAcceptWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _OnInviteBut();
    static void _OnInviteWeb(const WebRequest& request);

    // Chat.
    /// What a chat row was last filled with: a row whose line and writer are unchanged only has its age set anew.
    struct ChatLine {
        GuildMessage message;
        std::string sender;
        std::uint64_t icon = 0;
        bool vip = false;
        bool own = false;
        bool screened = false;

        bool operator==(const ChatLine&) const = default;
    };
    ChatLine _ChatLineOf(const GuildMessage& message) const;
    void _PlayInitMessages();
    void _FillMessageRow(const UIElement& row, const GuildMessage& message);
    void _DropUnpublishedRows(const UIElement& rows, std::size_t published);
    void _ChatMessageTimeString(const UIElement& timeText, std::int64_t timestamp) const;
    void _OnChatEndEdit(const std::string& text);

    // The club VIP rewards popup.
    void _OpenVIPPopup();
    void _SetupVIPPopup(const Ref<UIPopup>& popup);
    void _UpdateRewards(const Ref<UIPopup>& popup, int increment);
    void _MakeDescText(const UIElement& content, const UIElement& oldRow, const UIElement& newRow,
                       const std::string& format, const std::array<int, kVIPLvls>& table, int clubLevel,
                       const std::string& bossName);

    // The Play view's lobbies and boss panel (SocialPanelLobbies.cpp).
    void _InitPlay();
    void _PlayInitLobbies();
    void _SetupLobbyButton(const UIElement& row, std::uint64_t lobbyId, bool inLobby,
                           const std::optional<std::string>& name);
    void _SetupLobbyPlayerImages(const UIElement& row, const std::vector<std::uint32_t>& players);
    void _JoinChatLobby(std::uint64_t lobbyId);
    void _UpdateMatchmakingButs(const UIElement& button);
    static void _CreateLobby();
    void _CreateFacadeLobby();
    void _StartFacadeLobby();
    /// The boss of the player's lobby, or else the team battle boss of the day.
    static int _ShownBossId();
    static SpritePtr _BossBanner(int bossId);
    static std::string _BossName(int bossId);

    // The boss information popup (SocialPanelBossInfo.cpp).
    void _CreateGameInfoPopup();
    void _RefreshBossInfo(const Ref<UIPopup>& popup, int bossId);
    void _PopulateBossRewards(const Ref<UIPopup>& popup, int bossId);
    void _ShowCrateReward(const UIElement& items, const SQL::CrateRewards& reward);
    void _PopulateBossSchedule(const Ref<UIPopup>& popup);
    void _OnBossRewardsButtons(const std::string& name, const Ref<UIPopup>& popup);

    // The ladder and its seasons (SocialPanelLadder.cpp).
    void LadderUpdateTime();
    void _LadderLoad();
    static void _OnGuildLadderWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _InitLadder();
    void _LadderUpdateUI();
    void _LadderRows();
    static std::optional<SQL::Tiers> _GetTier(int tierId);
    static std::string _GetTierString(int tierId);
    void _OnLadderRewardsBut();
    static void _OnLadderRewardWeb(const WebRequest& request, const Ref<SocialPanel>& panel);
    void _OnRewardsInfoBut(int tierId, int rank);
    static void _OnSeasonRewardsButtons(const std::string& button, const Ref<UIPopup>& popup);
    void _SetupDivisionRewards(const Ref<UIPopup>& popup, int tierId);

    // The auctions view (SocialPanelAuctions.cpp) and its chest (SocialPanelAuctionChest.cpp).
    enum class CardState { Winning, Outbid, Won, Lost };
    void _InitAuction();
    void _AuctionUpdate();
    void _AuctionBlur();
    void _AuctionGLGSize(const UIElement& grid, const UIElement& card);
    void _RefreshAuctions(const UIElement& grid, const UIElement& own, const UIElement& card);
    void _FillAuctionCard(const UIElement& card, const Auction& auction, const RosterHero& hero, std::string_view icon);
    void _SetCardState(const UIElement& card, CardState state);
    /// Whether the area was filled: an auction of a hero that the roster lacks is dismissed instead.
    bool _SetupPlayerAuction(const UIElement& area, const std::shared_ptr<Auction>& auction, bool isRunning);
    static std::string _OwnAuctionTimeText(std::int64_t end);
    void _ConfirmOwnAuction(const std::shared_ptr<Auction>& auction);
    void _HandleFinishedAuctions(const std::vector<std::string>& runningActive, const UIElement& card,
                                 const UIElement& grid);
    void _ClearBidAndCreate();
    void _AuctionUpdateTimes();
    void _PointsEffect();
    void _UpdateAuctionCreationLine();
    void _RefreshAuctionChest();
    void _UpdateAuctionChest();
    void _BuyAuctionChest();
    static void _BuyAuctionChestWeb(const WebRequest& request, const Ref<SocialPanel>& panel);

    // The auction creation and bid screens (SocialPanelAuctionScreens.cpp).
    void _AuctionCreationPopup();
    void _SetupAuctionCreationPopup();
    void _UpdateAuctionCreationPopup();
    void _AddCreationStone(const RosterHero& hero);
    void _RemoveCreationStone();
    void _CreateAuction();
    static void _OnCreateAuctionWeb(const WebRequest& request, int heroId, int stoneCount,
                                    const Ref<SocialPanel>& panel);
    void _AuctionBidPopup();
    void _SetupAuctionBidPopup();
    void _UpdateAuctionBidPopup();
    void _OfferOneMore(const RosterHero& hero);
    void _OfferOneFewer(int heroId);
    /// For a tap on the buyout button before the offer reaches it.
    void _SayWhyNoBuyout() const;
    void _BidOnAuction();
    static void _OnBidAuctionWeb(const WebRequest& request, const std::shared_ptr<Auction>& auction, int stones,
                                 const OrderedMap<int, int>& offer, const Ref<SocialPanel>& panel);
    void _UpdateBidScreenTimes();
    /// A long press of a plus or minus button starts its repeat, its release ends it.
    void _OnHoldDownAddBut(UITimedBut& button, UITimedBut::kState state);
    void _OnHoldDownDecreaseBut(UITimedBut& button, UITimedBut::kState state);
    void _OnHoldDownBidAddBut(UITimedBut& button, UITimedBut::kState state);
    void _OnHoldDownDecrementBut(UITimedBut& button, UITimedBut::kState state);
    void _StartHold(bool& held, bool isDown);

    kState mState = kState::Closed;
    bool mIsMoving = false;
    Vec3 mMovePos{};
    bool mIsMatchMakerChanged = false;
    /// The frame that opens the screen builds no hidden view.
    bool mHasUpdated = false;
    bool mScrollToBottom = false;
    UIElement mRoot;
    UIElement mPlayRT;
    UIElement mNoGuildRT;
    UIElement mGuildRT;
    UIElement mGuildManageRT;
    UIElement mAuctionRT;
    UIElement mInvitesRT;
    UIElement mCreateRT;
    UIElement mInfoMembers;
    UIElement mInfoRequests;
    UIElement mInfoManager;
    bool mIsCreateInit = false;
    bool mIsNoGuildInit = false;
    bool mIsAuctionInit = false;
    bool mIsPlayInit = false;
    bool mIsChatInit = false;
    bool mIsLadderInit = false;
    bool mIsGuildInfoInit = false;
    bool mIsManageInit = false;
    bool mIsInvitesInit = false;
    int mTabIndex = 0;
    int mRewardsIndex = 0;
    int mSelectedBossID = 0;
    UIElement mSocialTabBut;
    UIElement mAuctionsTabBut;
    UIElement mLadderTabBut;
    UIElement mInfoTabBut;
    UIElement mInfoMemBut;
    UIElement mInfoManBut;
    UIElement mInfoReqbut;
    bool mIsForceIntoPlay = false;
    bool mIsUpdatingPlay = false;
    bool mIsUpdatingGuild = false;
    bool mHasAuction = false;
    bool mShouldClearChat = false;
    std::array<float, 8> mLadderRankMods{1.0f, 0.8f, 0.7f, 0.6f, 0.6f, 0.5f, 0.5f, 0.5f};
    std::array<int, 2> mParallelBidCutoffs{6, 10};
    DateTime mAuctionCooldown;
    UIElement mPointsText;
    bool mIsEffectRunning = false;
    int mEffectPoints = 0;
    float mEffectTime = 0;
    float mEffectTimer = 0.1f;
    float mTextEffextDuration = 0;
    int mEffectIncrement = 1;
    UIElement mBossTimer;
    SpritePtr mAuctionBlue;
    SpritePtr mAuctionGreen;
    SpritePtr mAuctionRed;
    Color mActiveTabColor = Color::White();
    Color mNonActiveTabColor = Color::Gray();
    Color mDisabledTabColor = Color::Gray();
    Quorvane::Text::FontFilter* mFontFilter = nullptr;
    Quorvane::Text::BadWordFilter* mChatFilter = nullptr;
    UIElement mGuildMembersT;
    UIElement mChatMembersT;
    int mMessageCount = 0;
    /// By the position of each row.
    std::vector<std::optional<ChatLine>> mChatLines;
    std::map<std::uint32_t, UIElement> mLobbyTs;
    int mLobbyCount = 0;
    UIElement mLadderRT;
    UIElement mLadderRankText;
    UIElement mLadderRankImage;
    int mCurrentPage = 1;
    int mTotalPages = 0;
    int mNumResults = 0;
    std::vector<Guild> mSearchResults;
    bool mIsWideSearching = true;
    UIElement mPlaySearchBut;
    UIElement mGuildInfoTopRT;
    UIElement mGuildInfoBotRT;
    UIElement mGuildInfoMessageRT;
    UIElement mGuildRankText;
    UIElement mGuildVIPBar;
    int mPageIndex = 1;
    std::array<int, kVIPLvls> mBonusGems{2, 0, 0, 0, 3, 0, 0, 0, 0, 10, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0};
    std::array<int, kVIPLvls> mGuildSize{2, 2, 2, 2, 2, 2, 3, 5, 5};
    std::array<int, kVIPLvls> mGiftings{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    std::array<int, kVIPLvls> mOfflineBossDmg{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    /// By multiplayer boss id.
    std::map<int, std::array<int, kVIPLvls>> mBossStatBonuses;
    int mSelectedLevel = 0;
    std::vector<int> mBossIDs;
    int mBossIndex = 0;
    bool mIsDecreaseBidHeldDown = false;
    bool mIsIncreaseBidHeldDown = false;
    bool mIsIncreaseHeldDown = false;
    bool mIsDecreaseHeldDown = false;
    bool mIsHolding = false;
    float mHoldTimer = 0;
    float mWaitTime = 0;
    UIElement mCreationScreen;
    UIElement mBidScreen;
    UIElement mBidTimerText;
    const RosterHero* mAuctionHero = nullptr;
    int mAuctionStones = 0;
    int mAuctionHeroId = 0;
    int mAuctionMax = 0;
    std::shared_ptr<Auction> mBidAuction;
    OrderedMap<int, int> mBidStones;
    /// A rebuild of the auctions view is under way.
    bool mIsRebuildingAuctions = false;

private:
    static inline std::unique_ptr<LobbyData> mLobbyData;
};
