#include "screens/events/OrlenneEventPopup.h"

#include "content/design/GameValues.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"
#include "store/Store.h"
#include "store/ads/AdsManager.h"

using namespace EventPopups;

REGISTER_COMPONENT(OrlenneEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void OrlenneEventGachas::Bind(Fields& f)
{
    f("m_Bar", m_Bar);
    f("m_CurrencyCountText", m_CurrencyCountText);
    f("m_CaseButtonImage", m_CaseButtonImage);
    f("m_WubAnimator", m_WubAnimator);
    f("m_CollectibleCurrency", m_CollectibleCurrency);
    f("m_ChestId", m_ChestId);
    f("m_SuperChestId", m_SuperChestId);
    f("m_RemoteCurrencyId", m_RemoteCurrencyId);
    f("m_HeroId", m_HeroId);
    f("m_GachaButton", m_GachaButton);
    f("m_SuperCaseParticle", m_SuperCaseParticle);
}

void OrlenneEventGachas::Init(const Ref<Node>& popupParticle, const Ref<Component>& popup)
{
    Connect(m_GachaButton, [popup, this] {
        if (popup)
            btnTigerCase_OnClick();
    });
    m_PopupParticle = popupParticle;
}

int OrlenneEventGachas::SoldChestId() const
{
    return HeroHasStars(m_HeroId, kSuperChestStars, false) ? m_SuperChestId : m_ChestId;
}

void OrlenneEventGachas::UpdateCurrencyAmounts()
{
    if (!GameValues::self || !AccountOrNull())
        return;
    const int chestId = SoldChestId();
    if (chestId == m_SuperChestId)
        SetShown(m_SuperCaseParticle, true);
    if (const auto cost = ChestCost(chestId))
        ShowCase({m_Bar, m_CurrencyCountText, m_CaseButtonImage, m_WubAnimator}, NetCurrency(m_RemoteCurrencyId), *cost,
                 GentleAlpha);
}

void OrlenneEventGachas::GachaPurchased(const SQL::Chests& chest)
{
    // The super chest is paid for in the event's currency too.
    if (chest.Id != m_ChestId && chest.Id != m_SuperChestId)
        return;
    LowerNetCurrency(m_RemoteCurrencyId, chest.Cost);
    UpdateCurrencyAmounts();
}

void OrlenneEventGachas::btnTigerCase_OnClick()
{
    const int balance = NetCurrency(m_RemoteCurrencyId).value_or(0);
    const int chestId = SoldChestId();
    if (const auto cost = ChestCost(chestId); cost && balance >= *cost)
        BuyChestOnSale(chestId);
}

void OrlenneEventUnlockables::Bind(Fields& f)
{
    f("m_InProgress", m_InProgress);
    f("m_Collect", m_Collect);
    f("m_Complete", m_Complete);
    f("m_ButtonCollect", m_ButtonCollect);
    f("m_Hero1", m_Hero1);
    f("m_HeroId1", m_HeroId1);
    f("m_Hero2", m_Hero2);
    f("m_HeroId2", m_HeroId2);
    f("m_Hero3", m_Hero3);
    f("m_HeroId3", m_HeroId3);
    f("m_LockImage1", m_LockImage1);
    f("m_LockImage2", m_LockImage2);
    f("m_LockImage3", m_LockImage3);
    f("m_SaleId", m_SaleId);
    f("m_RequiredStarLvl", m_RequiredStarLvl);
    f("m_ChestId", m_ChestId);
    f("m_RewardArrow", m_RewardArrow);
    f("m_StarContainer1", m_StarContainer1);
    f("m_StarContainer2", m_StarContainer2);
    f("m_StarContainer3", m_StarContainer3);
}

void OrlenneEventUnlockables::Init(const Ref<Node>& popupParticle, const Ref<Component>& popup)
{
    Connect(m_ButtonCollect, [popup, this] {
        if (popup)
            btnUnlockable_OnClick();
    });
    m_PopupParticle = popupParticle;
}

void OrlenneEventUnlockables::Update()
{
    if (SaleQualifies(m_SaleId))
        return SetCollect();

    const std::array goals{std::tuple(m_HeroId1, m_Hero1, m_LockImage1, m_StarContainer1),
                           std::tuple(m_HeroId2, m_Hero2, m_LockImage2, m_StarContainer2),
                           std::tuple(m_HeroId3, m_Hero3, m_LockImage3, m_StarContainer3)};
    int met = 0;
    for (const auto& [heroId, portrait, lock, stars] : goals) {
        if (HeroHasStars(heroId, m_RequiredStarLvl, false)) {
            LiteUpHero(portrait, lock, stars);
            ++met;
        }
    }
    if (met == std::ssize(goals))
        SetComplete();
}

void OrlenneEventUnlockables::SetCollect()
{
    ShowOnly(m_Collect, {m_InProgress, m_Complete});
    DisableImage(m_RewardArrow);
}

void OrlenneEventUnlockables::SetComplete()
{
    ShowOnly(m_Complete, {m_InProgress, m_Collect});
    DisableImage(m_RewardArrow);
}

void OrlenneEventUnlockables::btnUnlockable_OnClick()
{
    BuyChestOnSale(m_ChestId);
}

void OrlenneEventPopup::Bind(Fields& f)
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

void OrlenneEventPopup::OnCreate()
{
    RequalifySales();
    UpdateBoxCount();
    UpdateWatchAdButton();
    AdsManager::self->ManualAdVerified.Add(this, &OrlenneEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Add(this, &OrlenneEventPopup::Store_ChestPurchased);
    Connect(m_WatchAdButton, Guard(this, &OrlenneEventPopup::btnWatchAd_OnClick));
    for (auto& gacha : m_CollectionDetails)
        gacha.Init(m_PopupParticle, this);
    for (auto& unlockable : m_Unlockables)
        unlockable.Init(m_PopupParticle, this);
}

void OrlenneEventPopup::OnDestroy()
{
    AdsManager::self->ManualAdVerified.Remove(this, &OrlenneEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Remove(this, &OrlenneEventPopup::Store_ChestPurchased);
}

void OrlenneEventPopup::Localize()
{
    ShowEventText(m_TitleText, m_EventId, "_Title");
    ShowEventText(m_CompleteChallengeTextDesc1, m_EventId, "_Desc_1");
    ShowEventText(m_CollectBoxesTextDesc2, m_EventId, "_Desc_2");
    ShowEventText(m_PlayJessalyTextDesc3, m_EventId, "_Desc_3");
    ShowEventText(m_WinMultiplayerMatchHostTextDesc4, m_EventId, "_Desc_4");
    ShowEventText(m_WinMultiplayerMatchTextDesc5, m_EventId, "_Desc_5");
    ShowEventText(m_SuperChargeTextDesc6, m_EventId, "_Desc_6");
    ShowEventText(m_CompleteQuestTextDesc7, m_EventId, "_Desc_7");
    ShowEventText(m_WatchAdTextDesc8, m_EventId, "_Desc_8");
}

void OrlenneEventPopup::UpdateBoxCount()
{
    for (auto& gacha : m_CollectionDetails)
        gacha.UpdateCurrencyAmounts();
    for (auto& unlockable : m_Unlockables)
        unlockable.Update();
}

void OrlenneEventPopup::UpdateWatchAdButton()
{
    ShowWatchAd(m_WatchAdButton, m_AdWatchCount);
}

void OrlenneEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    if (std::ranges::count(kCaseChests, chest.Id) > 0) {
        for (auto& gacha : m_CollectionDetails)
            gacha.GachaPurchased(chest);
    } else if (std::ranges::count(kUnlockableChests, chest.Id) > 0) {
        for (auto& unlockable : m_Unlockables)
            unlockable.Update();
    }
}

void OrlenneEventPopup::AdsManager_ManualAdVerified()
{
    UpdateBoxCount();
    UpdateWatchAdButton();
}

void OrlenneEventPopup::btnWatchAd_OnClick()
{
    WatchAd();
}

void OrlenneEventPopup::OnUpdate()
{
    ShowTimeLeft(m_TimeLeftText, m_EventId);
    FollowRewardsQueue(m_PopupParticle, m_CollectionDetails);
}
