/*
 * Slides the shop between its closed, half and full positions and does its work for each frame.
 * _SetState stores the state and hands _MoveTo a target, which Update approaches through _Slide;
 * when a slide to the closed position arrives, Update clears the overlay. Otherwise Update fits
 * the card grids to the content width and renews the countdowns of the offers and of the open sale
 * popup. BannerClicked turns a banner's name into a tab, a popup or a rebuild for one sale.
 */
#include "screens/shop/ShopPanel.h"

#include "battle/flow/Player.h"
#include "engine/core/Reversed.h"
#include "engine/core/Strings.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/RectTransform.h"
#include "screens/ScreenCommon.h"
#include "screens/battle/GamePanel.h"
#include "screens/shop/ShopCommon.h"
#include "store/Store.h"
#include "store/sales/SalesManager.h"
#include "ui/Gfx.h"
#include "ui/UIMan.h"
#include "ui/UIPopup.h"

using namespace Screens;

namespace {

// Anchored y positions of the screen. Half lies a fifth of the way towards closed: -1136 / 5 =
// -227.2.
constexpr float kFullY = 0;
constexpr float kHalfY = -227.2f;
constexpr float kClosedY = -1136;
constexpr std::string_view kSaleBanner = "sale_";
constexpr std::string_view kSaleRibbon = "imgBackground/VerticalLayoutGroup/Ribbon/lblText";

void ShowTopBar(bool shown)
{
    if (GamePanel::self)
        GamePanel::self->SetTopUIActive(shown);
}

std::string Counted(int amount, Str unit)
{
    return Format("{0}{1}", amount, Tr(unit));
}

} // namespace

void ShopPanel::Open(const std::string&)
{
    Refresh();
    // The screen is put at its closed position first, so that the move to full slides over the
    // whole distance of 1136.
    ObjRT()->SetAnchoredPosition({0, kClosedY});
    _SetState(kState::Full);
}

void ShopPanel::_SetState(kState state)
{
    mState = state;
    if (state == kState::Full) {
        _MoveTo({0, kFullY});
        ShowTopBar(false);
    } else if (state == kState::Half) {
        _MoveTo({0, kHalfY});
        ShowTopBar(true);
    } else if (state == kState::Closed) {
        _MoveTo({0, kClosedY});
        ShowTopBar(true);
        // The request goes out as soon as the state changes, while the screen is still sliding
        // away.
        if (!mQueuedPowerups.empty())
            LocalPlayer().RequestActivatePowerups(mQueuedPowerups);
    }
    // The up/down button points where it would take the screen.
    if (state == kState::Full || state == kState::Half) {
        if (const auto arrow = Gfx::TryLoad<Sprite>(state == kState::Half ? "Kit/up" : "Kit/down"))
            UIElement(mObj).Optional("UDBut/But/Icon").SetSprite(arrow);
    }
}

void ShopPanel::_MoveTo(Vec2 position)
{
    // Only the target is recorded here. The node moves in the following Update calls, and a new
    // target given during a slide simply replaces the old one.
    mMovePos = {position.x, position.y, 0};
    mIsMoving = true;
}

void ShopPanel::Update()
{
    if (mIsMoving) {
        _Slide();
        // _Slide clears mIsMoving on arrival, so this second test holds just on the frame in which
        // the closing slide ends. The return spares a closed screen the rest of that frame's work.
        if (!mIsMoving && mState == kState::Closed) {
            UIMan::self->SetOverlayState(UIMan::kState::None, -1, -1);
            return;
        }
    }
    if (const UIElement banners = UIElement(mObj).Optional("BG/VLG/BannerArea")) {
        const float height = RectTransform::Of(banners.GetNode().Get())->Height();
        if (height != bannerHeight)
            bannerHeight = height;
    }
    _ChestsUpdate();
    _VIPUpdate();
    _LayOutGrids();
    _UpdateOfferTimers();
    _UpdateSaleDetailsTimer();
}

void ShopPanel::_Slide()
{
    const auto rect = ObjRT();
    const Vec2 at = rect->AnchoredPosition();
    const Vec2 target{mMovePos.x, mMovePos.y};
    const Vec2 toGo = target - at;
    const float step = Time::Delta() * kMoveSpeed;
    const float distance = glm::length(toGo);
    // With a delta of 0.016 the step is 5680 * 0.016 = 90.88, which takes y from -1136 to
    // -1045.12. Taking the target when it is within one step prevents overshooting, and also keeps
    // a distance of zero out of the division.
    Vec2 next = distance <= step ? target : at + toGo / distance * step;
    if (glm::length(target - next) < 1.0f) {
        next = target;
        mIsMoving = false;
    }
    rect->SetAnchoredPosition(next);
}

void ShopPanel::_LayOutGrids()
{
    const float width = mContentRT ? RectTransform::Of(mContentRT.GetNode().Get())->Width() : 0;
    const auto chests = mChestsTab.Get<GridGroup>();
    // The layout is redone only when the width changes. mContentWidth starts at 0, so a width that
    // is still 0 is left alone; without a grid on the chests tab the width is not stored, and the
    // next frame tries again.
    if (!chests || width == mContentWidth)
        return;
    const float margin = 0.025f * width;
    const Vec2 cell = chests->CellSize();
    // The chest cell's proportions are read before the loop changes them, and all three tabs take
    // them over.
    const float aspect = cell.x / cell.y;
    // Three columns share the width with four margins, two at the sides and two between. For a
    // width of 1000 the margin is 25 and the cell 300: 3 * 300 + 4 * 25 = 1000.
    const float cellWidth = width / 3 - 4 * margin / 3;
    for (const UIElement& tab : {mChestsTab, mGemsTab, mSalesTab}) {
        const auto grid = tab.Get<GridGroup>();
        if (!grid)
            continue;
        Margins padding = grid->Padding();
        padding.left = padding.right = static_cast<float>(static_cast<int>(margin));
        grid->SetPadding(padding);
        grid->SetSpacing({margin, margin / 3});
        grid->SetCellSize({cellWidth, cellWidth / aspect});
    }
    mContentWidth = width;
}

void ShopPanel::_UpdateOfferTimers()
{
    const auto* qualified = SalesManager::self->QualifiedSaleEvents();
    if (!mSalesTab || !mSalesTab.IsShown() || !qualified)
        return;
    const auto cards = mSalesTab->Children();
    for (const auto& card : Reversed(cards)) {
        const UIElement ribbon = UIElement(card).Optional(kSaleRibbon);
        // Offer cards are matched by node name, which must be the sale's id. A card with another
        // name, or whose sale no longer qualifies, keeps its ribbon text.
        const auto saleId = ParseNumber<int>(card->Name());
        if (!ribbon || !saleId || !qualified->contains(*saleId))
            continue;
        if (const auto left = qualified->at(*saleId)->ValidatedRuleset().GetTimeLeft())
            ribbon.SetText(TimeSpanToString(left));
    }
}

void ShopPanel::_UpdateSaleDetailsTimer()
{
    if (!mActiveSaleDetailsPopup || !mActiveSalesEvent)
        return;
    const Ref<Node> timer = mActiveSaleDetailsPopup->Find("BG/Timer");
    const auto left = mActiveSalesEvent->ValidatedRuleset().GetTimeLeft();
    if (!timer || !left)
        return;
    // The closing time is set anew from the sale's remaining time on each pass, so the popup's end
    // follows that of the sale.
    mActiveSaleDetailsPopup->SetAutoCloseTime(static_cast<float>(left->TotalSeconds()));
    UIElement(timer).SetText("<color=#F1786FFF>" + TimeSpanToString(left) + "</color>");
}

std::string ShopPanel::TimeSpanToString(std::optional<TimeSpan> span)
{
    // An empty span counts as zero and gives "0". Seconds appear only when there are neither hours
    // nor minutes: 3 hours and 40 seconds give "3h", 40 seconds alone give "40s".
    const TimeSpan left = span.value_or(TimeSpan{});
    const int days = left.Days();
    const int hours = left.Hours();
    const int minutes = left.Minutes();
    const std::string hourPart = hours >= 1 ? Counted(hours, Str::Time_Unit_Hours) : "";
    std::string body = minutes >= 1              ? hourPart + " " + Counted(minutes, Str::Time_Unit_Minutes)
                       : hours >= 1              ? hourPart
                       : left.TotalSeconds() > 0 ? Counted(left.Seconds(), Str::Time_Unit_Seconds)
                                                 : "0";
    return days >= 1 ? Counted(days, Str::Time_Unit_Days) + " " + body : body;
}

void ShopPanel::_OnUDBut()
{
    // A press during a slide is dropped, so the direction cannot be reversed halfway.
    if (mIsMoving)
        return;
    if (mState == kState::Full)
        _SetState(kState::Half);
    else if (mState == kState::Half)
        _SetState(kState::Full);
}

void ShopPanel::_OnCloseBut()
{
    // The event is raised before the state changes, so listeners still read the old value from
    // State().
    CloseButton_Clicked.Raise();
    _SetState(kState::Closed);
}

void ShopPanel::BannerClicked(const std::string& name)
{
    if (name == "0") {
        ActivateGemsTab();
        if (mFirstTimePackPurchasable)
            _IAPFirstBuyerPack(
                Shop::RulesetOf(Shop::BestSale(Store::ITEM_TYPE_PURCHASABLES, mFirstTimePackPurchasable->Id)));
    } else if (name == "1") {
        ActivateGemsTab();
        if (mSubscriptionPurchasable && mSubscriptionProduct) {
            const SQL::Purchasables item = *mSubscriptionPurchasable;
            const SalesEventPtr sale = Shop::BestSale(Store::ITEM_TYPE_PURCHASABLES, item.Id);
            _IAPSubscription(item, *mSubscriptionProduct, sale, Shop::RulesetOf(sale), Store::ITEM_TYPE_PURCHASABLES,
                             item.Id);
        }
    } else if (name == "2" || name == "3" || name == "5") {
        ActivateChestsTab();
    }

    if (!name.starts_with(kSaleBanner))
        return;
    // The id is what follows the last underscore, so "sale_42" gives 42. The prefix test above
    // guarantees that there is an underscore.
    const auto saleId = ParseNumber<int>(std::string_view(name).substr(name.rfind('_') + 1));
    if (!saleId || !SalesManager::self->FindQualified(*saleId))
        return;
    // These two sales need only the chest cards rebuilt, with the request set during that build.
    if (*saleId == 19 || *saleId == 20) {
        mShowSaleImmediately = true;
        mShowSaleID = *saleId;
        RefreshChestBundles();
        // The flag is for this one build: a later rebuild after a purchase must not open the details again.
        mShowSaleImmediately = false;
    } else {
        // Init runs again on the same node: mIsSetUp spares the one-time steps, the tabs are
        // rebuilt, and the offers tab is asked for.
        Init(mObj, kOffersTab, *saleId);
    }
}
