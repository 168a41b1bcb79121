#include "screens/events/IlverasReturnEventPopup.h"

#include "content/design/GameValues.h"
#include "engine/core/Reversed.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"
#include "store/Store.h"
#include "store/ads/AdsManager.h"

using namespace EventPopups;

REGISTER_COMPONENT(IlverasReturnEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void IlverasReturnEventGachas::Bind(Fields& f)
{
    f("m_InProgress", m_InProgress);
    f("m_Complete", m_Complete);
    f("m_Bar", m_Bar);
    f("m_CurrencyCountText", m_CurrencyCountText);
    f("m_CaseButtonImage", m_CaseButtonImage);
    f("m_GachaButton", m_GachaButton);
    f("m_WubAnimator", m_WubAnimator);
    f("m_ChestId", m_ChestId);
    f("m_SaleId", m_SaleId);
    f("m_SuperChestId", m_SuperChestId);
    f("m_RemoteCurrencyId", m_RemoteCurrencyId);
    f("m_HeroId", m_HeroId);
    f("m_CompleteGachaText", m_CompleteGachaText);
    f("m_SuperCaseParticle", m_SuperCaseParticle);
}

void IlverasReturnEventGachas::Init(const Ref<Node>& popupParticle, IlverasReturnEventPopup& popup)
{
    m_Parent = &popup;
    // The case is the button's only action, whatever the template had put there.
    Connect(m_GachaButton, [parent = m_Parent, this] {
        if (parent)
            OnCaseButton();
    });
    if (m_CompleteGachaText)
        m_CompleteGachaText->SetText(EventText(kSharedEvent, "_Complete"));
    m_PopupParticle = popupParticle;
}

bool IlverasReturnEventGachas::HeroStarLevelCheck(int heroId)
{
    return HeroHasStars(heroId, kSuperChestStars, false);
}

int IlverasReturnEventGachas::SoldChestId() const
{
    return m_SuperChestId > 0 && HeroStarLevelCheck(m_HeroId) ? m_SuperChestId : m_ChestId;
}

void IlverasReturnEventGachas::UpdateCurrencyAmounts()
{
    if (!GameValues::self || !AccountOrNull())
        return;
    const int chestId = SoldChestId();
    if (chestId == m_SuperChestId)
        SetShown(m_SuperCaseParticle, true);
    if (const auto cost = ChestCost(chestId))
        ShowCase({m_Bar, m_CurrencyCountText, m_CaseButtonImage, m_WubAnimator}, NetCurrency(m_RemoteCurrencyId), *cost,
                 SteepAlpha);
}

void IlverasReturnEventGachas::ChestQualificationCheck()
{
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
    if (m_Parent)
        m_Parent->m_CurrencyCountDirty = true;
}

void IlverasReturnEventGachas::OnCaseButton()
{
    const auto balance = NetCurrency(m_RemoteCurrencyId);
    const int chestId = SoldChestId();
    const auto cost = ChestCost(chestId);
    if (balance && cost && *balance >= *cost)
        BuyChestOnSale(chestId);
}

void IlverasReturnEventUnlockables::Bind(Fields& f)
{
    f("m_InProgress", m_InProgress);
    f("m_Collect", m_Collect);
    f("m_Complete", m_Complete);
    f("m_ButtonCollect", m_ButtonCollect);
    f("m_Hero1", m_Hero1);
    f("m_Hero2", m_Hero2);
    f("m_Hero3", m_Hero3);
    f("m_HeroId1", m_HeroId1);
    f("m_HeroId2", m_HeroId2);
    f("m_HeroId3", m_HeroId3);
    f("m_LockImage1", m_LockImage1);
    f("m_LockImage2", m_LockImage2);
    f("m_LockImage3", m_LockImage3);
    f("m_StarContainer1", m_StarContainer1);
    f("m_StarContainer2", m_StarContainer2);
    f("m_StarContainer3", m_StarContainer3);
    f("m_SaleId", m_SaleId);
    f("m_RequiredStarLvl", m_RequiredStarLvl);
    f("m_ChestId", m_ChestId);
    f("m_RewardArrow", m_RewardArrow);
}

void IlverasReturnEventUnlockables::Init(const Ref<Node>& popupParticle)
{
    Connect(m_ButtonCollect, [this, button = m_ButtonCollect] {
        if (button)
            btnUnlockable_OnClick();
    });
    m_PopupParticle = popupParticle;
}

bool IlverasReturnEventUnlockables::HeroStarLevelCheck(int heroId) const
{
    return HeroHasStars(heroId, m_RequiredStarLvl, false);
}

void IlverasReturnEventUnlockables::Update()
{
    if (SaleQualifies(m_SaleId))
        return SetCollect();

    const std::array goals{std::tuple(m_HeroId1, m_Hero1, m_LockImage1, m_StarContainer1),
                           std::tuple(m_HeroId2, m_Hero2, m_LockImage2, m_StarContainer2),
                           std::tuple(m_HeroId3, m_Hero3, m_LockImage3, m_StarContainer3)};
    int reached = 0;
    for (const auto& [heroId, portrait, lock, stars] : goals) {
        if (HeroStarLevelCheck(heroId)) {
            LiteUpHero(portrait, lock, stars);
            ++reached;
        }
    }
    if (reached == std::ssize(goals))
        SetComplete();
}

void IlverasReturnEventUnlockables::SetCollect()
{
    ShowOnly(m_Collect, {m_InProgress, m_Complete});
    DisableImage(m_RewardArrow);
}

void IlverasReturnEventUnlockables::SetComplete()
{
    ShowOnly(m_Complete, {m_InProgress, m_Collect});
    DisableImage(m_RewardArrow);
}

void IlverasReturnEventUnlockables::btnUnlockable_OnClick()
{
    if (AccountOrNull())
        BuyChestOnSale(m_ChestId);
}

void IlverasReturnEventPopup::Bind(Fields& f)
{
    f("m_EventId", m_EventId);
    f("m_PopupParticle", m_PopupParticle);
    f("m_TitleText", m_TitleText);
    f("m_CompleteChallengeTextDesc1", m_CompleteChallengeTextDesc1);
    f("m_TimeLeftText", m_TimeLeftText);
    f("m_WinMultiplayerMatchHostTextDesc4", m_WinMultiplayerMatchHostTextDesc4);
    f("m_WinMultiplayerMatchTextDesc5", m_WinMultiplayerMatchTextDesc5);
    f("m_SuperChargeTextDesc6", m_SuperChargeTextDesc6);
    f("m_CompleteQuestTextDesc7", m_CompleteQuestTextDesc7);
    f("m_WatchAdTextDesc8", m_WatchAdTextDesc8);
    f("m_CollectBoxesTextDesc2", m_CollectBoxesTextDesc2);
    f("m_PlayJessalyTextDesc3", m_PlayJessalyTextDesc3);
    f("m_AdWatchCount", m_AdWatchCount);
    f("m_WatchAdButton", m_WatchAdButton);
    f("m_CollectionDetails", m_CollectionDetails);
    f("m_Unlockables", m_Unlockables);
}

void IlverasReturnEventPopup::OnCreate()
{
    RequalifySales();
    UpdateBoxCount();
    UpdateWatchAdButton();
    RegisterEventHandlers();
    Connect(m_WatchAdButton, Guard(this, &IlverasReturnEventPopup::btnWatchAd_OnClick));
    for (auto& gacha : Reversed(m_CollectionDetails))
        gacha.Init(m_PopupParticle, *this);
    for (auto& unlockable : Reversed(m_Unlockables))
        unlockable.Init(m_PopupParticle);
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

void IlverasReturnEventPopup::UpdateWatchAdButton()
{
    ShowWatchAd(m_WatchAdButton, m_AdWatchCount);
}

void IlverasReturnEventPopup::RegisterEventHandlers()
{
    AdsManager::self->ManualAdVerified.Add(this, &IlverasReturnEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Add(this, &IlverasReturnEventPopup::Store_ChestPurchased);
}

void IlverasReturnEventPopup::UnRegisterEventHandlers()
{
    AdsManager::self->ManualAdVerified.Remove(this, &IlverasReturnEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Remove(this, &IlverasReturnEventPopup::Store_ChestPurchased);
}

void IlverasReturnEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    if (chest.Id != kCaseChest && chest.Id != kSuperCaseChest)
        return;
    for (auto& gacha : Reversed(m_CollectionDetails))
        gacha.GachaPurchased(chest);
}

void IlverasReturnEventPopup::AdsManager_ManualAdVerified()
{
    UpdateBoxCount();
    UpdateWatchAdButton();
}

void IlverasReturnEventPopup::btnWatchAd_OnClick()
{
    WatchAd();
}

void IlverasReturnEventPopup::OnUpdate()
{
    if (std::exchange(m_CurrencyCountDirty, false))
        UpdateBoxCount();
    UpdateTimeLeft();
    UpdateParticleEffect();
}

void IlverasReturnEventPopup::UpdateTimeLeft()
{
    ShowTimeLeft(m_TimeLeftText, m_EventId);
}

void IlverasReturnEventPopup::UpdateParticleEffect()
{
    SetShown(m_PopupParticle, !RewardsPopupQueued());
}
