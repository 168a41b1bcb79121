/*
 * Fills two popups that only show event texts, once when they start; the harvest popup also
 * refreshes its time left on every update.
 */
#include "screens/events/InfoEventPopups.h"

#include "engine/widgets/Text.h"
#include "screens/events/EventPopupParts.h"

using namespace EventPopups;

REGISTER_COMPONENT(HalvardEventPopup);
REGISTER_COMPONENT(NewYearEventPopUpLocale);

void HalvardEventPopup::Bind(Fields& f)
{
    f("m_TitleText", m_TitleText);
    f("m_CompleteChallengeText", m_CompleteChallengeText);
    f("m_TimeLeftText", m_TimeLeftText);
    f("m_EventAction1", m_EventAction1);
    f("m_EventAction2", m_EventAction2);
}

void HalvardEventPopup::Localize()
{
    ShowEventText(m_TitleText, kEvent, "_Title");
    ShowEventText(m_CompleteChallengeText, kEvent, "_Desc_1");
    ShowEventText(m_EventAction1, kEvent, "_Desc_2");
    ShowEventText(m_EventAction2, kEvent, "_Desc_3");
}

void HalvardEventPopup::UpdateTimeLeft()
{
    // The time comes from occasion 13 while the texts come from event 7; the two ids are separate
    // and must be changed separately.
    ShowTimeLeft(m_TimeLeftText, kOccasion);
}

void NewYearEventPopUpLocale::Bind(Fields& f)
{
    // This event id comes from the bound data, unlike the harvest popup's constant, and stays 0 if
    // none is given.
    f("m_EventId", m_EventId);
    f("m_Action1", m_Action1);
    f("m_Action2", m_Action2);
}

void NewYearEventPopUpLocale::Localize()
{
    ShowEventText(m_Action1, m_EventId, "_Desc_1");
    ShowEventText(m_Action2, m_EventId, "_Desc_2");
}
