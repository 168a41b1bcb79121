/*
 * Runs the tourney event's popup, with cases bought in an event currency and rewards that open
 * through hero stars. Purchases are sorted by two fixed lists of chest ids: a case chest goes to
 * the cases, each of which lowers and redraws its own balance, and a reward chest makes the
 * rewards check their state again. UpdateBoxCount is the full redraw of both groups and is not
 * used for purchases.
 */
#include "screens/events/OrlenneEventPopup.h"

#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace EventPopups;

REGISTER_COMPONENT(OrlenneEventPopup);

namespace {

constexpr int kSuperChestStars = 5;

} // namespace

void OrlenneEventGachas::Bind(Fields& f)
{
    EventCaseFields::Bind(f);
    f("m_CollectibleCurrency", m_CollectibleCurrency);
}

void OrlenneEventGachas::Init(const Ref<Node>& popupParticle, const Ref<Component>& popup)
{
    // The handler holds its own copy of the popup reference but only the plain address of this
    // entry, so the popup's vector must keep its elements in place after Init.
    Connect(m_GachaButton, [popup, this] {
        if (popup)
            btnTigerCase_OnClick();
    });
    m_PopupParticle = popupParticle;
}

int OrlenneEventGachas::SoldChestId() const
{
    // The super chest's id is used as it stands, without a test for an unset one, so a case whose
    // hero can reach five stars needs a valid m_SuperChestId in its data.
    return HeroHasStars(m_HeroId, kSuperChestStars, false) ? m_SuperChestId : m_ChestId;
}

void OrlenneEventGachas::UpdateCurrencyAmounts()
{
    ShowSold(SoldChestId(), GentleAlpha);
}

void OrlenneEventGachas::GachaPurchased(const SQL::Chests& chest)
{
    // The super chest is paid for in the event's currency too.
    if (chest.Id != m_ChestId && chest.Id != m_SuperChestId)
        return;
    LowerNetCurrency(m_RemoteCurrencyId, chest.Cost);
    // The case redraws itself here because the popup does nothing more after handing out a case
    // purchase.
    UpdateCurrencyAmounts();
}

void OrlenneEventGachas::btnTigerCase_OnClick()
{
    BuyIfAffordable(SoldChestId());
}

void OrlenneEventUnlockables::Init(const Ref<Node>& popupParticle, const Ref<Component>& popup)
{
    ConnectCollect(popup, [this] { btnUnlockable_OnClick(); });
    m_PopupParticle = popupParticle;
}

void OrlenneEventUnlockables::Update()
{
    // A qualifying sale wins over the star goals, so a reward whose heroes are all raised still
    // shows as collectable while its sale qualifies.
    if (SaleQualifies(m_SaleId))
        return SetCollect();
    // Every slot is a goal; an id without a hero never meets it.
    const int met = LightUpGoals([this](int heroId) { return HeroHasStars(heroId, m_RequiredStarLvl, false); });
    // Completion needs every slot: if Goals() has three and one is empty, at most 2 are met and
    // SetComplete is not reached.
    if (met == std::ssize(Goals()))
        SetComplete();
}

void OrlenneEventUnlockables::btnUnlockable_OnClick()
{
    BuyChestOnSale(m_ChestId);
}

void OrlenneEventPopup::Bind(Fields& f)
{
    CaseEventPopup::Bind(f);
    f("m_PlayJessalyTextDesc3", m_PlayJessalyTextDesc3);
    f("m_CollectionDetails", m_CollectionDetails);
    f("m_Unlockables", m_Unlockables);
}

void OrlenneEventPopup::InitEntries()
{
    for (auto& gacha : m_CollectionDetails)
        gacha.Init(m_PopupParticle, this);
    for (auto& unlockable : m_Unlockables)
        unlockable.Init(m_PopupParticle, this);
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

void OrlenneEventPopup::Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails&)
{
    // A new chest must be entered in the matching list in the header, or its purchase changes
    // nothing on screen. Chest 55 reaches the cases, 53 refreshes the rewards, and 51 is in
    // neither list and is ignored.
    if (std::ranges::count(kCaseChests, chest.Id) > 0) {
        for (auto& gacha : m_CollectionDetails)
            gacha.GachaPurchased(chest);
    } else if (std::ranges::count(kUnlockableChests, chest.Id) > 0) {
        for (auto& unlockable : m_Unlockables)
            unlockable.Update();
    }
}
