/*
 * Builds the shop screen from its node, fills the three tabs with cards and reacts to chest
 * purchases. Init looks up the nodes again on each run, leaves to _SetUpOnce what may be added
 * only once, and ends in RefreshItemList. That method rebuilds the tabs before it picks one, since
 * the pick depends on whether the offers tab received a card. The purchase handlers rebuild the
 * chest cards from the account's new state, and Destroy takes back the subscriptions made by
 * _SetUpOnce.
 */
#include "screens/shop/ShopPanel.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/ShopPanelMB.h"
#include "screens/ScreenCommon.h"
#include "screens/shop/ShopCommon.h"
#include "store/PurchasingManager.h"
#include "store/Store.h"
#include "store/banners/StoreBannerManager.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIPopup.h"

using namespace Screens;

REGISTER_PANEL(ShopPanel);

void ShopPanel::Init(Ref<Node> obj, int tab)
{
    Init(std::move(obj), tab, -1);
}

void ShopPanel::Init(Ref<Node> obj, int tab, int saleID)
{
    // mIsSetUp is set only later, in _SetUpOnce, so the base class is initialised on the first run
    // and skipped when Init runs again on the open screen.
    if (!mIsSetUp)
        Panel::Init(obj);
    self = this;
    const UIElement root(mObj);
    root.Optional("Header/Text").SetText(Tr(Str::Shop_Title));
    root.Optional("ChestDetails/BG/Buts/Buy10/Buy10But/Image/Text").SetText(Tr(Str::Shop_Discount));
    mQueuedPowerups.clear();
    mGiftIds = &Account().GiftIds();

    const UIElement tabs = root["BG/Tabs/HLG"];
    mGemsTabBut = tabs["btnGems"];
    mChestsTabBut = tabs["btnChests"];
    mSalesTabBut = tabs["btnSales"];
    // While a teaching moment is executing, _SetOffersAvailability returns early, so this check is
    // what disables the tab then.
    if (!_OffersAvailable())
        mSalesTabBut.SetInteractable(false);
    mChestsTabBut["Text"].SetText(Tr(Str::Shop_Tab0));
    mGemsTabBut["Text"].SetText(Tr(Str::Shop_Tab1));
    mSalesTabBut["Text"].SetText(Tr(Str::Shop_Tab_Offers));

    const UIElement bannerArea = root["BG/VLG/BannerArea"];
    mStoreBannerMan = bannerArea.Get<StoreBannerManager>();
    mContentRT = root["BG/VLG/ChestsArea"]["Scroll"]["Viewport"]["Content"];
    mVIPArea = root["BG/VIPArea/BG"];
    mGemsTab = mContentRT["GemsTab"];
    mChestsTab = mContentRT["ChestsTab"];
    mSalesTab = mContentRT["SalesTab"];
    mNoOffers = root["BG/VLG/ChestsArea/Scroll/NoOffers"];
    mNoOffers.SetText(Tr(Str::Shop_NoOffers));
    mGemsTabBut.OnClick(Guard(this, &ShopPanel::OnGemsTabClicked));
    mChestsTabBut.OnClick(Guard(this, &ShopPanel::OnChestsTabClicked));
    mSalesTabBut.OnClick(Guard(this, &ShopPanel::OnSalesTabClicked));

    // The two-argument Init passes -1, which leaves the stored sale request as it is. An id from 1
    // up sets the request that RefreshItemList consumes below.
    if (saleID >= 1) {
        mShowSaleID = saleID;
        mShowSaleImmediately = true;
    }
    // This has to follow the lookups above, because it attaches the info button through mVIPArea.
    _SetUpOnce();
    RefreshItemList(tab);
}

void ShopPanel::_SetUpOnce()
{
    // A banner may run Init again on the open screen; what it adds must not be added twice.
    if (std::exchange(mIsSetUp, true))
        return;
    const UIElement root(mObj);
    mGemBut = InitButton(mObj, "GemButBG", Guard(this, &ShopPanel::_OnGemBut));
    root["CloseBut/But"].OnClick(Guard(this, &ShopPanel::_OnCloseBut));
    root["UDBut/But"].OnClick(Guard(this, &ShopPanel::_OnUDBut));
    root["ChestDetails/BG/ExitBut"].OnClick([details = root["ChestDetails"]] { details.Hide(); });
    mVIPArea["InfoBut"].OnClick(Guard(this, [this] {
        if (const auto popup = UIPopup::Create(Gfx::Load("UI/Popups/AcctVIPRewards"), UIPopup::kPopupType::Menu))
            _SetupVIPPopup(popup);
    }));
    // These two subscriptions are matched by the two removals in Destroy; one added here needs its
    // removal there.
    Store::self->ChestPurchased.Add(this, &ShopPanel::Store_ChestPurchased);
    Store::self->BulkChestPurchased.Add(this, &ShopPanel::Store_BulkChestPurchased);
}

void ShopPanel::Destroy()
{
    Store::self->BulkChestPurchased.Remove(this, &ShopPanel::Store_BulkChestPurchased);
    Store::self->ChestPurchased.Remove(this, &ShopPanel::Store_ChestPurchased);
    // self may already point to another panel whose Init ran later, and that one must stay
    // registered.
    if (self.Get() == this)
        self = nullptr;
    Panel::Destroy();
}

bool ShopPanel::_OffersAvailable()
{
    // A null result counts as no sales. The first-time buyer sale alone does not open the offers
    // tab: with only that one the count is 1 and the answer is false, while a second sale beside
    // it makes it true.
    const auto* qualified = SalesManager::self->QualifiedSaleEvents();
    const std::size_t count = qualified ? qualified->size() : 0;
    const bool onlyFirstPack = count == 1 && qualified->contains(SalesManager::kFirstTimeBuyerSale);
    return count > 0 && !onlyFirstPack;
}

void ShopPanel::_SetOffersAvailability()
{
    // During a teaching moment the button keeps whatever state and tint it has.
    if (TeachingMomentsManager::self->IsExecuting() || !mSalesTabBut)
        return;
    const bool available = _OffersAvailable();
    mSalesTabBut.SetInteractable(available);
    mSalesTabBut["Text"].Tint(available ? Color::White() : mUnavailableTextColor);
}

void ShopPanel::RefreshItemList(int tab)
{
    // The tabs are rebuilt first, because the fallback to the gems below counts the cards in the
    // offers tab.
    RefreshGemBundles();
    RefreshChestBundles();
    RefreshSaleBundles();
    _SetOffersAvailability();
    // The shop turns to its offers after a purchase while other sales run, and opens at them for a sale's banner;
    // with no card listed there, the gems are what is on offer, rather than a page that says there are none.
    _SetTab(tab == kOffersTab && mSalesTab && mSalesTab->ChildCount() == 0 ? kGemsTab : tab);
    // The flag stays set while the tabs are rebuilt and is cleared here, so a later refresh does
    // not act on the same request twice. Of the requested sales, only a qualified first-time buyer
    // sale opens its popup at this point.
    if (std::exchange(mShowSaleImmediately, false)) {
        const SalesEventPtr sale = SalesManager::self->FindQualified(mShowSaleID);
        if (sale && sale->Id() == SalesManager::kFirstTimeBuyerSale)
            _IAPFirstBuyerPack(sale->ValidatedRuleset().Id());
    }
}

void ShopPanel::_SetTab(int tab)
{
    if (tab == kOffersTab)
        ActivateSalesTab();
    else if (tab == kGemsTab)
        ActivateGemsTab();
    else if (tab == kChestsTab)
        ActivateChestsTab();
}

namespace {

// Each pair holds a tab's button and its page. The chosen index is the position in the array,
// which the callers fill as gems 0, chests 1 and sales 2; these are not the kTab numbers.
void ShowTab(const std::array<std::pair<UIElement, UIElement>, 3>& tabs, std::size_t chosen, Color active,
             Color inactive)
{
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        tabs[index].first.Tint(index == chosen ? active : inactive);
        tabs[index].second.Show(index == chosen);
    }
}

} // namespace

void ShopPanel::ActivateGemsTab()
{
    ShowTab({{{mGemsTabBut, mGemsTab}, {mChestsTabBut, mChestsTab}, {mSalesTabBut, mSalesTab}}}, 0, mActiveTabColor,
            mNonActiveTabColor);
    // The notice depends on whether the offers page is shown, so it is updated after the pages
    // have been switched.
    _ShowNoOffers();
}

void ShopPanel::ActivateChestsTab()
{
    ShowTab({{{mGemsTabBut, mGemsTab}, {mChestsTabBut, mChestsTab}, {mSalesTabBut, mSalesTab}}}, 1, mActiveTabColor,
            mNonActiveTabColor);
    _ShowNoOffers();
}

void ShopPanel::ActivateSalesTab()
{
    ShowTab({{{mGemsTabBut, mGemsTab}, {mChestsTabBut, mChestsTab}, {mSalesTabBut, mSalesTab}}}, 2, mActiveTabColor,
            mNonActiveTabColor);
    _ShowNoOffers();
}

void ShopPanel::_ShowNoOffers()
{
    mNoOffers.Show(mSalesTab && mSalesTab.IsShown() && mSalesTab->ChildCount() == 0);
}

void ShopPanel::Refresh()
{
    if (mGemBut)
        UIElement(&mGemBut->GetNode())["Text"].SetText(Shop::GemBalance(Account().Gems()));
    _DealRefresh();
}

void ShopPanel::_DealRefresh()
{
    if (mStoreBannerMan)
        mStoreBannerMan->RemoveOldSales();
}

void ShopPanel::RefreshGemBundles()
{
    Shop::ClearCards(mGemsTab);
    PopulateGemItems();
}

void ShopPanel::RefreshChestBundles()
{
    // Both records are emptied together with the cards, so that repeated rebuilds do not pile up
    // entries of earlier ones.
    mCurrentChests.clear();
    mFreeChests.clear();
    Shop::ClearCards(mChestsTab);
    PopulateChestItems();
}

void ShopPanel::RefreshSaleBundles()
{
    Shop::ClearCards(mSalesTab);
    // Without products the tab stays empty, and the notice below is still brought up to date.
    if (const auto* products = PurchasingManager::self->Products(); products && !products->all.empty())
        PopulateSaleBundles(*products);
    _ShowNoOffers();
}

void ShopPanel::Store_ChestPurchased(const SQL::Chests& chest, const PurchaseDetails& details)
{
    // Both highlights are removed whichever chest was bought.
    if (ShopPanelMB::self) {
        ShopPanelMB::self->UnHighlightTransform(ShopPanelMB::self->m_FreeChestItemButton);
        ShopPanelMB::self->UnHighlightTransform(ShopPanelMB::self->m_GoldChestItemButton);
    }
    // The lookup has to come before any rebuild, since RefreshChestBundles empties mFreeChests.
    const bool isFreePull =
        std::ranges::any_of(mFreeChests, [&](const auto& entry) { return entry.second.Id == chest.Id; });
    if (isFreePull) {
        // The timer is set before the rebuild so that the new cards are made with the pull already
        // used.
        Account().SetFreePullTimer(chest.Id, chest.FreePull);
        RefreshChestBundles();
    } else if (details.discount > 0 || details.salesEvent) {
        // A purchase under a sale counts towards its limits and the rules of the sales after it, so a step gacha's
        // card moves on to the next step.
        RefreshChestBundles();
    }
    Refresh();
}

void ShopPanel::Store_BulkChestPurchased(const SQL::BulkChests&, const PurchaseDetails&)
{
    RefreshChestBundles();
    Refresh();
}

bool ShopPanel::IsGoldChest(int id)
{
    return id == GOLD_CHEST_1_ID || id == GOLD_CHEST_2_ID || id == GOLD_CHEST_3_ID || id == GOLD_CHEST_4_ID ||
           id == GOLD_CHEST_5_ID;
}
