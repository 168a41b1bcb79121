#pragma once

#include "app/Prelude.h"
#include "screens/events/EventPopupParts.h"

#include <array>
#include <tuple>

/// The fields that the case records of every hero event popup have, as the template sets them.
struct EventCaseFields {
    Ref<engine::Image> m_Bar;
    Ref<engine::Text> m_CurrencyCountText;
    Ref<engine::Image> m_CaseButtonImage;
    Ref<engine::Animator> m_WubAnimator;
    Ref<engine::Button> m_GachaButton;
    int m_ChestId = 0;
    int m_SuperChestId = 0;
    int m_RemoteCurrencyId = 0;
    int m_HeroId = 0;
    Ref<Node> m_SuperCaseParticle;
    /// The popup's particle, set by the popup.
    Ref<Node> m_PopupParticle;

    EventPopups::CaseView View() const { return {m_Bar, m_CurrencyCountText, m_CaseButtonImage, m_WubAnimator}; }
    /// Shows the chest's price against the balance, and the super-case particle when the super chest is sold.
    void ShowSold(int chestId, EventPopups::CaseAlpha alpha) const;
    /// Buys the chest when the balance pays for it.
    void BuyIfAffordable(int chestId) const;

    void Bind(Fields& f);
};

/// The fields that the reward records of every hero event popup have: three hero goals, three states, the sale and
/// the chest.
struct EventUnlockableFields {
    Ref<Node> m_InProgress;
    Ref<Node> m_Collect;
    Ref<Node> m_Complete;
    Ref<engine::Button> m_ButtonCollect;
    Ref<Node> m_Hero1;
    int m_HeroId1 = 0;
    Ref<Node> m_Hero2;
    int m_HeroId2 = 0;
    Ref<Node> m_Hero3;
    int m_HeroId3 = 0;
    Ref<engine::Image> m_LockImage1;
    Ref<engine::Image> m_LockImage2;
    Ref<engine::Image> m_LockImage3;
    Ref<engine::Image> m_StarContainer1;
    Ref<engine::Image> m_StarContainer2;
    Ref<engine::Image> m_StarContainer3;
    int m_SaleId = 0;
    int m_RequiredStarLvl = 0;
    int m_ChestId = 0;
    Ref<engine::Image> m_RewardArrow;
    /// The popup's particle, set by the popup.
    Ref<Node> m_PopupParticle;

    using Goal = std::tuple<int, Ref<Node>, Ref<engine::Image>, Ref<engine::Image>>;
    /// Each slot's hero id, portrait, lock and star frame.
    std::array<Goal, 3> Goals() const;
    /// Lights up the portrait of each goal that `met` finds reached, and counts them.
    template <class Met>
    int LightUpGoals(Met met) const
    {
        int reached = 0;
        for (const auto& [heroId, portrait, lock, stars] : Goals()) {
            if (met(heroId)) {
                EventPopups::LiteUpHero(portrait, lock, stars);
                ++reached;
            }
        }
        return reached;
    }

    void SetCollect();
    void SetComplete();
    /// Makes the collect button collect while `owner` lives.
    void ConnectCollect(const Ref<Component>& owner, std::function<void()> collect);

    void Bind(Fields& f);
};
