/*
 * Turns drops onto team and roster slots into calls on the heroes screen, which does the actual
 * change. Both handlers first ask Receive for the screen and do nothing without one.
 */
#include "screens/heroes/DropTargets.h"

#include "screens/heroes/BarracksPanel.h"

REGISTER_COMPONENT(TeamSlotUI);
REGISTER_COMPONENT(RosterSlotUI);

namespace {

/// Logs the drop, and gives the screen that is to act on it.
Ref<BarracksPanel> Receive(const Node& target, const PointerEvent& event)
{
    if (!event.dragged)
        return {};
    Log::Info(Format("{0} had {1} dropped on it", target.Name(), event.dragged->Parent()->Name()));
    Log::Info("Dropped object was: " + event.dragged->Name());
    return BarracksPanel::Shown();
}

} // namespace

// The node's name must be the slot's number, so renaming a slot node changes or breaks its drops.
int TeamSlotUI::_Index() const
{
    return ParseNumber<int>(GetNode().Name()).value();
}

void TeamSlotUI::OnDrop(const PointerEvent& event)
{
    const auto screen = Receive(GetNode(), event);
    if (!screen)
        return;
    if (screen->DraggingRosterHero())
        screen->TeamDropReplace(_Index());
    else if (const auto source = event.dragged->GetInParents<TeamSlotUI>(); source && screen->DraggingTeamHero())
        screen->TeamDropSwap(source->_Index(), _Index());
}

void RosterSlotUI::OnDrop(const PointerEvent& event)
{
    // Only a dragged team hero counts here; a roster hero dropped on the roster changes nothing.
    if (const auto screen = Receive(GetNode(), event); screen && screen->DraggingTeamHero())
        screen->TeamDropReplace(mHeroID);
}
