#pragma once

#include "screens/events/CaseEventPopup.h"
#include "screens/events/EventRecords.h"

#include <vector>

class IlverasReturnEventPopup;

/// One case of the homecoming event: the balance of its currency against its price, and its purchase. A better chest
/// is sold in its place once the case's hero has five stars, and the case is complete once its sale has ended.
struct IlverasReturnEventGachas : EventCaseFields {
    Ref<Node> m_InProgress;
    Ref<Node> m_Complete;
    int m_SaleId = 0;
    Ref<engine::Text> m_CompleteGachaText;
    Ref<IlverasReturnEventPopup> m_Parent;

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
struct IlverasReturnEventUnlockables : EventUnlockableFields {
    void Init(const Ref<Node>& popupParticle, IlverasReturnEventPopup& popup);
    void Update();
    bool HeroStarLevelCheck(int heroId) const;
    void btnUnlockable_OnClick();
};

/// The popup of the homecoming event: its texts and time left, the watch-an-ad offer, the cases and the rewards.
class IlverasReturnEventPopup : public CaseEventPopup {
public:
    /// The cases of the event, whose purchases the popup hands to its cases.
    static constexpr int kCaseChest = 58;
    static constexpr int kSuperCaseChest = 59;

    Ref<engine::Text> m_PlayJessalyTextDesc3;
    std::vector<IlverasReturnEventGachas> m_CollectionDetails;
    std::vector<IlverasReturnEventUnlockables> m_Unlockables;
    bool m_CurrencyCountDirty = false;

    void Localize() override;
    void UpdateBoxCount() override;
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details) override;

    void Bind(Fields& f) override;

protected:
    void OnUpdate() override;
    void InitEntries() override;
    void UpdateParticleEffect() override;
};
