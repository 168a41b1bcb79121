#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"
#include "platform/services/AppStore.h"
#include "screens/UIElement.h"
#include "store/sales/ISalesEvent.h"
#include "ui/Panel.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Occasions {
struct OccasionGacha;
}
namespace Quorvane::Sales {
struct PurchaseDetails;
}
class StoreBannerManager;
class UIPopup;
class WebRequest;

/// The shop: chests, battle tickets and the club chest on one tab, gems and the subscription on the next, and the
/// offers of running sales on the third; above them the banners of the deals and the account's VIP bar.
class ShopPanel : public Panel {
public:
    enum class kState { Closed, Half, Full };
    enum kTab { kChestsTab = 1, kGemsTab = 2, kOffersTab = 3 };

    static constexpr float kMoveSpeed = 5680;
    static constexpr int kVIPLvls = 11;
    static constexpr int kGuildChestIconID = 7;
    static constexpr int GOLD_CHEST_1_ID = 13;
    static constexpr int GOLD_CHEST_2_ID = 16;
    static constexpr int GOLD_CHEST_3_ID = 19;
    static constexpr int GOLD_CHEST_4_ID = 22;
    static constexpr int GOLD_CHEST_5_ID = 25;

    /// Empty unless the shop is open.
    static inline Ref<ShopPanel> self;

    using CloseButton_OnClicked = Event<>;
    using OnChestDetailsOpened = Event<>;
    CloseButton_OnClicked CloseButton_Clicked;
    OnChestDetailsOpened ChestDetailsOpened;

    using Panel::Init;
    void Init(Ref<Node> obj, int tab) override;
    void Init(Ref<Node> obj, int tab, int saleID) override;
    void Open(const std::string& args) override;
    void Update() override;
    void Destroy() override;

    /// Shows the gem balance and drops the banners of deals that have ended.
    void Refresh();
    void RefreshTickets();
    /// Rebuilds the three tabs and shows the tab given: 1 chests, 2 gems, 3 offers; any other keeps the shown one.
    void RefreshItemList(int tab);
    void RefreshGemBundles();
    void RefreshChestBundles();
    void RefreshSaleBundles();
    void ActivateGemsTab();
    void ActivateChestsTab();
    void ActivateSalesTab();
    /// A press on one of the store banners, named by its number or "sale_" and the sale's id.
    void BannerClicked(const std::string& name);

    bool IsFreeChestAvailable() const { return mIsFreeChestAvailable; }
    kState State() const { return mState; }
    static bool IsGoldChest(int id);
    /// The time left of a deal, such as "2d 3h 5m"; "0" once it has run out.
    static std::string TimeSpanToString(std::optional<TimeSpan> span);
    /// How many club members a gem bundle may be given to.
    static int MaxGifts();
    /// The bonus gems that the club's VIP level adds to a bundle of that many gems.
    static int ClubBonusGems(int gems, int clubVipLevel);

private:
    using ChestMap = std::map<int, bool>;
    using OccasionGacha = Quorvane::Occasions::OccasionGacha;
    using PurchaseDetails = Quorvane::Sales::PurchaseDetails;

    /// What one opening of the chest details shows and buys.
    struct ChestDetails;

    // Lifecycle and the header's buttons.
    void _SetState(kState state);
    void _MoveTo(Vec2 position);
    void _Slide();
    void _LayOutGrids();
    void _UpdateOfferTimers();
    void _UpdateSaleDetailsTimer();
    void _OnCloseBut();
    void _OnUDBut();
    void _OnGemBut() {}
    void _DealRefresh();
    void _ShowNoOffers();
    void _SetUpOnce();
    void _SetTab(int tab);
    // The tab buttons' actions.
    void OnGemsTabClicked() { ActivateGemsTab(); }
    void OnChestsTabClicked() { ActivateChestsTab(); }
    void OnSalesTabClicked() { ActivateSalesTab(); }
    void _SetOffersAvailability();
    static bool _OffersAvailable();

    // The chests tab.
    void PopulateChestItems();
    void _MakeTicketCard();
    void _MakeChestCard(const SQL::Chests& chest);
    void _MakeGuildChestCard();
    void _MakeStepGacha(const SQL::Chests& chest);
    /// Shows the free pull, or the time until it; true when it is free now.
    bool _ShowFreePull(const UIElement& card, const SQL::Chests& chest);
    void Store_ChestPurchased(const SQL::Chests& chest, const PurchaseDetails& details);
    void Store_BulkChestPurchased(const SQL::BulkChests& bulkChest, const PurchaseDetails& details);

    // The chest details and buying.
    void _OnBuyBut(const SQL::Chests& chest, const OccasionGacha* occasionGacha);
    void _FillChestSummary(const UIElement& dialog, ChestDetails& details);
    void _FillChestDetailed(const UIElement& dialog, const ChestDetails& details, const OccasionGacha* gacha);
    void _FillChestPreview(const ChestDetails& details, const SQL::Chests& chest, const OccasionGacha* gacha);
    void _FillBuyButtons(const UIElement& dialog, const SQL::Chests& chest);
    static bool _HasBulkChest(int chestId);
    static void _OnDetailToggle(const UIElement& content, const UIElement& details);
    void _OnBuyChestBut(const SQL::Chests& chest, const SalesEventPtr& salesEvent);
    void _OnBuyBulkChestBut(const SQL::Chests& chest, const SQL::BulkChests& bulkChest, const SalesEventPtr& salesEvent,
                            int rulesetId);

    // Drop rates, the club chest and the steps of a step gacha.
    void _OnDropRateBut(const SQL::Chests& chest, const OccasionGacha* occasionGacha);
    void _OnDropRateGuildChestBut(const SQL::GuildChests& chest);
    void _OnBuyGCBut();
    static void _BuyGuildChest(int cost);
    /// The answer to a club chest purchase, which is applied also when the shop has been closed meanwhile.
    static void _OnGuildChestWeb(const WebRequest& request, int cost);
    void _StepGachaDropRates(int chestId, int currentStep);
    void _SetupStepGachaRewards(const Ref<UIPopup>& popup, const SQL::Chests& chest);

    // Gems, the subscription and offers.
    void PopulateGemItems();
    void PopulateSubscriptions(const platform::ProductCollection& products);
    void PopulateConsumables(const platform::ProductCollection& products);
    void PopulateSaleBundles(const platform::ProductCollection& products);
    void _IAPFirstBuyerPack(int rulesetID);
    void OnSaleDetails(const SQL::Purchasables& purchasable, const platform::Product& product,
                       const SalesEventPtr& salesEvent, int rulesetID);
    void ActiveSaleDetailsPopup_Destructed(UIPopup& popup);
    void _OnGiftButs(const std::string& name, const SQL::Purchasables& item, const SalesEventPtr& salesEvent,
                     int rulesetID, int itemTypeId, int itemId);
    void _GiftingIAP(const SQL::Purchasables& item, const std::optional<SQL::PurchasableStepRewards>& reward,
                     const platform::Product& product, const SalesEventPtr& salesEvent, int rulesetID, int itemTypeId,
                     int itemId);
    void _SetupGiftingList(const Ref<UIPopup>& popup);
    void _OnGiftRowClick(const Ref<UIPopup>& popup, const UIElement& row, std::uint64_t accountId);
    void _ShowGiftCount(const Ref<UIPopup>& popup, std::size_t members);
    void _IAPSubscription(const SQL::Purchasables& item, const platform::Product& product,
                          const SalesEventPtr& salesEvent, int rulesetID, int itemTypeId, int itemId);
    static void _SubscriptionInfo();

    // The header.
    void _ChestsUpdate();
    void _VIPUpdate();
    void _SetupVIPPopup(const Ref<UIPopup>& popup);
    void _UpdateRewards(const Ref<UIPopup>& popup, int increment);
    void _MakeDescText(const UIElement& list, const std::string& format, const std::array<int, kVIPLvls>& table,
                       int vipLevel);

    kState mState = kState::Closed;
    Ref<Button> mGemBut;
    ChestMap mCurrentChests;
    std::vector<std::pair<UIElement, SQL::Chests>> mFreeChests;
    /// From Init on, the account's own list of gift recipients, so that the choice is kept with the account.
    std::vector<std::uint64_t>* mGiftIds = nullptr;
    bool mIsMoving = false;
    Vec3 mMovePos{0};
    /// Powerups whose activation waits until the screen has been closed.
    std::vector<int> mQueuedPowerups;
    std::array<int, 6> mRewardOrder{8, 9, 4, 7, 10, 3};
    UIElement mGemsTabBut, mChestsTabBut, mSalesTabBut;
    UIElement mContentRT;
    float mContentWidth = 0;
    UIElement mGemsTab, mChestsTab, mSalesTab;
    /// Says so when the offers tab has no offer to show.
    UIElement mNoOffers;
    UIElement mTicketItem;
    UIElement mVIPArea;
    Color mActiveTabColor{1, 1, 1, 1};
    Color mNonActiveTabColor{0.5f, 0.5f, 0.5f, 1};
    Color mUnavailableTextColor{0.5f, 0.5f, 0.5f, 1};
    int mPageIndex = 1;
    std::array<int, kVIPLvls> mDailyTickets{0, 0, 0, 2, 4, 4, 4, 6, 8, 8, 8};
    std::array<int, kVIPLvls> mStoneLimit{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::array<int, kVIPLvls> mMaxBids{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    std::array<int, kVIPLvls> mAuctionCooldown{0, 0, -30, -30, -30, -60, -60, -90, -90, -90, -120};
    std::array<int, kVIPLvls> mPowerupDuration{4, 9, 15, 22, 30, 39, 49, 60, 72, 85, 100};
    std::array<int, kVIPLvls> mTicketCap{0, 0, 1, 1, 1, 2, 3, 3, 4, 5, 6};
    bool mIsFreeChestAvailable = false;
    int mShowSaleID = 0;
    bool mShowSaleImmediately = false;
    Ref<StoreBannerManager> mStoreBannerMan;
    Ref<UIPopup> mActiveSaleDetailsPopup;
    SalesEventPtr mActiveSalesEvent;
    std::optional<SQL::Purchasables> mSubscriptionPurchasable;
    std::optional<platform::Product> mSubscriptionProduct;
    std::optional<SQL::Purchasables> mFirstTimePackPurchasable;
    std::optional<platform::Product> mFirstTimePackProduct;
    float bannerHeight = 1;
    int mGiftCounter = 0;
    /// Whether the listeners and subscriptions that a repeated Init must not add again are in place.
    bool mIsSetUp = false;
};
