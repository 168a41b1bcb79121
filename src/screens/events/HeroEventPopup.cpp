/*
 * Runs a hero event's popup, whose entries are cases paid for in an event currency and rewards
 * that open through hero stars and earned currency. InitEntries wires the entries' buttons, and
 * UpdateBoxCount redraws the cases and then the rewards. A case picks its chest through a single
 * method, used both for the price it shows and for the purchase. When a chest is bought, the cases
 * lower their balance first and the redraw follows, so the new amounts are shown.
 */
#include "screens/events/HeroEventPopup.h"

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace EventPopups;

REGISTER_COMPONENT(HeroEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void HeroEventGachas::Bind(Fields& f)
{
    EventCaseFields::Bind(f);
    f("m_Name", m_Name);
    f("m_InProgress", m_InProgress);
    f("m_Complete", m_Complete);
    f("m_CollectibleCurrency", m_CollectibleCurrency);
    f("m_CompleteGachaText", m_CompleteGachaText);
}

void HeroEventGachas::Init(const Ref<Node>& popupParticle, HeroEventPopup& popup)
{
    // Must be set before Connect, because the lambda copies m_Parent when it is created.
    m_Parent = &popup;
    // The handler keeps the address of this entry, an element of the popup's vector, so the vector
    // must not grow or be reordered once the entries are initialised.
    Connect(m_GachaButton, [parent = m_Parent, this] {
        if (parent)
            btnTigerCase_OnClick();
    });
    m_PopupParticle = popupParticle;
    ShowText(m_CompleteGachaText, EventText(kSharedEvent, "_Complete"));
}

bool HeroEventGachas::HeroStarLevelCheck(int heroId)
{
    return HeroHasStars(heroId, kSuperChestStars, false);
}

// An id below 1 means the case has no super chest, and the hero is then not looked up at all. With
// m_ChestId 10 and m_SuperChestId 0 the answer is 10 at any star level; with m_SuperChestId 11 it
// becomes 11 once the hero passes the five star check.
int HeroEventGachas::SoldChestId() const
{
    return m_SuperChestId >= 1 && HeroStarLevelCheck(m_HeroId) ? m_SuperChestId : m_ChestId;
}

void HeroEventGachas::UpdateCurrencyAmounts()
{
    ShowSold(SoldChestId(), GentleAlpha);
}

void HeroEventGachas::GachaPurchased(const SQL::Chests& chest)
{
    if (chest.Id == m_ChestId || chest.Id == m_SuperChestId)
        LowerNetCurrency(m_RemoteCurrencyId, chest.Cost);
}

void HeroEventGachas::btnTigerCase_OnClick()
{
    // The chest is chosen anew at the click, not remembered from the last redraw.
    BuyIfAffordable(SoldChestId());
}

void HeroEventUnlockables::Bind(Fields& f)
{
    EventUnlockableFields::Bind(f);
    f("m_Name", m_Name);
    f("m_CheckMarkImage1", m_CheckMarkImage1);
    f("m_CheckMarkImage2", m_CheckMarkImage2);
    f("m_CheckMarkImage3", m_CheckMarkImage3);
    f("m_CurrencyCheckImage", m_CurrencyCheckImage);
    f("m_RemoteCurrencyId", m_RemoteCurrencyId);
    f("m_TotalRemoteCurrency", m_TotalRemoteCurrency);
    f("m_ReqRemoteCurrencyText", m_ReqRemoteCurrencyText);
}

void HeroEventUnlockables::Init(const Ref<Node>& popupParticle, HeroEventPopup& popup)
{
    ConnectCollect(&popup, [this] { btnUnlockable_OnClick(); });
    m_PopupParticle = popupParticle;
}

void HeroEventUnlockables::Update()
{
    // A missing total counts as 0, so the text still reads as a fraction, such as 0/500.
    const int total = TotalCurrency(m_RemoteCurrencyId).value_or(0);
    ShowText(m_ReqRemoteCurrencyText, Format("{0}/{1}", total, m_TotalRemoteCurrency));
    const bool totalReached = total >= m_TotalRemoteCurrency;
    // Collecting needs both the sale and the total; if either is lacking, the code below decides
    // whether the reward is complete.
    if (SaleQualifies(m_SaleId) && totalReached)
        return SetCollect();

    // A slot without a hero has no goal, and counts as met.
    const auto goalMet = [this](int heroId) { return heroId < 1 || HeroHasStars(heroId, m_RequiredStarLvl, true); };
    // Empty slots are left out here, though goalMet accepts them, so that no check mark lights up
    // for a hero that does not exist.
    LightUpGoals([&](int heroId) { return heroId >= 1 && goalMet(heroId); });
    if (m_HeroId3 >= 1 && !goalMet(m_HeroId3))
        return;
    // The currency total is tied to the first slot and is asked for only when that slot has a
    // hero. With one hero at the required stars and 300 of 500 earned, firstMet is false and the
    // reward stays as it is; at 500 it completes, provided the sale does not qualify.
    const bool firstMet = goalMet(m_HeroId1) && (m_HeroId1 < 1 || totalReached);
    if (firstMet && goalMet(m_HeroId2))
        SetComplete();
}

void HeroEventUnlockables::btnUnlockable_OnClick()
{
    BuyChestOnSale(m_ChestId);
}

void HeroEventPopup::Bind(Fields& f)
{
    CaseEventPopup::Bind(f);
    f("m_PlayEventTextDesc3", m_PlayEventTextDesc3);
    f("m_CollectionDetails", m_CollectionDetails);
    f("m_Unlockables", m_Unlockables);
}

void HeroEventPopup::InitEntries()
{
    for (auto& gacha : m_CollectionDetails)
        gacha.Init(m_PopupParticle, *this);
    for (auto& unlockable : m_Unlockables)
        unlockable.Init(m_PopupParticle, *this);
}

void HeroEventPopup::Localize()
{
    ShowEventText(m_TitleText, m_EventId, "_Title");
    ShowEventText(m_CompleteChallengeTextDesc1, m_EventId, "_Desc_1");
    ShowEventText(m_CollectBoxesTextDesc2, m_EventId, "_Desc_2");
    ShowEventText(m_PlayEventTextDesc3, m_EventId, "_Desc_3");
    // The ways of earning are the same in every hero event.
    ShowEventText(m_WinMultiplayerMatchHostTextDesc4, kSharedEvent, "_Desc_4");
    ShowEventText(m_WinMultiplayerMatchTextDesc5, kSharedEvent, "_Desc_5");
    ShowEventText(m_SuperChargeTextDesc6, kSharedEvent, "_Desc_6");
    ShowEventText(m_CompleteQuestTextDesc7, kSharedEvent, "_Desc_7");
    ShowEventText(m_WatchAdTextDesc8, kSharedEvent, "_Desc_8");
}

void HeroEventPopup::UpdateBoxCount()
{
    for (auto& gacha : m_CollectionDetails)
        gacha.UpdateCurrencyAmounts();
    for (auto& unlockable : m_Unlockables)
        unlockable.Update();
}

void HeroEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    for (auto& gacha : m_CollectionDetails)
        gacha.GachaPurchased(chest);
    UpdateBoxCount();
}
