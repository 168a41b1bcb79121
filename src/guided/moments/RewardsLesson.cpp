// The rewards lesson's builder, its root and its containers.

#include "guided/moments/RewardsLesson.h"

#include "app/Game.h"
#include "battle/units/GoldUnit.h"
#include "guided/moments/LessonSupport.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "guided/tutorial/GamePanelMB.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"
#include "screens/heroes/BarracksPanel.h"
#include "screens/heroes/DetailBox.h"
#include "screens/shop/ShopPanel.h"
#include "ui/UIMan.h"

namespace Quorvane::TeachingMoments {
namespace {

using UI = GamePanelMB::GamePanelUI;
using States::IState;
using StatePtr = std::shared_ptr<IState>;

// RewardsChestSteps.cpp has a constant of its own for this tab; the two must stay equal, or the
// shop would open on different tabs depending on who opens it.
constexpr int kShopChestTab = 1;

// Builds the lesson as a tree of states: the root, the tutorial panel, the chests in the shop when
// they are still due, and the hero's part. The first pending moment decides which branches are
// built, so a lesson broken off earlier resumes at that point.
class RewardsTMBuilder final : public ILessonBuilder {
public:
    // These are the server's moment ids. Their order is the order of teaching, and the builder
    // compares them by size, so renumbering one changes which parts are built.
    static constexpr int OPEN_FREE_CHEST = 1;
    static constexpr int OPEN_GOLD_CHEST = 2;
    static constexpr int MANAGING_REWARDS = 3;
    static constexpr int UNLOCK_HERO = 4;
    static constexpr int EQUIP_ITEM = 5;
    static constexpr int LEVEL_UP_HERO = 6;
    static constexpr int REPLACE_HERO = 7;

    // The first argument may be a bool that tells whether the shop is open already; no argument or
    // another type counts as false. Returns null when the first pending moment is missing or lies
    // outside 1 to 7.
    std::shared_ptr<States::IStateMachine> Build(const std::vector<std::any>& args) override
    {
        // The type is compared before the cast, since any_cast on a value of another type throws.
        const bool bAlreadyInStore =
            !args.empty() && args.front().type() == typeid(bool) && std::any_cast<bool>(args.front());
        auto& moments = *TeachingMomentsManager::self;
        const auto& ids = moments.MomentIDs();
        // The lesson starts where the server's list does, not at its smallest moment.
        if (ids.empty() || ids.front() < OPEN_FREE_CHEST || ids.front() > REPLACE_HERO)
            return nullptr;
        const int first = ids.front();

        const auto root = std::make_shared<RewardsTM>(nullptr, nullptr);
        const StatePtr panel = MakeState<CreateTutorialPanel>(*root, nullptr);
        // With 1 as the first moment both chests are taught, with 2 only the gold one. From 3 on
        // the shop is left out: 3 > 2 goes straight to the hero's part.
        if (first > OPEN_GOLD_CHEST)
            Chain(*root, {panel, BuildManagingRewards(*root, first)});
        else
            Chain(*root,
                  {panel, BuildAcquiringRewards(*root, first, bAlreadyInStore), BuildManagingRewards(*root, first)});
        // The at call throws for an id that the map lacks, so the map needs an entry for each
        // moment from 1 to 7.
        moments.SetInitialState(TeachingMomentsManager::TeachingMomentIdToTeachingMomentState().at(first));
        return LessonMachine(root);
    }

    // The gold chest and the way out of the shop are part of both chains; the free chest is put in
    // front only for moment 1. ExitingShop stays last because the chests need the shop open.
    static StatePtr BuildAcquiringRewards(IState& parentState, int firstMomentId, bool bAlreadyInStore)
    {
        const auto container = MakeState<AcquiringRewards>(parentState, nullptr, false);
        const StatePtr gold = BuildAcquiringGoldChestRewards(*container);
        const StatePtr shopLeft = MakeState<ExitingShop>(*container, nullptr);
        if (firstMomentId == OPEN_FREE_CHEST)
            Chain(*container, {BuildAcquiringFreeChestRewards(*container, bAlreadyInStore), gold, shopLeft});
        else
            Chain(*container, {gold, shopLeft});
        return container;
    }

    // Chains the hero parts that are still due, then the farewell text and the way out, which are
    // added wherever the lesson starts.
    static StatePtr BuildManagingRewards(IState& parentState, int firstMomentId)
    {
        const auto container = MakeState<ManagingRewards>(parentState, nullptr, false);
        struct HeroPart {
            int moment;
            StatePtr (*build)(IState&);
        };
        // The rows are chained in the order they stand in, so a new part belongs at its place in
        // the teaching order.
        constexpr HeroPart kHeroParts[] = {{UNLOCK_HERO, BuildUnlockingHeroState},
                                           {EQUIP_ITEM, BuildEquippingItemState},
                                           {LEVEL_UP_HERO, BuildLevelingUpHeroState},
                                           {REPLACE_HERO, BuildReplacingHeroState}};
        std::vector<StatePtr> parts;
        // Moments up to 4 all begin with the unlock.
        for (const HeroPart& part : kHeroParts) {
            // If the lesson starts at 5, the unlock is dropped as 4 < 5, and equipping, levelling
            // and replacing are built.
            if (part.moment >= firstMomentId)
                parts.push_back(part.build(*container));
        }
        parts.push_back(MakeState<ExitingHeroesDialogStep>(*container, nullptr));
        parts.push_back(MakeState<ExitingHeroes>(*container, nullptr));
        Chain(*container, parts);
        return container;
    }

    // A player who is in the shop already skips the cue and the walk through the menu and begins
    // with the dialog.
    static StatePtr BuildAcquiringFreeChestRewards(IState& parentState, bool bAlreadyInStore)
    {
        const auto container = MakeState<AcquiringFreeChestReward>(parentState, nullptr, false);
        std::vector<StatePtr> steps;
        if (!bAlreadyInStore) {
            steps.push_back(MakeState<CueFreeChestNotificationStep>(*container, nullptr));
            steps.push_back(MakeState<NavigateToStoreStep>(*container, nullptr));
        }
        steps.push_back(MakeState<NavigateToStoreDialogStep>(*container, nullptr));
        steps.push_back(MakeState<OpenFreeChestStep>(*container, nullptr));
        steps.push_back(MakeState<GivePlayerHeroItemStep>(*container, nullptr));
        steps.push_back(MakeState<GivePlayerHeroItemDialogStep>(*container, nullptr));
        Chain(*container, steps);
        return container;
    }

    // The first and last steps complete as soon as they are entered, so the player only meets the
    // chest and its dialog.
    static StatePtr BuildAcquiringGoldChestRewards(IState& parentState)
    {
        const auto container = MakeState<AcquiringGoldChestReward>(parentState, nullptr, false);
        Chain(*container, {MakeState<GiveGemsForGoldChestStep>(*container, nullptr),
                           MakeState<OpenGoldChestStep>(*container, nullptr),
                           MakeState<OpenGoldChestDialogStep>(*container, nullptr),
                           MakeState<GiveSixthHeroStep>(*container, nullptr)});
        return container;
    }

    // NavigateToHeroesStep looks for an UnlockingHero as its parent before it grants the
    // soulstones, so it has to be a direct child of this container.
    static StatePtr BuildUnlockingHeroState(IState& parentState)
    {
        const auto container = MakeState<UnlockingHero>(parentState, nullptr, false);
        Chain(*container,
              {MakeState<CueUnlockHeroNotificationStep>(*container, nullptr),
               MakeState<NavigateToHeroesStep>(*container, nullptr, false),
               MakeState<UnlockHeroStep>(*container, nullptr), MakeState<UnlockHeroDialogStep>(*container, nullptr)});
        return container;
    }

    static StatePtr BuildEquippingItemState(IState& parentState)
    {
        const auto container = MakeState<EquippingItem>(parentState, nullptr, false);
        Chain(*container,
              {MakeState<EquipItemStep>(*container, nullptr), MakeState<EquipItemDialogStep>(*container, nullptr)});
        return container;
    }

    static StatePtr BuildLevelingUpHeroState(IState& parentState)
    {
        const auto container = MakeState<LevelingUpHero>(parentState, nullptr, false);
        Chain(*container,
              {MakeState<PrelevelupDialogStep>(*container, nullptr), MakeState<LevelUpHeroStep>(*container, nullptr),
               MakeState<LevelUpHeroDialogStep>(*container, nullptr)});
        return container;
    }

    static StatePtr BuildReplacingHeroState(IState& parentState)
    {
        const auto container = MakeState<ReplacingHero>(parentState, nullptr, false);
        Chain(*container, {MakeState<ReplaceHeroDialogStep>(*container, nullptr),
                           MakeState<ReplaceHeroStep>(*container, nullptr, false)});
        return container;
    }
};

// Constructing this static object registers the builder. RewardsTM uses the same name when it
// reports the lesson as complete.
const Registry<ILessonBuilder>::Entry<RewardsTMBuilder> kRewards("Rewards");

/// Opens a screen over the battle unless it is already the one shown there.
void OpenOverlay(UIMan::kState screen, int tab)
{
    if (UIMan::self->OverlayState() != screen)
        UIMan::self->SetOverlayState(screen, tab, -1);
}

/// The heroes screen, every control locked, before the container's steps free what they need.
void LockTheHeroesScreen()
{
    if (BarracksPanelMB::self)
        BarracksPanelMB::self->DisableInteractables(BarracksPanelMB::ButtonTypes::All, false);
}

} // namespace

// Stops the battle for the whole lesson. The gold units are finished before the freeze, and
// ChildStateCompleted undoes both the freeze and the banner switch.
void RewardsTM::Enter()
{
    TeachingMomentState::Enter();
    GoldUnit::FinishAll();
    Game::self->SetFrozen(true);
    Moments().SetDisableShopBanner(true);
    ExecuteChildren();
}

// ManagingRewards is the last child in every chain that Build makes, so its end is the end of the
// lesson. Any other child is passed to the base class.
void RewardsTM::ChildStateCompleted(IState& completedState)
{
    if (!dynamic_cast<ManagingRewards*>(&completedState))
        return TeachingMomentState::ChildStateCompleted(completedState);
    Game::self->SetFrozen(false);
    Moments().SetDisableShopBanner(false);
    Moments().SetComplete("Rewards");
}

void AcquiringRewards::BeforeSteps()
{
    Moments().SetDisableHeroDrag(true);
}

// Turns the battle screen from the shop to the heroes: the menu button is freed again, while the
// store button loses its highlight and is locked until ExitingHeroes.
void AcquiringRewards::Exit()
{
    ContainerState::Exit();
    OnBattleScreen([](GamePanelMB& hook) {
        hook.EnableInteractable(UI::kMenuButton);
        hook.DisableInteractable(UI::kStoreButton);
        hook.UnHighlightTransform(UI::kStoreButton);
    });
}

// A lesson that starts at moment 2 has no step that leads to the shop, so it is opened here. After
// the free chest the shop is normally still up and OpenOverlay leaves it alone.
void AcquiringGoldChestReward::SetupPrerequisites()
{
    OpenOverlay(UIMan::kState::Shop, kShopChestTab);
    OnBattleScreen([](GamePanelMB& hook) { hook.ActivateUIBlocker(); });
}

void ManagingRewards::SetupPrerequisites()
{
    Moments().SetAllowReplaceDuringBossFight(true);
}

// Dragging stays off until ReplaceHeroStep::Enter allows it, so the team cannot be changed during
// the earlier parts.
void ManagingRewards::BeforeSteps()
{
    Moments().SetDisableHeroDrag(true);
}

// Moment 3 has no step of its own, so the container reports it. The handler captures nothing and
// therefore does not depend on this state still being there when the reply arrives.
void ManagingRewards::Enter()
{
    ContainerState::Enter();
    // Pending or not, and without waiting: a refusal leaves the moment pending while the lesson goes on.
    CompleteMoment(RewardsTMBuilder::MANAGING_REWARDS, [](const WebRequest& reply) {
        if (reply.IsOK())
            RemoveMoment(RewardsTMBuilder::MANAGING_REWARDS);
    });
}

// The heroes screen is not opened here, unlike in the containers below: NavigateToHeroesStep is
// among this container's steps and takes the player there.
void UnlockingHero::SetupPrerequisites()
{
    OnBattleScreen([](GamePanelMB& hook) { hook.ActivateUIBlocker(); });
}

void HeroesScreenContainer::BeforeSteps()
{
    LockTheHeroesScreen();
}

// The overlay comes first, since the details belong to the heroes screen. Opening them here is the
// case that EquipItemStep::Enter catches with its IsOpen test.
void EquippingItem::SetupPrerequisites()
{
    OpenOverlay(UIMan::kState::Barracks, -1);
    OnBattleScreen([](GamePanelMB& hook) { hook.ActivateUIBlocker(); });
    if (RosterHero* hero = SixthHero(); hero && BarracksPanel::self)
        BarracksPanel::self->Detail().Init(*hero, false);
}

// A lesson that starts at moment 6 has not passed the navigation step, so the screen is opened
// here; coming from the equipping, it is already shown and nothing happens.
void LevelingUpHero::SetupPrerequisites()
{
    OpenOverlay(UIMan::kState::Barracks, -1);
}

// The same holds for a start at moment 7, where this is the first hero part in the chain.
void ReplacingHero::SetupPrerequisites()
{
    OpenOverlay(UIMan::kState::Barracks, -1);
}

} // namespace Quorvane::TeachingMoments
