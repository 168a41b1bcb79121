/*
 * Builds the battle screen's bindings once and then drives them from a per-frame update. Init
 * looks up the template's elements, wires the buttons, subscribes to events and starts the
 * background downloads; Destroy undoes the subscriptions. Callbacks that arrive in between mostly
 * leave a flag or value behind, and Update takes each of these exactly once. Requests from other
 * threads follow the same path, with a lock around the handover.
 */
#include "screens/battle/GamePanel.h"

#include "app/LocalNotificationManager.h"
#include "app/OperationsManager.h"
#include "app/audio/AudioManager.h"
#include "battle/flow/Level.h"
#include "content/FileMan.h"
#include "engine/animation/Animator.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/TutorialManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "multiplayer/NetEnemy.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetState.h"
#include "profile/ProfileOperations.h"
#include "profile/QuestManager.h"
#include "screens/ScreenCommon.h"
#include "store/occasions/LocalCurrencyManager.h"
#include "ui/UIMan.h"

using namespace Screens;

REGISTER_PANEL(GamePanel);

namespace {

/// The first pack arrives behind the loading screen; the rest follow one by one during play.
constexpr int kFirstBackgroundPack = 2;

/// Whether the tutorial, down to its overlay's last fade, or a lesson is on screen.
bool IsGuiding()
{
    const bool overlayShown = TutorialPanel::self && !TutorialPanel::self->IsDestroyed();
    return TutorialManager::self->IsActive() || overlayShown || TeachingMomentsManager::self->IsExecuting();
}

} // namespace

void GamePanel::Init(Ref<Node> obj)
{
    // Set before anything else in Init, so code reached from here can already find the panel.
    self = this;
    Panel::Init(obj);
    LocalNotificationManager::self->ClearBadgeNumber();

    // Every element below is looked up from this root, so it must be set before the _Bind methods
    // run.
    mRoot = obj;
    mLeftHud = mRoot["LeftHUD"];
    mSaleNotif = mRoot["RightHUD/Sales"];
    mEventBut = mRoot["RightHUD/Event"];
    _BindMenu();
    _BindCurrencies();
    _BindEnemyUI();
    _BindHeroSlots();

    RefreshGold();
    RefreshGems();
    SetTopUIActive(true);
    InitAllySlots();
    RefreshFightBossBut();
    // Covers the screen until the match has begun. The match state may not exist yet, which counts
    // as not started.
    if (InMultiplayer() && !(NetState::self && NetState::self->MatchStarted()))
        ShowConnecting(Tr(Str::Login_Connecting));

    // Subscribed before the first load is requested, so that a pack that finishes at once is not
    // missed.
    FileMan::self->BundlePackDownloadComplete.Add(this, &GamePanel::Self_BundlePackDownloadComplete);
    FileMan::self->LoadBundlesFromInfo(kFirstBackgroundPack);

    // Only noted here; the first Update shows the dot.
    mShouldShowGreenNotif = LocalRoster().CanHeroesUpgrade() || _CanPrestige();
    if (Account().CanFreePull() || QuestManager::self->CurrentQuests().HasQuests() || Account().HasAchievements())
        ShowMenuNotifRed();

    Powerup::sOnPowerupStateChange.Add(this, &GamePanel::OnPowerupStateChange);
    NetEnemy::sOnEnemyLoaded.Add(this, &GamePanel::OnEnemyLoaded);
    // Must follow _BindCurrencies, which sets mCurrencyT. Before that the lookups would start from
    // an empty element and the store buttons would keep their normal action.
    if (TeachingMomentsManager::self->CanRunRewardsLesson())
        _LockStore();
    LocalCurrencyManager::self->Init();
}

void GamePanel::_BindMenu()
{
    mSlideMenuRT = mRoot["Menu"];
    mMenuAnim = mSlideMenuRT.Get<Animator>();
    mMenuButT = mRoot["MenuBut"];
    mClubButT = mRoot["ClubBut"];
    mMsgsNotif = mClubButT["Msgs"];
    mLobbyNotif = mClubButT["MP"];
    mGeneralNotif = mClubButT["Notif"];
    InitButton(mSlideMenuRT, "ExitBut", Guard(this, &GamePanel::CloseSlideoutMenu));
    InitButton(mRoot, "MenuBut", Guard(this, &GamePanel::_OnMenuBut), Str::Game_Menu, "Text");
    InitButton(mRoot, "ClubBut", Guard(this, &GamePanel::_OnSocialBut), Str::Game_Club, "Text");

    const UIElement area = mSlideMenuRT["GameMenu/MenuArea"];
    area["Text"].SetText(Tr(Str::Game_MenuTitle));
    // The action's type is left open because most items pass a member function, while the store
    // item passes a lambda that carries its tab.
    const auto bindItem = [&](const char* name, auto action, Str label) {
        InitButton(area, name, Guard(this, action), label, "Text");
    };
    bindItem("Heroes", &GamePanel::_OnBarracksBut, Str::Game_Heroes);
    bindItem("Adventure", &GamePanel::_OnMapBut, Str::Game_Adventure);
    bindItem(
        "Store", [this] { _OnStoreBut(kChestsTab); }, Str::Game_Store);
    bindItem("Profile", &GamePanel::_OnProfileBut, Str::Game_Profile);
    bindItem("Achievements", &GamePanel::_OnAchievementsBut, Str::Game_Achievements);
    bindItem("Inventory", &GamePanel::_OnInventoryBut, Str::Game_Inventory);
    bindItem("Settings", &GamePanel::_OnSettingsBut, Str::Game_Settings);

    mQuestsRT = mSlideMenuRT["GameMenu/QuestArea"];
    InitButton(mQuestsRT, "Title", Guard(this, &GamePanel::_OnQuestsBut), Str::Game_QuestsTitle, "Text");
}

void GamePanel::_BindCurrencies()
{
    mCurrencyT = mRoot["Currency"];
    mCurrencySmallT = mRoot["HealthBarSmall/Currency"];
    mCoinAreaT = mRoot["CoinArea"];
    // Gives only the two elements; the time keeps its small default above zero, so the first
    // Update passes the counter to _FadeCoinUI.
    mChestUI = {mCoinAreaT["ChestImage"], mCoinAreaT["ChestText"]};
    InitButton(mCurrencyT, "XP/XPBut", Guard(this, &GamePanel::OnInstantGoldBut));
    InitButton(mCurrencyT, "XP/BG", Guard(this, &GamePanel::_OnBarracksBut));
    ResetStoreButs();
}

void GamePanel::_BindEnemyUI()
{
    mEnemyUiT = mRoot["EnemyUI"];
    mEnemyHealthBarMasked = mEnemyUiT["HealthBarBG"];
    mEnemyTimerImage = mEnemyUiT["BossTimerBarBG"];
    mBigRoundText = mEnemyUiT["Round/Text"];
    mSmallHealthBar = mRoot["HealthBarSmall"];
    mSmallHealthBarImage = mSmallHealthBar["BG/Bar"];
    mSmallHealthBarRoundText = mSmallHealthBarImage["Round"];

    mFightBossBut = mEnemyUiT["FightBoss/But"];
    mLeaveBossBut = mEnemyUiT["Round/But"];
    mLeaveBossBut["Text"].SetText(Tr(Str::Game_LeaveBoss));
    // Both buttons run the same handler, one to enter the boss fight and one to leave it.
    for (const UIElement& but : {mFightBossBut, mLeaveBossBut})
        but.OnClick(Guard(this, &GamePanel::_OnFightBossBut));
}

void GamePanel::_BindHeroSlots()
{
    mHeroHealthT = mRoot["HeroArea/HeroHealth"];
    // One pass per slot appends to all four lists, so the same index means the same slot in each
    // of them. Running it again would append the slots a second time. The node must exist, since
    // its children are read directly.
    for (Node* child : mRoot["HeroArea/HeroBGs"]->Children()) {
        const UIElement slot(child);
        mHeroAbilityTs.push_back(slot["Portrait"]);
        mHeroButTs.push_back(slot["ButBG/But"]);
        mHeroLvlTs.push_back(slot["Lvl"]);
        mHeroStars.push_back(slot["Stars"]);
        mHeroButTs.back()["LvlUpText"].SetText(Tr(Str::Game_LevelUp));
    }
}

void GamePanel::_LockStore()
{
    // OnClick replaces what the buttons did before, so until they are bound again a click only
    // queues the error.
    for (const char* path : {"Gems/BuyGemsBut", "Gems/BG"})
        mCurrencyT[path].OnClick([] { QueueError(Str::TeachingMoment_StoreLockError); });
    Level::sOnBossBattleComplete.Add(this, &GamePanel::OnBossBattleComplete);
    GamePanelMB::self->DisableInteractable(GamePanelMB::GamePanelUI::kStoreButton);
}

// The screen lies under all others from the moment it is made, so there is nothing to show.
void GamePanel::Open(const std::string&) {}

void GamePanel::Update()
{
    // Carries the download chain on: pack 2 done leads to a request for pack 3, and so on. The
    // exchange empties the value, so a finished pack triggers one request and not one in every
    // frame.
    if (const auto pack = std::exchange(mCompletedPack, std::nullopt))
        FileMan::self->LoadBundlesFromInfo(*pack + 1);
    if (std::exchange(mShouldShowGreenNotif, false))
        mMenuButT.Optional("Green").Show();
    if (mChestUI.mTime > 0)
        _FadeCoinUI(mChestUI);
    _ApplyRequests();
    _UpdatePrestigeNotif();
    _RefreshPowerups();
    // Login, subscription and gift rewards, and the sales after them, wait until the gold earned
    // while away has been presented.
    if (mHasShownPassive)
        _UpdatePendingRewards();
    _UpdateClubBadges();
    _UpdateInput();
    _UpdateDisconnectBut();
    _UpdateEventButton();
    _UpdateIdleAudio();
}

void GamePanel::Destroy()
{
    Panel::Destroy();
    // These events are static and outlive the panel, so a subscription left behind would call into
    // a destroyed object.
    Powerup::sOnPowerupStateChange.RemoveAll(this);
    NetEnemy::sOnEnemyLoaded.RemoveAll(this);
    Level::sOnBossBattleComplete.RemoveAll(this);
    // The file manager may be gone already when the panel is torn down.
    if (FileMan::self)
        FileMan::self->BundlePackDownloadComplete.RemoveAll(this);
    self = nullptr;
}

void GamePanel::Self_BundlePackDownloadComplete(int pack)
{
    // Only records the pack; the next load starts from Update and not from inside the download's
    // own callback.
    mCompletedPack = pack;
}

void GamePanel::_ApplyRequests()
{
    // Takes the whole batch and leaves an empty one under the lock, then applies it with the lock
    // released. Other threads wait only for the swap, and a request made while the batch is
    // applied goes into the next update.
    const Requests requests = [this] {
        const std::scoped_lock lock(mRequestLock);
        return std::exchange(mRequests, {});
    }();

    // If both were asked for since the last update, showing wins. If neither was, the dot is left
    // alone.
    if (requests.mShouldShowClubDot || requests.mShouldRemoveClubDot)
        ShouldShowClubDot(requests.mShouldShowClubDot);
    if (requests.mLobbyMemberCount) {
        mLobbyMemberCount = *requests.mLobbyMemberCount;
        _LobbyCountDisplay(mLobbyMemberCount);
    }
    // On a machine that is not the server the new lobby is dropped, not kept for later.
    if (requests.mNewLobbyId && NetMan::self->IsServer())
        _DisplayLobbyToast(*requests.mNewLobbyId);
}

void GamePanel::_UpdatePendingRewards()
{
    UserData& account = Account();
    // A new player's first card waits for the end of the tutorial and of any lesson, whose steps no popup may cover.
    if (account.HasLoginRewards() && !IsGuiding()) {
        // Cleared before the popup opens, since this runs every frame and would otherwise open
        // another one in the next.
        account.SetHasLoginRewards(false);
        _DailyRewardPopup();
    }
    if (account.HasSubRewards()) {
        account.SetHasSubRewards(false);
        _SubscriptionRewardsPopup();
    }
    // The exchange empties the account's list before the first gift is queued, so each gift is
    // queued once, and the loop runs over its own copy.
    for (const UserData::Gift& gift : std::exchange(account.Gifts(), {})) {
        OperationsManager::self->Enqueue<GiftOperation>(gift.mId, gift.mTypeId, gift.mResourceId, gift.mQuantity,
                                                        gift.mSenderId);
    }

    // During a boss fight the sales notice is hidden again in every frame. Otherwise sales wait
    // until no reward is left in the queue.
    if (mFightingBoss)
        mSaleNotif.Hide();
    else if (mShowSales && UIMan::self->Rewards().empty())
        _UpdateSales();
}

void GamePanel::_UpdateIdleAudio()
{
    // The threshold is multiplied by 60, so a value of 2 means that 120 must pass on the real-time
    // clock since the last tap. The flag stops the transition from being started again in every
    // frame.
    if (mIdleAudio || Time::Real() - mLastTap <= AudioManager::self->m_IdleTimeDropoffThreshold * 60)
        return;
    AudioManager::self->TransitionToSnapshot("Idle", 0.2f);
    mIdleAudio = true;
}
