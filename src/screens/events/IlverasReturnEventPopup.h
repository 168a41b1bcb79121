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

class IlverasReturnEventPopup;

/// One case of the homecoming event: the balance of its currency against its price, and its purchase. A better chest
/// is sold in its place once the case's hero has five stars.
struct IlverasReturnEventGachas {
    Ref<Node> m_InProgress;
    Ref<Node> m_Complete;
    Ref<engine::Image> m_Bar;
    Ref<engine::Text> m_CurrencyCountText;
    Ref<engine::Image> m_CaseButtonImage;
    Ref<engine::Button> m_GachaButton;
    Ref<engine::Animator> m_WubAnimator;
    int m_ChestId = 0;
    int m_SaleId = 0;
    int m_SuperChestId = 0;
    int m_RemoteCurrencyId = 0;
    int m_HeroId = 0;
    Ref<engine::Text> m_CompleteGachaText;
    Ref<Node> m_SuperCaseParticle;
    Ref<IlverasReturnEventPopup> m_Parent;
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle, IlverasReturnEventPopup& popup);
    void UpdateCurrencyAmounts();
    static bool HeroStarLevelCheck(int heroId);
    void ChestQualificationCheck();
    void SetComplete();
    void GachaPurchased(const SQL::Chests& chest);
    void OnCaseButton();

    void Bind(Fields& f);

private:
    int SoldChestId() const;
};

/// One reward of the homecoming event: three heroes to raise to a star level, then the reward to collect while its sale
/// runs.
struct IlverasReturnEventUnlockables {
    Ref<Node> m_InProgress;
    Ref<Node> m_Collect;
    Ref<Node> m_Complete;
    Ref<engine::Button> m_ButtonCollect;
    Ref<Node> m_Hero1;
    Ref<Node> m_Hero2;
    Ref<Node> m_Hero3;
    int m_HeroId1 = 0;
    int m_HeroId2 = 0;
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
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle);
    void Update();
    void SetCollect();
    void SetComplete();
    bool HeroStarLevelCheck(int heroId) const;
    void btnUnlockable_OnClick();

    void Bind(Fields& f);
};

/// The popup of the homecoming event: its texts and time left, the watch-an-ad offer, the cases and the rewards.
class IlverasReturnEventPopup : public Component {
public:
    /// The cases of the event, whose purchases the popup hands to its cases.
    static constexpr int kCaseChest = 58;
    static constexpr int kSuperCaseChest = 59;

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
    std::vector<IlverasReturnEventGachas> m_CollectionDetails;
    std::vector<IlverasReturnEventUnlockables> m_Unlockables;
    bool m_CurrencyCountDirty = false;

    void Localize();
    void UpdateBoxCount();
    void UpdateWatchAdButton();
    void RegisterEventHandlers();
    void UnRegisterEventHandlers();
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details);
    void AdsManager_ManualAdVerified();
    void btnWatchAd_OnClick();
    void UpdateTimeLeft();
    void UpdateParticleEffect();

    void Bind(Fields& f) override;

protected:
    void OnCreate() override;
    void OnStart() override { Localize(); }
    void OnUpdate() override;
    void OnDestroy() override { UnRegisterEventHandlers(); }
};
