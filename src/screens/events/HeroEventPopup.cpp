#include "screens/events/HeroEventPopup.h"

#include "content/design/GameValues.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"
#include "store/Store.h"
#include "store/ads/AdsManager.h"

using namespace EventPopups;

REGISTER_COMPONENT(HeroEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void HeroEventGachas::Bind(Fields& f)
{
    f("m_Name", m_Name);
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

void HeroEventGachas::Init(const Ref<Node>& popupParticle, HeroEventPopup& popup)
{
    m_Parent = &popup;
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

int HeroEventGachas::SoldChestId() const
{
    return m_SuperChestId >= 1 && HeroStarLevelCheck(m_HeroId) ? m_SuperChestId : m_ChestId;
}

void HeroEventGachas::UpdateCurrencyAmounts()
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

void HeroEventGachas::GachaPurchased(const SQL::Chests& chest)
{
    if (chest.Id == m_ChestId || chest.Id == m_SuperChestId)
        LowerNetCurrency(m_RemoteCurrencyId, chest.Cost);
}

void HeroEventGachas::btnTigerCase_OnClick()
{
    const int balance = NetCurrency(m_RemoteCurrencyId).value_or(0);
    const int chestId = SoldChestId();
    if (const auto cost = ChestCost(chestId); cost && balance >= *cost)
        BuyChestOnSale(chestId);
}

void HeroEventUnlockables::Bind(Fields& f)
{
    f("m_Name", m_Name);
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
    f("m_CheckMarkImage1", m_CheckMarkImage1);
    f("m_CheckMarkImage2", m_CheckMarkImage2);
    f("m_CheckMarkImage3", m_CheckMarkImage3);
    f("m_SaleId", m_SaleId);
    f("m_RequiredStarLvl", m_RequiredStarLvl);
    f("m_ChestId", m_ChestId);
    f("m_CurrencyCheckImage", m_CurrencyCheckImage);
    f("m_RemoteCurrencyId", m_RemoteCurrencyId);
    f("m_TotalRemoteCurrency", m_TotalRemoteCurrency);
    f("m_ReqRemoteCurrencyText", m_ReqRemoteCurrencyText);
    f("m_RewardArrow", m_RewardArrow);
    f("m_StarContainer1", m_StarContainer1);
    f("m_StarContainer2", m_StarContainer2);
    f("m_StarContainer3", m_StarContainer3);
}

void HeroEventUnlockables::Init(const Ref<Node>& popupParticle, HeroEventPopup& popup)
{
    Connect(m_ButtonCollect, [parent = Ref(&popup), this] {
        if (parent)
            btnUnlockable_OnClick();
    });
    m_PopupParticle = popupParticle;
}

void HeroEventUnlockables::Update()
{
    const int total = TotalCurrency(m_RemoteCurrencyId).value_or(0);
    ShowText(m_ReqRemoteCurrencyText, Format("{0}/{1}", total, m_TotalRemoteCurrency));
    const bool totalReached = total >= m_TotalRemoteCurrency;
    if (SaleQualifies(m_SaleId) && totalReached)
        return SetCollect();

    // A slot without a hero has no goal, and counts as met.
    const auto goalMet = [this](int heroId) { return heroId < 1 || HeroHasStars(heroId, m_RequiredStarLvl, true); };
    const std::array goals{std::tuple(m_HeroId1, m_Hero1, m_LockImage1, m_StarContainer1),
                           std::tuple(m_HeroId2, m_Hero2, m_LockImage2, m_StarContainer2),
                           std::tuple(m_HeroId3, m_Hero3, m_LockImage3, m_StarContainer3)};
    for (const auto& [heroId, portrait, lock, stars] : goals) {
        if (heroId >= 1 && goalMet(heroId))
            LiteUpHero(portrait, lock, stars);
    }
    if (m_HeroId3 >= 1 && !goalMet(m_HeroId3))
        return;
    const bool firstMet = goalMet(m_HeroId1) && (m_HeroId1 < 1 || totalReached);
    if (firstMet && goalMet(m_HeroId2))
        SetComplete();
}

void HeroEventUnlockables::SetCollect()
{
    ShowOnly(m_Collect, {m_InProgress, m_Complete});
    DisableImage(m_RewardArrow);
}

void HeroEventUnlockables::SetComplete()
{
    ShowOnly(m_Complete, {m_InProgress, m_Collect});
    DisableImage(m_RewardArrow);
}

void HeroEventUnlockables::btnUnlockable_OnClick()
{
    BuyChestOnSale(m_ChestId);
}

void HeroEventPopup::Bind(Fields& f)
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
    f("m_PlayEventTextDesc3", m_PlayEventTextDesc3);
    f("m_AdWatchCount", m_AdWatchCount);
    f("m_WatchAdButton", m_WatchAdButton);
    f("m_CollectionDetails", m_CollectionDetails);
    f("m_Unlockables", m_Unlockables);
}

void HeroEventPopup::OnCreate()
{
    RequalifySales();
    UpdateBoxCount();
    UpdateWatchAdButton();
    AdsManager::self->ManualAdVerified.Add(this, &HeroEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Add(this, &HeroEventPopup::Store_ChestPurchased);
    Connect(m_WatchAdButton, Guard(this, &HeroEventPopup::btnWatchAd_OnClick));
    for (auto& gacha : m_CollectionDetails)
        gacha.Init(m_PopupParticle, *this);
    for (auto& unlockable : m_Unlockables)
        unlockable.Init(m_PopupParticle, *this);
}

void HeroEventPopup::OnDestroy()
{
    AdsManager::self->ManualAdVerified.Remove(this, &HeroEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Remove(this, &HeroEventPopup::Store_ChestPurchased);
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

void HeroEventPopup::UpdateWatchAdButton()
{
    ShowWatchAd(m_WatchAdButton, m_AdWatchCount);
}

void HeroEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    for (auto& gacha : m_CollectionDetails)
        gacha.GachaPurchased(chest);
    UpdateBoxCount();
}

void HeroEventPopup::AdsManager_ManualAdVerified()
{
    UpdateBoxCount();
    UpdateWatchAdButton();
}

void HeroEventPopup::btnWatchAd_OnClick()
{
    WatchAd();
}

void HeroEventPopup::OnUpdate()
{
    ShowTimeLeft(m_TimeLeftText, m_EventId);
    FollowRewardsQueue(m_PopupParticle, m_CollectionDetails);
}
