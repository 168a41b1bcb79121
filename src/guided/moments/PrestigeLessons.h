#pragma once

#include "guided/moments/DialogStep.h"
#include "guided/moments/MenuNavigation.h"

class Player;
class UIPopup;

namespace Quorvane::TeachingMoments {

// The forced prestige (moment 8): from the battle's menu to the zone map, its bags and the prestige itself, then to the
// heroes screen with a reminder about gear.

class ForcePrestigeTM : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void Exit() override;
};

/// The way to the zone map, through its button in the menu.
class NavigateToAchievementsStep : public MenuNavigationStep {
public:
    using MenuNavigationStep::MenuNavigationStep;

protected:
    Way GetWay() const override;
    void OnArrived() override;
};

class PrestigeAvailableDialogStep : public DialogStep {
public:
    using DialogStep::DialogStep;
    void Enter() override;

protected:
    Script MakeScript() const override;
};

class ChestDetailsStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;

private:
    void OnDetailsOpened();
    void OnDetailsClosed(UIPopup& popup);
};

class ResetRewardsDialogStep : public DialogStep {
public:
    using DialogStep::DialogStep;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;
};

class ForcePrestigeStep : public DialogStep {
public:
    using DialogStep::DialogStep;
    void Enter() override;
    void Update() override;
    /// Shows the first text only: this dialog neither marks itself up nor stops the battle screen's input.
    void OnDialogUp() override { ShowFirstLine(); }

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;
    bool StartsAtEntry() const override { return false; }

private:
    void OnReviewPopup(UIPopup* popup);
    void OnPrestiged();
    void OnZoneMapClosed();

    Ref<Node> mPopup;
    bool mCanFreeze = false;
};

class FPNavigateToHeroesStep : public HeroesNavigationStep {
public:
    using HeroesNavigationStep::HeroesNavigationStep;
};

class PrestigeItemEquipDialogStep : public DialogStep {
public:
    using DialogStep::DialogStep;
    void OnUIBlockerDeactivated() override;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;

private:
    void OnHeroesClosed();
    void Finish();

    bool mClosed = false;
};

// The voluntary prestige (moment 9): one popup about the first prestige.

class VoluntaryPrestigeTM : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void Exit() override;
};

class VoluntaryPrestigeShowPopup : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void UIPopup_Destructed(UIPopup& uiPopup) override;

private:
    void Close();
};

} // namespace Quorvane::TeachingMoments
