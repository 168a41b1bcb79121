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

class HeroEventPopup;

/// One case of a hero event: the balance of its currency against its price, and its purchase. A super chest is sold
/// in its place once the featured hero has five stars.
struct HeroEventGachas {
    std::string m_Name;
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
    Ref<HeroEventPopup> m_Parent;
    Ref<Node> m_SuperCaseParticle;
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle, HeroEventPopup& popup);
    void UpdateCurrencyAmounts();
    static bool HeroStarLevelCheck(int heroId);
    void GachaPurchased(const SQL::Chests& chest);
    void btnTigerCase_OnClick();

    void Bind(Fields& f);

private:
    int SoldChestId() const;
};

/// One reward of a hero event: up to three heroes to raise to a star level and a currency total to earn, then the
/// reward to collect through its sale.
struct HeroEventUnlockables {
    std::string m_Name;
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
    Ref<engine::Image> m_CheckMarkImage1;
    Ref<engine::Image> m_CheckMarkImage2;
    Ref<engine::Image> m_CheckMarkImage3;
    int m_SaleId = 0;
    int m_RequiredStarLvl = 0;
    int m_ChestId = 0;
    Ref<engine::Image> m_CurrencyCheckImage;
    int m_RemoteCurrencyId = 0;
    int m_TotalRemoteCurrency = 0;
    Ref<engine::Text> m_ReqRemoteCurrencyText;
    Ref<engine::Image> m_RewardArrow;
    Ref<engine::Image> m_StarContainer1;
    Ref<engine::Image> m_StarContainer2;
    Ref<engine::Image> m_StarContainer3;
    Ref<Node> m_PopupParticle;

    void Init(const Ref<Node>& popupParticle, HeroEventPopup& popup);
    void Update();
    void SetCollect();
    void SetComplete();
    void btnUnlockable_OnClick();

    void Bind(Fields& f);
};

/// The popup of a hero event: its texts and time left, the watch-an-ad offer, the cases and the rewards.
class HeroEventPopup : public Component {
public:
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
    Ref<engine::Text> m_PlayEventTextDesc3;
    Ref<engine::Text> m_AdWatchCount;
    Ref<engine::Button> m_WatchAdButton;
    std::vector<HeroEventGachas> m_CollectionDetails;
    std::vector<HeroEventUnlockables> m_Unlockables;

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
