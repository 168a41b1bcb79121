/*
 * Guides the player through two clicks, with GetWay naming the button, its pointer and the lock.
 * Enter subscribes to the battle screen's clicks and marks the menu button; the click handler then
 * moves the marks to the target's button and, once that is clicked, unsubscribes and calls
 * OnArrived, where the subclass completes the step.
 */
#include "guided/moments/MenuNavigation.h"

#include "guided/moments/LessonSupport.h"
#include "guided/tutorial/BarracksPanelMB.h"

namespace Quorvane::TeachingMoments {

using UI = GamePanelMB::GamePanelUI;

void MenuNavigationStep::Enter()
{
    TeachingMomentState::Enter();
    if (GamePanel::self)
        GamePanel::self->ButtonClicked.Add(this, &MenuNavigationStep::OnButtonClicked);
    const bool locks = GetWay().locksTheBattle;
    OnBattleScreen([locks](GamePanelMB& hook) {
        if (locks) {
            hook.ActivateUIBlocker();
            hook.DisableInteractables();
        }
        hook.EnableHandPointer(UI::kMenuButtonHandPointer);
        // Must follow DisableInteractables, which would otherwise lock the menu button as well.
        hook.EnableInteractable(UI::kMenuButton);
        hook.HighlightTransform(UI::kMenuButton, kMenuOrder);
    });
}

void MenuNavigationStep::OnButtonClicked(GamePanel::Buttons button)
{
    const Way way = GetWay();
    // The subscription stays in place here, so a second click on an unlocked menu only sets the
    // same marks again.
    if (button == GamePanel::Buttons::kMenu) {
        OnBattleScreen([&way](GamePanelMB& hook) {
            hook.DisableHandPointer(UI::kMenuButtonHandPointer);
            hook.EnableHandPointer(way.pointer);
            if (way.locksTheBattle)
                hook.DisableInteractable(UI::kMenuButton);
            hook.UnHighlightTransform(UI::kMenuButton);
            hook.EnableInteractable(way.button);
            hook.HighlightTransform(way.button, way.order);
        });
    } else if (button == way.target) {
        // Unsubscribed before OnArrived, so that a further click cannot make the step arrive
        // twice.
        GamePanel::self->ButtonClicked.RemoveAll(this);
        OnBattleScreen([&way](GamePanelMB& hook) {
            hook.DisableHandPointer(way.pointer);
            hook.DisableInteractable(way.button);
            hook.UnHighlightTransform(way.button);
        });
        OnArrived();
    }
}

MenuNavigationStep::Way HeroesNavigationStep::GetWay() const
{
    return {.button = UI::kHeroesButton,
            .pointer = UI::kHeroesButtonHandPointer,
            .target = GamePanel::Buttons::kHeroes,
            .order = kMenuOrder,
            .locksTheBattle = false};
}

void HeroesNavigationStep::OnArrived()
{
    if (BarracksPanelMB::self) {
        using Kind = BarracksPanelMB::ButtonTypes;
        // Everything is locked first and the UI kind given back after; in the other order nothing
        // would be left to use.
        BarracksPanelMB::self->DisableInteractables(Kind::All, false);
        BarracksPanelMB::self->EnableInteractables(Kind::UI, true);
        BarracksPanelMB::self->DisableRosterListScroll();
    }
    Complete();
}

} // namespace Quorvane::TeachingMoments
