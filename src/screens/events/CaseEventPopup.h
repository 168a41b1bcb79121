#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Quorvane::Sales {
struct PurchaseDetails;
}

/// What the popups of the hero events share: the event's texts and time left, the watch-an-ad offer, and the
/// subscriptions through which purchases and verified ads redraw the cases and rewards of each.
class CaseEventPopup : public Component {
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
    Ref<engine::Text> m_AdWatchCount;
    Ref<engine::Button> m_WatchAdButton;

    virtual void Localize() = 0;
    /// Redraws every case, then every reward.
    virtual void UpdateBoxCount() = 0;
    virtual void Store_ChestPurchased(const SQL::Chests& chest, const Quorvane::Sales::PurchaseDetails& details) = 0;
    void UpdateWatchAdButton();
    void RegisterEventHandlers();
    void UnRegisterEventHandlers();
    void AdsManager_ManualAdVerified();
    void btnWatchAd_OnClick();
    void UpdateTimeLeft();

    void Bind(Fields& f) override;

protected:
    /// Requalifies the sales, draws the counts, subscribes and then sets up the cases and rewards.
    void OnCreate() override;
    void OnStart() override { Localize(); }
    void OnUpdate() override;
    void OnDestroy() override { UnRegisterEventHandlers(); }

    virtual void InitEntries() = 0;
    /// The particles, each frame after the time left.
    virtual void UpdateParticleEffect() = 0;
};
