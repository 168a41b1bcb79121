#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
} // namespace engine

namespace Quorvane::Sales {
struct PurchaseDetails;
}

/// The popup of the ribbon fair, an older event popup with its ids fixed: one case bought with ribbons, and two
/// offers that open once enough ribbons have been earned in all.
class PardaloEventPopup : public Component {
public:
    static constexpr int kCurrency = 2;
    static constexpr int kCaseChest = 41;
    static constexpr int kHero = 13;
    static constexpr int kOccasion = 13;

    /// A tier offer: its chest, the sale that makes it collectable, the total it needs and the star level of the hero
    /// that completes it.
    struct Offer {
        int chestId;
        int saleId;
        int total;
        int starLevel;
    };
    static constexpr Offer kOffer1{44, 21, 8500, 4};
    static constexpr Offer kOffer2{45, 22, 20000, 5};

    Ref<engine::Text> m_TitleText;
    Ref<engine::Text> m_CompleteChallengeText;
    Ref<engine::Text> m_WinMultiplayerMatchHostText;
    Ref<engine::Text> m_WinMultiplayerMatchText;
    Ref<engine::Text> m_CollectBoxesText;
    Ref<engine::Text> m_PlayPardaloText;
    Ref<engine::Text> m_TimeLeftText;
    Ref<engine::Text> m_BoxCountText;
    Ref<engine::Image> m_Bar;
    Ref<engine::Image> m_PardaloCaseButtonImage;
    Ref<engine::Animator> m_NewWubAnimator;
    Ref<Node> m_Amberlyce1Container;
    Ref<Node> m_Amberlyce1CollectRewardContainer;
    Ref<Node> m_Amberlyce1DisabledContainer;
    Ref<engine::Text> m_Amberlyce1TotalBoxCount;
    Ref<Node> m_Amberlyce2Container;
    Ref<Node> m_Amberlyce2CollectRewardContainer;
    Ref<Node> m_Amberlyce2DisabledContainer;
    Ref<engine::Text> m_Amberlyce2TotalBoxCount;
    /// The buttons whose actions are the case and the two offers.
    Ref<engine::Button> m_CaseButton;
    Ref<engine::Button> m_Amberlyce1Button;
    Ref<engine::Button> m_Amberlyce2Button;

    void Localize();
    void UpdateBoxCount();
    void UpdateTimeLeft();
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details);
    void SetReady(int offer);
    void SetComplete(int offer);
    void SetInProgress(int offer);
    void btnCase_OnClick();
    void btnAmberlyce1_OnClick();
    void btnAmberlyce2_OnClick();

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnStart() override { Localize(); }
    void OnUpdate() override { UpdateTimeLeft(); }
    void OnDestroy() override;

private:
    /// The in-progress, ready and complete containers of offer 1 or 2.
    std::array<Ref<Node>, 3> Containers(int offer) const;
    void UpdateCase();
    void UpdateOffer(int offer, const Offer& rules, const Ref<engine::Text>& totalText);
    static void Collect(const Offer& rules);
};
