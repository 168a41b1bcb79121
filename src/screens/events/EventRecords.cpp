/*
 * Implements the case and reward records that the hero event popups build on. Bind ties the fields
 * to their names in the template; the popup's particle is left out there, since the popup sets it.
 * A case draws and buys through the shared event helpers, and a reward moves to its collect or
 * complete state and passes clicks on its collect button to the given action.
 */
#include "screens/events/EventRecords.h"

#include "content/design/GameValues.h"
#include "engine/animation/Animator.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

using namespace EventPopups;

void EventCaseFields::Bind(Fields& f)
{
    f("m_Bar", m_Bar);
    f("m_CurrencyCountText", m_CurrencyCountText);
    f("m_CaseButtonImage", m_CaseButtonImage);
    f("m_WubAnimator", m_WubAnimator);
    f("m_GachaButton", m_GachaButton);
    f("m_ChestId", m_ChestId);
    f("m_SuperChestId", m_SuperChestId);
    f("m_RemoteCurrencyId", m_RemoteCurrencyId);
    f("m_HeroId", m_HeroId);
    f("m_SuperCaseParticle", m_SuperCaseParticle);
}

void EventCaseFields::ShowSold(int chestId, CaseAlpha alpha) const
{
    if (!GameValues::self || !AccountOrNull())
        return;
    // Only turns the particle on; for another chest it is left as it is.
    if (chestId == m_SuperChestId)
        SetShown(m_SuperCaseParticle, true);
    if (const auto cost = ChestCost(chestId))
        ShowCase(View(), NetCurrency(m_RemoteCurrencyId), *cost, alpha);
}

void EventCaseFields::BuyIfAffordable(int chestId) const
{
    const auto balance = NetCurrency(m_RemoteCurrencyId);
    const auto cost = ChestCost(chestId);
    // A balance equal to the price is enough, and a missing balance or design row buys nothing.
    if (balance && cost && *balance >= *cost)
        BuyChestOnSale(chestId);
}

void EventUnlockableFields::Bind(Fields& f)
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
    f("m_StarContainer1", m_StarContainer1);
    f("m_StarContainer2", m_StarContainer2);
    f("m_StarContainer3", m_StarContainer3);
    f("m_SaleId", m_SaleId);
    f("m_RequiredStarLvl", m_RequiredStarLvl);
    f("m_ChestId", m_ChestId);
    f("m_RewardArrow", m_RewardArrow);
}

std::array<EventUnlockableFields::Goal, 3> EventUnlockableFields::Goals() const
{
    // The order must match the unpacking in LightUpGoals. Lock and star frame have one type, so
    // swapping them would compile and make LiteUpHero disable the frame instead of the lock.
    return {Goal(m_HeroId1, m_Hero1, m_LockImage1, m_StarContainer1),
            Goal(m_HeroId2, m_Hero2, m_LockImage2, m_StarContainer2),
            Goal(m_HeroId3, m_Hero3, m_LockImage3, m_StarContainer3)};
}

void EventUnlockableFields::SetCollect()
{
    ShowOnly(m_Collect, {m_InProgress, m_Complete});
    DisableImage(m_RewardArrow);
}

void EventUnlockableFields::SetComplete()
{
    ShowOnly(m_Complete, {m_InProgress, m_Collect});
    DisableImage(m_RewardArrow);
}

void EventUnlockableFields::ConnectCollect(const Ref<Component>& owner, std::function<void()> collect)
{
    Connect(m_ButtonCollect, [owner, collect = std::move(collect)] {
        // Tested at the click and not when connecting, in case the owner is gone by then.
        if (owner)
            collect();
    });
}
