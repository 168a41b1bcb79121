#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"

#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class Text;
} // namespace engine

namespace Quorvane::Sales {
struct PurchaseDetails;
}

/// One case of the tourney event, the older form of a hero event's case.
struct OrlenneEventGachas {
    Ref<engine::Image> m_Bar;
    Ref<engine::Text> m_CurrencyCountText;
    Ref<engine::Image> m_CaseButtonImage;
    Ref<engine::Animator> m_WubAnimator;
    Ref<engine::Image> m_CollectibleCurrency;
    int m_ChestId = 0;
    int m_SuperChestId = 0;
    int m_RemoteCurrencyId = 0;
    int m_HeroId = 0;
    Ref<engine::Button> m_GachaButton;
    Ref<Node> m_SuperCaseParticle;
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle, const Ref<Component>& popup);
    void UpdateCurrencyAmounts();
    void GachaPurchased(const SQL::Chests& chest);
    void btnTigerCase_OnClick();

    void Bind(Fields& f);

private:
    int SoldChestId() const;
};

/// One reward of the tourney event: three heroes to raise to a star level, then the reward to collect while its sale
/// runs.
struct OrlenneEventUnlockables {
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
    int m_SaleId = 0;
    int m_RequiredStarLvl = 0;
    int m_ChestId = 0;
    Ref<engine::Image> m_RewardArrow;
    Ref<engine::Image> m_StarContainer1;
    Ref<engine::Image> m_StarContainer2;
    Ref<engine::Image> m_StarContainer3;
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle, const Ref<Component>& popup);
    void Update();
    void SetCollect();
    void SetComplete();
    void btnUnlockable_OnClick();

    void Bind(Fields& f);
};

/// The popup of the tourney event, an older copy of the hero event's popup with its chests fixed.
class OrlenneEventPopup : public Component {
public:
    static constexpr std::array kCaseChests{46, 48, 50, 55, 56, 57};
    static constexpr std::array kUnlockableChests{52, 53, 54};

    int m_EventId = 0;
    Ref<Node> m_PopupParticle;
    Ref<engine::Text> m_TitleText;
    Ref<engine::Text> m_CompleteChallengeTextDesc1;
    Ref<engine::Text> m_TimeLeftText;
    Ref<engine::Text> m_WinMultiplayerMatchHostTextDesc4;
    Ref<engine::Text> m_WinMultiplayerMatchTextDesc5;
    Ref<engine::Text> m_SuperChargeTextDesc6;
    Ref<engine::Text> m_CompleteQuestTextDesc7;
    Ref<engine::Text> m_WatchAdTextDesc8;
    Ref<engine::Text> m_CollectBoxesTextDesc2;
    Ref<engine::Text> m_PlayJessalyTextDesc3;
    Ref<engine::Text> m_AdWatchCount;
    Ref<engine::Button> m_WatchAdButton;
    std::vector<OrlenneEventGachas> m_CollectionDetails;
    std::vector<OrlenneEventUnlockables> m_Unlockables;

    void Localize();
    void UpdateBoxCount();
    void UpdateWatchAdButton();
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details);
    void AdsManager_ManualAdVerified();
    void btnWatchAd_OnClick();

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnStart() override { Localize(); }
    void OnUpdate() override;
    void OnDestroy() override;
};
