#pragma once

#include "screens/events/CaseEventPopup.h"
#include "screens/events/EventRecords.h"

#include <vector>

class HeroEventPopup;

/// One case of a hero event: the balance of its currency against its price, and its purchase. A super chest is sold
/// in its place once the featured hero has five stars.
struct HeroEventGachas : EventCaseFields {
    std::string m_Name;
    /// Held for the template: a hero event's case has no complete state.
    Ref<Node> m_InProgress;
    Ref<Node> m_Complete;
    Ref<engine::Image> m_CollectibleCurrency;
    Ref<engine::Text> m_CompleteGachaText;
    Ref<HeroEventPopup> m_Parent;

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
struct HeroEventUnlockables : EventUnlockableFields {
    std::string m_Name;
    Ref<engine::Image> m_CheckMarkImage1;
    Ref<engine::Image> m_CheckMarkImage2;
    Ref<engine::Image> m_CheckMarkImage3;
    Ref<engine::Image> m_CurrencyCheckImage;
    int m_RemoteCurrencyId = 0;
    int m_TotalRemoteCurrency = 0;
    Ref<engine::Text> m_ReqRemoteCurrencyText;

    void Init(const Ref<Node>& popupParticle, HeroEventPopup& popup);
    void Update();
    void btnUnlockable_OnClick();

    void Bind(Fields& f);
};

/// The popup of a hero event: its texts and time left, the watch-an-ad offer, the cases and the rewards.
class HeroEventPopup : public CaseEventPopup {
public:
    Ref<engine::Text> m_PlayEventTextDesc3;
    std::vector<HeroEventGachas> m_CollectionDetails;
    std::vector<HeroEventUnlockables> m_Unlockables;

    void Localize() override;
    void UpdateBoxCount() override;
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details) override;

    void Bind(Fields& f) override;

protected:
    void InitEntries() override;
    void UpdateParticleEffect() override { EventPopups::FollowRewardsQueue(m_PopupParticle, m_CollectionDetails); }
};
