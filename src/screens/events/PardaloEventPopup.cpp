/*
 * Runs the ribbon fair's popup, which has one case and two offers with fixed ids. The case is paid
 * from the net balance, while the offers open on the total earned. OnCreate subscribes to
 * purchases, wires the buttons and draws the first state; after that, purchases drive the changes
 * and only the time left is refreshed on each update. An offer shows one of three containers: in
 * progress, ready or complete.
 */
#include "screens/events/PardaloEventPopup.h"

#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"
#include "store/Store.h"

using namespace EventPopups;

REGISTER_COMPONENT(PardaloEventPopup);

void PardaloEventPopup::Bind(Fields& f)
{
    f("m_TitleText", m_TitleText);
    f("m_CompleteChallengeText", m_CompleteChallengeText);
    f("m_WinMultiplayerMatchHostText", m_WinMultiplayerMatchHostText);
    f("m_WinMultiplayerMatchText", m_WinMultiplayerMatchText);
    f("m_CollectBoxesText", m_CollectBoxesText);
    f("m_PlayPardaloText", m_PlayPardaloText);
    f("m_TimeLeftText", m_TimeLeftText);
    f("m_BoxCountText", m_BoxCountText);
    f("m_Bar", m_Bar);
    f("m_PardaloCaseButtonImage", m_PardaloCaseButtonImage);
    f("m_NewWubAnimator", m_NewWubAnimator);
    f("m_Amberlyce1Container", m_Amberlyce1Container);
    f("m_Amberlyce1CollectRewardContainer", m_Amberlyce1CollectRewardContainer);
    f("m_Amberlyce1DisabledContainer", m_Amberlyce1DisabledContainer);
    f("m_Amberlyce1TotalBoxCount", m_Amberlyce1TotalBoxCount);
    f("m_Amberlyce2Container", m_Amberlyce2Container);
    f("m_Amberlyce2CollectRewardContainer", m_Amberlyce2CollectRewardContainer);
    f("m_Amberlyce2DisabledContainer", m_Amberlyce2DisabledContainer);
    f("m_Amberlyce2TotalBoxCount", m_Amberlyce2TotalBoxCount);
    f("m_CaseButton", m_CaseButton);
    f("m_Amberlyce1Button", m_Amberlyce1Button);
    f("m_Amberlyce2Button", m_Amberlyce2Button);
}

void PardaloEventPopup::OnCreate()
{
    // Done before UpdateBoxCount at the end, since the offers drawn there ask whether their sales
    // qualify.
    RequalifySales();
    Store::self->ChestPurchased.Add(this, &PardaloEventPopup::Store_ChestPurchased);
    Connect(m_CaseButton, Guard(this, &PardaloEventPopup::btnCase_OnClick));
    Connect(m_Amberlyce1Button, Guard(this, &PardaloEventPopup::btnAmberlyce1_OnClick));
    Connect(m_Amberlyce2Button, Guard(this, &PardaloEventPopup::btnAmberlyce2_OnClick));
    UpdateBoxCount();
}

void PardaloEventPopup::OnDestroy()
{
    // Must name the same object and method as the Add in OnCreate; a subscription left behind
    // would still refer to this popup after it is destroyed.
    Store::self->ChestPurchased.Remove(this, &PardaloEventPopup::Store_ChestPurchased);
}

void PardaloEventPopup::Localize()
{
    ShowText(m_TitleText, EventText(6, "_Title"));
    ShowText(m_CompleteChallengeText, EventText(6, "_Desc_1"));
    // These two lines describe how ribbons are earned and use general currency texts, not those of
    // event 6.
    ShowText(m_WinMultiplayerMatchHostText, Locale::self->GetStringByTag("LocalCurrency_TriggerType_5"));
    ShowText(m_WinMultiplayerMatchText, Locale::self->GetStringByTag("LocalCurrency_TriggerType_4"));
    ShowText(m_CollectBoxesText, EventText(6, "_Desc_2"));
    ShowText(m_PlayPardaloText, EventText(6, "_Desc_3"));
}

void PardaloEventPopup::UpdateTimeLeft()
{
    ShowTimeLeft(m_TimeLeftText, kOccasion);
}

void PardaloEventPopup::UpdateBoxCount()
{
    UpdateCase();
    UpdateOffer(1, kOffer1, m_Amberlyce1TotalBoxCount);
    UpdateOffer(2, kOffer2, m_Amberlyce2TotalBoxCount);
}

void PardaloEventPopup::UpdateCase()
{
    // Without game values or an account the case keeps what it last showed.
    if (!GameValues::self || !AccountOrNull())
        return;
    // A chest without a known cost is not drawn, and the cost is read only after that test.
    if (const auto cost = ChestCost(kCaseChest))
        ShowCase({m_Bar, m_BoxCountText, m_PardaloCaseButtonImage, m_NewWubAnimator}, NetCurrency(kCurrency), *cost,
                 GentleAlpha);
}

void PardaloEventPopup::UpdateOffer(int offer, const Offer& rules, const Ref<Text>& totalText)
{
    if (!totalText || !AccountOrNull())
        return;
    // Without a balance the offer reads nothing earned, whatever the total says.
    if (!NetCurrency(kCurrency)) {
        totalText->SetText(Format("0/{0}", rules.total));
        return;
    }
    const int total = TotalCurrency(kCurrency).value_or(0);
    totalText->SetText(Format("{0}/{1}", total, rules.total));
    // Below the total the containers are left alone. For offer 1, 8499 shows 8499/8500 and stops
    // here, while 8500 goes on to the checks below.
    if (total < rules.total)
        return;
    // A qualifying sale comes first, so the offer is ready to collect even if the hero already has
    // the stars. Otherwise offer 1 is complete once hero 13 passes the four star check, and offer
    // 2 at five. If neither holds, the containers do not change.
    if (SaleQualifies(rules.saleId))
        SetReady(offer);
    else if (HeroHasStars(kHero, rules.starLevel, false))
        SetComplete(offer);
}

std::array<Ref<Node>, 3> PardaloEventPopup::Containers(int offer) const
{
    // Any number other than 1 selects the second offer. The order of the three containers is
    // relied on by the setters below, which unpack them by position.
    if (offer == 1)
        return {m_Amberlyce1Container, m_Amberlyce1CollectRewardContainer, m_Amberlyce1DisabledContainer};
    return {m_Amberlyce2Container, m_Amberlyce2CollectRewardContainer, m_Amberlyce2DisabledContainer};
}

void PardaloEventPopup::SetReady(int offer)
{
    const auto [inProgress, ready, complete] = Containers(offer);
    ShowOnly(ready, {inProgress, complete});
}

void PardaloEventPopup::SetComplete(int offer)
{
    const auto [inProgress, ready, complete] = Containers(offer);
    ShowOnly(complete, {inProgress, ready});
}

void PardaloEventPopup::SetInProgress(int offer)
{
    const auto [inProgress, ready, complete] = Containers(offer);
    ShowOnly(inProgress, {ready, complete});
}

void PardaloEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    if (chest.Id == kCaseChest) {
        // The balance is lowered before the redraw so that the case shows what is left after
        // paying.
        LowerNetCurrency(kCurrency, chest.Cost);
        UpdateBoxCount();
    } else if (chest.Id == kOffer1.chestId) {
        // A bought offer is shown as complete at once, without asking for the hero's stars.
        SetComplete(1);
    } else if (chest.Id == kOffer2.chestId) {
        SetComplete(2);
    }
}

void PardaloEventPopup::btnCase_OnClick()
{
    const auto balance = NetCurrency(kCurrency);
    const auto cost = ChestCost(kCaseChest);
    // Both values must be known, and a balance equal to the cost is enough: 500 ribbons buy a case
    // costing 500.
    if (balance && cost && *balance >= *cost)
        BuyChestOnSale(kCaseChest);
}

void PardaloEventPopup::Collect(const Offer& rules)
{
    // The total is checked again at the click, whatever container is showing. A missing total
    // counts as 0, which is below both 8500 and 20000, so nothing is bought.
    if (TotalCurrency(kCurrency).value_or(0) >= rules.total)
        BuyChestOnSale(rules.chestId);
}

void PardaloEventPopup::btnAmberlyce1_OnClick()
{
    Collect(kOffer1);
}

void PardaloEventPopup::btnAmberlyce2_OnClick()
{
    Collect(kOffer2);
}
