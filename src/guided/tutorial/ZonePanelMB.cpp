/*
 * Connects the zone map's nodes to the guided steps: bound fields are looked up by enum value, and
 * the shared screen hooks do the locking and find the hand pointer.
 */
#include "guided/tutorial/ZonePanelMB.h"

REGISTER_COMPONENT(ZonePanelMB);

void ZonePanelMB::Bind(Fields& f)
{
    f("m_SuperchargeButton", m_SuperchargeButton);
    f("m_CloseButton", m_CloseButton);
    f("m_BagsList", m_BagsList);
}

void ZonePanelMB::OnEnable()
{
    self = this;
}

Ref<Node> ZonePanelMB::GetTransform(ZonePanelUI element) const
{
    switch (element) {
    case ZonePanelUI::SuperchargeButton: return m_SuperchargeButton;
    case ZonePanelUI::CloseButton: return m_CloseButton;
    case ZonePanelUI::BagsList: return m_BagsList;
    // An unknown value gives an empty reference, which the callers pass on to the screen hooks as
    // it is.
    default: return {};
    }
}

void ZonePanelMB::_SetInteractable(const Ref<Node>& element, bool on)
{
    ScreenHooks::SetStandardButtons(element, on);
    ScreenHooks::SetUIButtons(element, on);
    ScreenHooks::SetHoldButtons(element, on);
    ScreenHooks::SetDragButtons(element, on);
}

Ref<Node> ZonePanelMB::_HandPointer(ZonePanelUI element) const
{
    return ScreenHooks::Child(GetTransform(element), ScreenHooks::kHandPointer);
}
