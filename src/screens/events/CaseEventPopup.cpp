/*
 * Runs the life of a hero event popup and leaves the cases and rewards to its subclasses through
 * pure virtual methods. Creation draws the counts and subscribes to the store and the ads, each
 * frame then refreshes the time left and the particles, and a verified ad redraws the counts and
 * the offer.
 */
#include "screens/events/CaseEventPopup.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"
#include "store/Store.h"
#include "store/ads/AdsManager.h"

using namespace EventPopups;

void CaseEventPopup::Bind(Fields& f)
{
    f("m_EventId", m_EventId);
    f("m_PopupParticle", m_PopupParticle);
    f("m_TitleText", m_TitleText);
    f("m_CompleteChallengeTextDesc1", m_CompleteChallengeTextDesc1);
    f("m_TimeLeftText", m_TimeLeftText);
    f("m_WinMultiplayerMatchHostTextDesc4", m_WinMultiplayerMatchHostTextDesc4);
    f("m_WinMultiplayerMatchTextDesc5", m_WinMultiplayerMatchTextDesc5);
    f("m_SuperChargeTextDesc6", m_SuperChargeTextDesc6);
    f("m_CompleteQuestTextDesc7", m_CompleteQuestTextDesc7);
    f("m_WatchAdTextDesc8", m_WatchAdTextDesc8);
    f("m_CollectBoxesTextDesc2", m_CollectBoxesTextDesc2);
    f("m_AdWatchCount", m_AdWatchCount);
    f("m_WatchAdButton", m_WatchAdButton);
}

void CaseEventPopup::OnCreate()
{
    // Comes first, so that whatever the later steps look up is judged by fresh sales.
    RequalifySales();
    UpdateBoxCount();
    UpdateWatchAdButton();
    RegisterEventHandlers();
    Connect(m_WatchAdButton, Guard(this, &CaseEventPopup::btnWatchAd_OnClick));
    InitEntries();
}

void CaseEventPopup::OnUpdate()
{
    UpdateTimeLeft();
    UpdateParticleEffect();
}

void CaseEventPopup::UpdateWatchAdButton()
{
    ShowWatchAd(m_WatchAdButton, m_AdWatchCount);
}

void CaseEventPopup::RegisterEventHandlers()
{
    AdsManager::self->ManualAdVerified.Add(this, &CaseEventPopup::AdsManager_ManualAdVerified);
    // The handler is virtual, so the event reaches the subclass's own version.
    Store::self->ChestPurchased.Add(this, &CaseEventPopup::Store_ChestPurchased);
}

// Has to undo each Add of RegisterEventHandlers, or the managers would go on calling a destroyed
// popup.
void CaseEventPopup::UnRegisterEventHandlers()
{
    AdsManager::self->ManualAdVerified.Remove(this, &CaseEventPopup::AdsManager_ManualAdVerified);
    Store::self->ChestPurchased.Remove(this, &CaseEventPopup::Store_ChestPurchased);
}

void CaseEventPopup::AdsManager_ManualAdVerified()
{
    UpdateBoxCount();
    UpdateWatchAdButton();
}

void CaseEventPopup::btnWatchAd_OnClick()
{
    WatchAd();
}

void CaseEventPopup::UpdateTimeLeft()
{
    // The event's id doubles as the occasion id.
    ShowTimeLeft(m_TimeLeftText, m_EventId);
}
