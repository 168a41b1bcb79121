#pragma once

#include "screens/events/CaseEventPopup.h"
#include "screens/events/EventRecords.h"

#include <array>
#include <vector>

/// One case of the tourney event, the older form of a hero event's case.
struct OrlenneEventGachas : EventCaseFields {
    Ref<engine::Image> m_CollectibleCurrency;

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
struct OrlenneEventUnlockables : EventUnlockableFields {
    void Init(const Ref<Node>& popupParticle, const Ref<Component>& popup);
    void Update();
    void btnUnlockable_OnClick();
};

/// The popup of the tourney event, an older copy of the hero event's popup with its chests fixed.
class OrlenneEventPopup : public CaseEventPopup {
public:
    static constexpr std::array kCaseChests{46, 48, 50, 55, 56, 57};
    static constexpr std::array kUnlockableChests{52, 53, 54};

    Ref<engine::Text> m_PlayJessalyTextDesc3;
    std::vector<OrlenneEventGachas> m_CollectionDetails;
    std::vector<OrlenneEventUnlockables> m_Unlockables;

    void Localize() override;
    void UpdateBoxCount() override;
    void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details) override;

    void Bind(Fields& f) override;

protected:
    void InitEntries() override;
    void UpdateParticleEffect() override { EventPopups::FollowRewardsQueue(m_PopupParticle, m_CollectionDetails); }
};
