/*
 * Runs the popup of the homecoming event, with cases to buy and rewards to collect. A purchase
 * lowers the balance in the matching case, which then marks the popup's currency count as dirty
 * instead of redrawing at once. The next OnUpdate sees the mark and calls UpdateBoxCount, which
 * refreshes the cases, their sale state and the rewards. Several purchases between two updates
 * thus cost one redraw.
 */
#include "screens/events/IlverasReturnEventPopup.h"

#include "engine/core/Reversed.h"
#include "engine/widgets/Text.h"

using namespace EventPopups;

REGISTER_COMPONENT(IlverasReturnEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void IlverasReturnEventGachas::Bind(Fields& f)
{
    EventCaseFields::Bind(f);
    f("m_InProgress", m_InProgress);
    f("m_Complete", m_Complete);
    f("m_SaleId", m_SaleId);
    f("m_CompleteGachaText", m_CompleteGachaText);
}

void IlverasReturnEventGachas::Init(const Ref<Node>& popupParticle, IlverasReturnEventPopup& popup)
{
    // Comes before Connect, since the lambda copies m_Parent at that moment; set later, the
    // handler would hold the earlier value.
    m_Parent = &popup;
    // The case is the button's only action, whatever the template had put there.
    Connect(m_GachaButton, [parent = m_Parent, this] {
        // OnCaseButton runs on the captured entry, which lives inside the popup's vector, so that
        // vector has to keep its elements in place after Init.
        if (parent)
            OnCaseButton();
    });
    ShowText(m_CompleteGachaText, EventText(kSharedEvent, "_Complete"));
    m_PopupParticle = popupParticle;
}

bool IlverasReturnEventGachas::HeroStarLevelCheck(int heroId)
{
    return HeroHasStars(heroId, kSuperChestStars, false);
}

int IlverasReturnEventGachas::SoldChestId() const
{
    // The super chest needs an id above 0 and a hero with five stars. Ids 58 and 59 give 59 when
    // both hold and 58 otherwise.
    return m_SuperChestId > 0 && HeroStarLevelCheck(m_HeroId) ? m_SuperChestId : m_ChestId;
}

void IlverasReturnEventGachas::UpdateCurrencyAmounts()
{
    ShowSold(SoldChestId(), SteepAlpha);
}

void IlverasReturnEventGachas::ChestQualificationCheck()
{
    // Works in one direction only: a sale that qualifies leaves the containers untouched, and does
    // not bring back the in-progress one.
    if (!SaleQualifies(m_SaleId))
        SetComplete();
}

void IlverasReturnEventGachas::SetComplete()
{
    ShowOnly(m_Complete, {m_InProgress});
}

void IlverasReturnEventGachas::GachaPurchased(const SQL::Chests& chest)
{
    // Either chest is paid for in the event's currency.
    if (chest.Id != m_ChestId && chest.Id != m_SuperChestId)
        return;
    LowerNetCurrency(m_RemoteCurrencyId, chest.Cost);
    // Without this mark the lowered balance would not be drawn after the purchase, as
    // Store_ChestPurchased does not redraw by itself.
    if (m_Parent)
        m_Parent->m_CurrencyCountDirty = true;
}

void IlverasReturnEventGachas::OnCaseButton()
{
    BuyIfAffordable(SoldChestId());
}

void IlverasReturnEventUnlockables::Init(const Ref<Node>& popupParticle, IlverasReturnEventPopup& popup)
{
    ConnectCollect(&popup, [this] { btnUnlockable_OnClick(); });
    m_PopupParticle = popupParticle;
}

bool IlverasReturnEventUnlockables::HeroStarLevelCheck(int heroId) const
{
    return HeroHasStars(heroId, m_RequiredStarLvl, false);
}

void IlverasReturnEventUnlockables::Update()
{
    // The sale alone decides here: while it qualifies the reward is shown as collectable, and the
    // check marks are not refreshed on that path.
    if (SaleQualifies(m_SaleId))
        return SetCollect();
    const int reached = LightUpGoals([this](int heroId) { return HeroStarLevelCheck(heroId); });
    // LightUpGoals returns how many goals are met, and all slots must be. With three slots and two
    // heroes at the required stars, 2 is not 3 and the reward stays open. std::ssize keeps the
    // comparison between signed numbers.
    if (reached == std::ssize(Goals()))
        SetComplete();
}

void IlverasReturnEventUnlockables::btnUnlockable_OnClick()
{
    if (AccountOrNull())
        BuyChestOnSale(m_ChestId);
}

void IlverasReturnEventPopup::Bind(Fields& f)
{
    CaseEventPopup::Bind(f);
    f("m_PlayJessalyTextDesc3", m_PlayJessalyTextDesc3);
    f("m_CollectionDetails", m_CollectionDetails);
    f("m_Unlockables", m_Unlockables);
}

void IlverasReturnEventPopup::InitEntries()
{
    for (auto& gacha : Reversed(m_CollectionDetails))
        gacha.Init(m_PopupParticle, *this);
    for (auto& unlockable : Reversed(m_Unlockables))
        unlockable.Init(m_PopupParticle, *this);
}

void IlverasReturnEventPopup::Localize()
{
    ShowEventText(m_TitleText, m_EventId, "_Title");
    ShowEventText(m_CompleteChallengeTextDesc1, m_EventId, "_Desc_1");
    ShowEventText(m_WinMultiplayerMatchHostTextDesc4, kSharedEvent, "_Desc_4");
    ShowEventText(m_WinMultiplayerMatchTextDesc5, kSharedEvent, "_Desc_5");
    ShowEventText(m_CompleteQuestTextDesc7, m_EventId, "_Desc_7");
    ShowEventText(m_WatchAdTextDesc8, kSharedEvent, "_Desc_8");
    // The supercharge line is the event's own fourth line.
    ShowEventText(m_SuperChargeTextDesc6, m_EventId, "_Desc_4");
    ShowEventText(m_CollectBoxesTextDesc2, m_EventId, "_Desc_2");
    ShowEventText(m_PlayJessalyTextDesc3, m_EventId, "_Desc_3");
}

void IlverasReturnEventPopup::UpdateBoxCount()
{
    for (auto& gacha : Reversed(m_CollectionDetails)) {
        gacha.UpdateCurrencyAmounts();
        gacha.ChestQualificationCheck();
    }
    for (auto& unlockable : Reversed(m_Unlockables))
        unlockable.Update();
}

void IlverasReturnEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    // Other chests are dropped before any case sees them. A case with a chest id other than 58 or
    // 59 would need that id added here too, or its balance would not follow the purchase.
    if (chest.Id != kCaseChest && chest.Id != kSuperCaseChest)
        return;
    for (auto& gacha : Reversed(m_CollectionDetails))
        gacha.GachaPurchased(chest);
}

void IlverasReturnEventPopup::OnUpdate()
{
    // The mark is cleared before the redraw, so one set while UpdateBoxCount runs survives until
    // the next update.
    if (std::exchange(m_CurrencyCountDirty, false))
        UpdateBoxCount();
    CaseEventPopup::OnUpdate();
}

void IlverasReturnEventPopup::UpdateParticleEffect()
{
    SetShown(m_PopupParticle, !RewardsPopupQueued());
}
