#pragma once

#include "guided/moments/DialogStep.h"
#include "guided/moments/MenuNavigation.h"
#include "guided/tutorial/ShopPanelMB.h"

class RosterHero;
namespace SQL {
struct Chests;
}
namespace Quorvane::Sales {
struct PurchaseDetails;
}

namespace Quorvane::TeachingMoments {

// The rewards lesson (moments 1 to 7): the free and the gold chest in the shop, then the chest's hero on the heroes
// screen: unlocked, equipped, levelled and put into the team. It starts at the first pending moment.

class RewardsTM : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void ChildStateCompleted(IState& completedState) override;
};

// The shop's half: containers

class AcquiringRewards : public ContainerState {
public:
    using ContainerState::ContainerState;
    void Exit() override;

protected:
    void BeforeSteps() override;
};

class AcquiringFreeChestReward : public ContainerState {
public:
    using ContainerState::ContainerState;
};

class AcquiringGoldChestReward : public ContainerState {
public:
    using ContainerState::ContainerState;
    void SetupPrerequisites() override;
};

class ManagingRewards : public ContainerState {
public:
    using ContainerState::ContainerState;
    void Enter() override;
    void SetupPrerequisites() override;

protected:
    void BeforeSteps() override;
};

using RewardsStep = TeachingMomentState;
using RewardsDialogStep = DialogStep;

// The shop's half: steps

/// Shows the menu's red dot and points at the menu, once the battle screen is there.
class CueFreeChestNotificationStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Update() override;
};

class NavigateToStoreStep : public MenuNavigationStep {
public:
    using MenuNavigationStep::MenuNavigationStep;

protected:
    Way GetWay() const override;
    void OnArrived() override;
};

class NavigateToStoreDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

/// Waits for one chest bought in the shop, with the card and then the details' buy button pointed at.
class ChestStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;

protected:
    /// Leaves the one chest card to tap, pointed at, and waits for its details; false without the shop.
    bool OfferTheCard(ShopPanelMB::ShopPanelUI card, int order);
    /// Points at the details' buy button and waits for the purchase.
    void OfferTheDetails(ShopPanelMB::ShopPanelUI card);
    /// Puts the shop back as the purchase left it.
    void PutBack(ShopPanelMB::ShopPanelUI card);
    virtual void OnChestPurchased(const SQL::Chests& chest, const Sales::PurchaseDetails& details) = 0;

private:
    virtual void OnDetailsOpened() = 0;
};

class OpenFreeChestStep : public ChestStep {
public:
    using ChestStep::ChestStep;
    void Enter() override;

protected:
    void OnDetailsOpened() override;
    void OnChestPurchased(const SQL::Chests& chest, const Sales::PurchaseDetails& details) override;
};

class GivePlayerHeroItemStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;
};

class GivePlayerHeroItemDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

class GiveGemsForGoldChestStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;
};

class OpenGoldChestStep : public ChestStep {
public:
    using ChestStep::ChestStep;
    void Enter() override;

protected:
    void OnDetailsOpened() override;
    void OnChestPurchased(const SQL::Chests& chest, const Sales::PurchaseDetails& details) override;
};

class OpenGoldChestDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

class GiveSixthHeroStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;
};

class ExitingShop : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;

private:
    void OnClosed();
};

// The heroes screen's half: containers

class UnlockingHero : public ContainerState {
public:
    using ContainerState::ContainerState;
    void SetupPrerequisites() override;
};

/// A part of the lesson on the heroes screen, whose own buttons stay locked while its steps run.
class HeroesScreenContainer : public ContainerState {
public:
    using ContainerState::ContainerState;

protected:
    void BeforeSteps() override;
};

class EquippingItem : public HeroesScreenContainer {
public:
    using HeroesScreenContainer::HeroesScreenContainer;
    void SetupPrerequisites() override;
};

class LevelingUpHero : public HeroesScreenContainer {
public:
    using HeroesScreenContainer::HeroesScreenContainer;
    void SetupPrerequisites() override;
};

class ReplacingHero : public HeroesScreenContainer {
public:
    using HeroesScreenContainer::HeroesScreenContainer;
    void SetupPrerequisites() override;
};

// The heroes screen's half: steps

class CueUnlockHeroNotificationStep : public CueFreeChestNotificationStep {
public:
    using CueFreeChestNotificationStep::CueFreeChestNotificationStep;
};

class NavigateToHeroesStep : public HeroesNavigationStep {
public:
    using HeroesNavigationStep::HeroesNavigationStep;
    void Enter() override;
};

class UnlockHeroStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;

private:
    void OnUnlocked();
};

class UnlockHeroDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

class EquipItemStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;
    void Exit() override;
    void Update() override;

private:
    void OnDetailOpened();
    void OnEquipped();
};

class EquipItemDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;

private:
    void OnDetailClosed();
};

class PrelevelupDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

class LevelUpHeroStep : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;
    void Update() override;

private:
    void OnLeveledUp();
};

class LevelUpHeroDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
    void OnScriptDone() override;
};

class ReplaceHeroDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;
    void OnDialogUp() override;

protected:
    Script MakeScript() const override;
};

class ReplaceHeroStep : public TeachingMomentState {
public:
    using TeachingMomentState::TeachingMomentState;
    void Enter() override;
    void Update() override;

private:
    void OnReplaced();
};

/// Built by no lesson: the fanfare of a hero joining the team, for whoever asks for it.
class NavigateToHeroesDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

// The way back to the battle

class ExitingHeroesDialogStep : public RewardsDialogStep {
public:
    using RewardsDialogStep::RewardsDialogStep;

protected:
    Script MakeScript() const override;
};

class ExitingHeroes : public RewardsStep {
public:
    using RewardsStep::RewardsStep;
    void Enter() override;

private:
    void OnClosed();
};

} // namespace Quorvane::TeachingMoments
