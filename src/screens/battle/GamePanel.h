/*
 * Declares the single panel of the battle, which holds handles to the parts of its template and
 * the state that must last between frames. Its methods are spread over several source files, named
 * above each private group, and all of them share the elements that Init binds. Other code reaches
 * the panel through the static self or its events. Most of the state is plain data for the panel's
 * own update, and only the requests from other threads pass through a lock.
 */
#pragma once

#include "app/Prelude.h"
#include "battle/units/InputData.h"
#include "screens/UIElement.h"
#include "screens/battle/TimeTexts.h"
#include "ui/Panel.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animator;
}
namespace SQL {
struct Bosses;
}

class Hero;
class NetEnemy;
class Powerup;
class RosterHero;
class UIPopup;
enum class kNetHeroMsg;

/// The battle screen: takes the player's taps, shows the fight, and opens every other screen over itself.
class GamePanel : public Panel {
public:
    using InputData = ::InputData;
    using InputPhase = ::InputPhase;

    // The values that ButtonClicked reports to its listeners.
    enum class Buttons { kMenu, kClub, kQuests, kHeroes, kAdventure, kProfile, kAchievements, kStore, kSettings };

    // Also the size of mAllySlotNetIds, so changing it changes the number of seats for allies.
    static constexpr int kPartySlots = 3;
    static constexpr float kTapCooldown = 0.05f;

    // Set by Init and cleared by Destroy, so it is null whenever no battle screen exists.
    static inline Ref<GamePanel> self;
    // Static, unlike the two events below: listeners subscribe without a panel and stay subscribed
    // after one is destroyed, so they must remove themselves.
    static inline Event<int> RoundChangeEvent;
    Event<> MultiplayerVictory;
    Event<Buttons> ButtonClicked;

    /// The gold earned while away has been presented, so other rewards may follow.
    bool mHasShownPassive = false;
    bool mHasShownPrestigeNotif = false;
    /// The team fell to a boss; the next attempt offers powerups first.
    bool mHasFailedBoss = false;

    using Panel::Destroy;
    using Panel::Init;
    // The using declarations above keep the base's other overloads visible, which these overrides
    // would otherwise hide.
    void Init(Ref<Node> obj) override;
    // Does nothing, as the panel is complete after Init.
    void Open(const std::string& args) override;
    // Runs the steps in a fixed order: finished downloads and requests first, then the notices,
    // rewards, input and idle sound.
    void Update() override;
    void Destroy() override;

    // Touches on the field.
    void _UpdateInput();
    void CameraShake(float shake);
    int TapCount() const { return mTapCount; }

    // The top of the screen.
    void RefreshGold();
    void RefreshGems();
    void RefreshChests();
    void UpdateRound();
    /// Shows the full top bar, or the compact one that stays visible above an overlay.
    void SetTopUIActive(bool active);
    void SetEnemyHealthBarName(const std::string& name);
    void SetEnemyHealthBar(double health, double maxHealth);
    void SetEnemyTimerBar(float percent, bool active);
    void RefreshFightBossBut();
    Ref<Animator> XPAnim() const;
    Ref<Animator> GemAnim() const;

    // Hero slots.
    void SetHeroUI(Hero* hero, int index);
    void RemoveHeroUI(int index);
    void RefreshHeroUI(int heroId);
    void _TeamUpdateHero(RosterHero* hero, int index);
    void TeamUpdateCostButs();
    void SetAbilityButtonReady(int index, bool isReady);
    void SetAbilityCooldown(bool isDead, int index, float cooldownPercent, float cooldown);
    void EnableAbilityButton(int index);
    void DisableAbilityButton(int index);
    void ClearAbilityButton(int index);
    // Gives a reference to the panel's own list, in slot order. It is valid only while the panel
    // lives.
    const std::vector<Ref<Node>>& HeroLvlsT() const { return mHeroLvlTs; }

    // The menu and its dots.
    void CloseSlideoutMenu();
    void _OnSocialBut();
    void AlphaButsForMP(bool isMultiplayer);
    void ResetStoreButs();
    void ShowMenuNotifRed();
    void HideMenuNotifRed();
    void ShowMenuNotifGreen();
    void ShowMenuStar(bool isShowing);
    void ShouldShowClubDot(bool shouldShow);

    // Requests that any thread may make; the next update applies them.
    void ShowClubDot();
    void RemoveClubDot();
    void LobbyUpdated(int count);
    void NewLobbyDetected(std::uint64_t id);

    // Team battles.
    /// Covers the screen with a status line; an empty text uncovers it.
    void ShowConnecting(const std::string& connectText);
    /// Shows the four seats and the countdown to the match.
    void ShowConnecting(int count);
    void RemovePlayer(int netId);
    void UpdateHero(int netId, int heroIndex, kNetHeroMsg message);
    void _DisplayLobbyToast(std::uint64_t lobbyId, const std::string& strMessage = {});
    void CreateRewardPopup();
    Ref<UIPopup> CreateWaitingPopup();

    // Rewards and fanfares.
    void ShowPassiveProgression(double gold);
    void PresentHero(int heroID, bool onlyFirstName);
    void StarUp(int heroID);
    Ref<UIPopup> CreateBossProgressionPopup(int progress);
    static void _FTBPPopup(const std::string& name);
    // Forwards to the shared short format, so times on this panel read like those in the event
    // popup.
    static std::string _TimeSpanToString(TimeSpan span) { return ShortTimeText(span); }

    // Occasions.
    /// Makes a button open the two-currency popup of an occasion that has trunks.
    void _SetupEventButton(const UIElement& button, int occasionId);
    bool EventRunning() const { return mIsEventRunning; }
    int EventID() const { return mEventID; }

private:
    // Passed to _OnStoreBut to choose the tab the store opens on; the menu's store item uses this
    // one.
    static constexpr int kChestsTab = 1;
    static constexpr int kGemsTab = 2;

    /// A counter with an icon that can show for a while and fade.
    struct CoinUI {
        UIElement mImage;
        UIElement mText;
        // Starts just above zero, because Update hands a counter to _FadeCoinUI only while its
        // time is positive. With 0 here the counter would not be faded until something showed it.
        float mTime = 0.0001f;
    };

    /// What other threads have asked for since the last update.
    struct Requests {
        bool mShouldShowClubDot = false;
        // Kept apart from the show flag so that three cases can be told apart: show, remove, and
        // nothing asked. When both are set, showing wins.
        bool mShouldRemoveClubDot = false;
        // Optional, so that a count of 0 is still a request and differs from no request at all.
        std::optional<int> mLobbyMemberCount;
        // Room for one id only, so an update can announce at most one new lobby.
        std::optional<std::uint64_t> mNewLobbyId;
    };

    // GamePanel.cpp
    void _BindMenu();
    void _BindCurrencies();
    void _BindEnemyUI();
    void _BindHeroSlots();
    // Called by Init only when the rewards lesson can run, and also what subscribes the panel to
    // the end of boss battles.
    void _LockStore();
    // Keeps the pack number for Update, which asks for the one after it.
    void Self_BundlePackDownloadComplete(int pack);
    // The only step of Update that takes mRequestLock.
    void _ApplyRequests();
    // Runs only once mHasShownPassive is set, and holds the login reward back further while a
    // tutorial or lesson is on screen.
    void _UpdatePendingRewards();
    void _UpdateIdleAudio();

    // GamePanelInput.cpp
    void _ProcessInput(const InputData& data);
    void _TouchEnemy(Vec3 inputPos);
    void _TapEnemy(bool isCrit, Vec3 inputPos);

    // GamePanelDisplays.cpp
    static void _ShowCoinUI(CoinUI& ui, const std::string& text);
    static void _FadeCoinUI(CoinUI& ui);
    void _OnFightBossBut();
    void _StartBoss();
    void OnPowerupButton(const std::string& name);
    void OnEnemyLoaded(NetEnemy* sender);
    // Subscribed only while the store is locked for the lesson, not in every battle.
    void OnBossBattleComplete(const std::vector<RosterHero*>& heroes, const SQL::Bosses& boss, int round, bool victory,
                              bool multiplayer, const std::string& matchID);

    // GamePanelHeroes.cpp
    void _UpdateHeroButs(RosterHero* hero, int index);
    void _OnAbilityBut(int index);
    UIElement FindAbilityButton(int index) const;
    void OnPowerupStateChange(Powerup* pup, bool nowActive);
    void _RefreshPowerups();
    void _RefreshPowerup(const Powerup& pup, const UIElement& icon) const;

    // GamePanelMenu.cpp
    void _OnMenuBut();
    void _MenuUpdate();
    void _OnBarracksBut();
    void _OnMapBut();
    void _OnStoreBut(int tab);
    void _OnProfileBut();
    void _OnAchievementsBut();
    void _OnInventoryBut();
    void _OnSettingsBut();
    void _OnQuestsBut();
    void _QuestsUpdate();
    void _SetQuestTime(bool show);
    static bool _CanPrestige();
    void _UpdatePrestigeNotif();
    void _UpdateClubBadges();

    // GamePanelMatch.cpp
    void InitAllySlots();
    int GetAllyIndex(int netId) const;
    int _SeatAlly(int netId);
    UIElement FindAllyT(int teamIndex) const;
    void _LobbyCountDisplay(int count);
    void _OpenConnecting(const std::string& status);
    void _UpdateDisconnectBut();
    // The callback has the signature of the two _Destructed handlers below, so either can be
    // passed to say what happens when the popup goes away.
    Ref<UIPopup> _CreateVictoryPopup(const std::string& name, void (GamePanel::*onDestructed)(UIPopup&));
    void CreateRewardPopup_Destructed(UIPopup& uiPopup);
    void WaitingPopup_Destructed(UIPopup& uiPopup);
    void _PopulateBossRewards(UIPopup& popup) const;
    void _OnBossRewardsButtons(const std::string& name, UIPopup& popup);

    // GamePanelRewards.cpp
    void _PassivePopButs(const std::string& name);
    void OnInstantGoldBut();
    static void _DailyRewardPopup();
    static void _SubscriptionRewardsPopup();

    // GamePanelOffers.cpp
    void _UpdateSales();
    void _OfferSalesPopup();
    void _UpdateEventButton();
    void _EventPopup();

    // The start of every lookup in the _Bind methods. An element that has not been bound is empty
    // and ignores what is done to it.
    UIElement mRoot;
    UIElement mLeftHud;
    UIElement mSlideMenuRT;
    Ref<Animator> mMenuAnim;
    UIElement mQuestsRT;
    UIElement mMenuButT;
    UIElement mClubButT;
    UIElement mMsgsNotif;
    UIElement mLobbyNotif;
    UIElement mGeneralNotif;
    UIElement mSaleNotif;
    UIElement mEventBut;

    UIElement mCurrencyT;
    UIElement mCurrencySmallT;
    UIElement mCoinAreaT;
    CoinUI mChestUI;

    UIElement mEnemyUiT;
    UIElement mSmallHealthBar;
    UIElement mEnemyHealthBarMasked;
    // Lies inside the small health bar, and the small round text lies inside this image in turn.
    UIElement mSmallHealthBarImage;
    UIElement mEnemyTimerImage;
    UIElement mBigRoundText;
    UIElement mSmallHealthBarRoundText;
    UIElement mRoundText;
    // Shares one click handler with the leave button.
    UIElement mFightBossBut;
    UIElement mLeaveBossBut;

    UIElement mHeroHealthT;
    // This list and the three after it run in parallel: entry i of each belongs to the same hero
    // slot, so an entry must be added to or removed from all of them together.
    std::vector<UIElement> mHeroAbilityTs;
    std::vector<UIElement> mHeroButTs;
    // Holds plain node references, unlike its neighbours, because HeroLvlsT hands this very list
    // out by reference.
    std::vector<Ref<Node>> mHeroLvlTs;
    std::vector<UIElement> mHeroStars;
    unsigned mAbilityButsReady = 0;
    std::vector<Ref<Powerup>> mActivePowerups;

    std::map<int, InputData> mInputs;
    // Starts at one full cooldown.
    float mNextTap = kTapCooldown;
    int mTapCount = 0;
    // On the clock of Time::Real; the idle sound is measured from here.
    double mLastTap = 0;
    // Set once the idle sound has begun. While it stays set, the idle check returns at once.
    bool mIdleAudio = false;

    // Guards mRequests and nothing else. Every access to the requests must hold it, and only for
    // as long as the read or write takes.
    std::mutex mRequestLock;
    Requests mRequests;
    // Not covered by the lock. It holds one pack number at most, which is enough because the next
    // pack is requested only after Update has taken this one.
    std::optional<int> mCompletedPack;
    std::optional<double> mDisconnectButTime;
    std::array<int, kPartySlots> mAllySlotNetIds{};
    // The count last applied from a request, kept so that it is still known once the request is
    // gone.
    int mLobbyMemberCount = 0;
    int mRewardsIndex = 1;
    double mPendingPassiveGold = 0;
    int mEventID = 0;
    /// The occasion whose popup the event button opens.
    int mEventButtonOccasion = 0;

    // Set by Init and consumed by the next Update, so the green dot is switched on a single time
    // for it.
    bool mShouldShowGreenNotif = false;
    bool mHasShownSalePopup = false;
    // While set, the sales notice stays hidden and no sales are updated.
    bool mFightingBoss = false;
    // Sales are updated only while this is set, no boss is being fought and the reward queue is
    // empty.
    bool mShowSales = false;
    bool mShowEvents = false;
    bool mIsEventRunning = false;
};
