#pragma once

#include "guided/moments/TeachingMomentState.h"
#include "guided/tutorial/GamePanelMB.h"
#include "screens/battle/GamePanel.h"

namespace Quorvane::TeachingMoments {

/// Leads the player through the battle screen's slide-out menu to one of its buttons: first the menu is pointed at,
/// then the button, and the step is over once the button has opened its screen. Other buttons are ignored.
class MenuNavigationStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

protected:
    struct Way {
        GamePanelMB::GamePanelUI button;
        GamePanelMB::GamePanelUI pointer;
        GamePanel::Buttons target;
        int order;
        /// Every other control of the battle screen is locked behind its blocker, the menu button too once it is open.
        bool locksTheBattle;
    };

    virtual Way GetWay() const = 0;
    /// The button has opened its screen.
    virtual void OnArrived() = 0;

private:
    void OnButtonClicked(GamePanel::Buttons button);
};

/// The way to the heroes screen, which is left with only its roster's buttons to use.
class HeroesNavigationStep : public MenuNavigationStep {
public:
    using MenuNavigationStep::MenuNavigationStep;

protected:
    Way GetWay() const override;
    void OnArrived() override;
};

} // namespace Quorvane::TeachingMoments
