/*
 * Checks how the game guides a player: lessons started by name, hooks that lock, raise and point
 * at controls, and the server's lists of pending moments and triggers. The Guidance tests act on a
 * live game, let time pass with game.Run and then look at the outcome, while GuidanceLists and
 * ScreenHooks work on plain data and hand-made nodes. A small lesson registered below counts its
 * updates through a pointer that the test passes in. The managers and hooks are reached through
 * static self pointers.
 */
#include "backend/Account.h"
#include "backend/Backend.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "guided/moments/TeachingMomentsFactory.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/BarracksPanelMB.h"
#include "guided/tutorial/GamePanelMB.h"
#include "guided/tutorial/ShopPanelMB.h"
#include "guided/tutorial/ZonePanelMB.h"
#include "metrics/MetricsManager.h"
#include "screens/battle/GamePanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "tests/profile/LiveProfile.h"
#include "ui/UIMan.h"
#include "ui/buttons/UIHoldBut.h"

using namespace Quorvane::States;
using Quorvane::TeachingMoments::ILessonBuilder;
using testing::ElementsAre;

namespace {

using Guidance = LiveProfile;

/// Ends its lesson in its first update, and goes on using itself afterwards.
class BriefLesson : public State {
public:
    explicit BriefLesson(int& updates) : State(nullptr, nullptr), mUpdates(updates) {}

    void Update() override
    {
        // Completes the lesson from inside its own update. The increment after it still uses a
        // member, so the manager must keep the state alive until Update returns.
        TeachingMomentsManager::self->SetComplete("Brief");
        ++mUpdates;
    }

private:
    // Refers to a counter in the test's body, which must outlive the lesson.
    int& mUpdates;
};

struct BriefLessonBuilder : ILessonBuilder {
    std::shared_ptr<IStateMachine> Build(const std::vector<std::any>& args) override
    {
        // The first argument must hold exactly an int*. Another type makes any_cast throw, and an
        // empty list makes at throw.
        return std::make_shared<StateMachine>(std::make_shared<BriefLesson>(*std::any_cast<int*>(args.at(0))));
    }
};

// Both names build the same lesson, which reports "Brief" as complete under either name.
const Registry<ILessonBuilder>::Entry<BriefLessonBuilder> kBrief("Brief");
const Registry<ILessonBuilder>::Entry<BriefLessonBuilder> kSecond("Second");

} // namespace

TEST_F(Guidance, OneLessonRunsAtATimeAndOnlyOnce)
{
    TeachingMomentsManager& moments = *TeachingMomentsManager::self;
    int briefUpdates = 0;
    int secondUpdates = 0;
    // No builder is registered under this name here. Creating and executing it must leave nothing
    // running, or "Brief" could not start after it.
    moments.Create("Unknown");
    moments.Create("Brief", {&briefUpdates});
    moments.Create("Second", {&secondUpdates});
    for (const char* name : {"Unknown", "Brief", "Second"})
        moments.Execute(name);
    // "Brief" holds the stage from its Execute on. "Second" is executed while it runs and must be
    // dropped rather than wait its turn, so its counter stays at 0.
    EXPECT_TRUE(moments.DisableAchievementNotificationInteractability());
    // Frozen by hand, since this lesson does not do it. The lesson must still get its update, and
    // its end must thaw the game.
    Game::self->SetFrozen(true);
    game.Run(0.2);

    moments.Create("Brief", {&briefUpdates});
    // No frame runs after this call, so a second start would show in IsExecuting and not in the
    // counter.
    moments.Execute("Brief");
    EXPECT_EQ(briefUpdates, 1);
    EXPECT_EQ(secondUpdates, 0);
    EXPECT_FALSE(moments.IsExecuting());
    EXPECT_FALSE(Game::self->Frozen());
}

TEST_F(Guidance, TheBattleScreensHookLocksAndRaisesItsControls)
{
    using Element = GamePanelMB::GamePanelUI;
    GamePanelMB& hook = *GamePanelMB::self;
    // Goes through the elements by number and stops before kPrestigeNotification, which is not
    // checked itself.
    for (int element = 0; element < ToUnderlying(Element::kPrestigeNotification); ++element)
        EXPECT_TRUE(hook.GetTransform(static_cast<Element>(element))) << EnumName(static_cast<Element>(element));

    const Vec2 menu = game.PointOf(*hook.m_MenuButton);
    // A tap that works leaves the menu open, so the two taps that must fail come before the one
    // that must succeed.
    const auto opensOnATap = [&] {
        game.Tap(menu);
        game.Run(1);
        return hook.m_HeroesButton->IsActiveInScene();
    };
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
    hook.DisableInteractables();
    EXPECT_FALSE(opensOnATap());
    // Unlocks the button again, so that the next failed tap is the blocker's doing alone.
    hook.EnableInteractables();
    hook.ActivateUIBlocker();
    EXPECT_FALSE(opensOnATap());
    // The blocker still stands; the sorting order of 205 lifts the button above it.
    hook.HighlightTransform(Element::kMenuButton, 205);
    EXPECT_TRUE(opensOnATap());

    hook.ActivateLevelUpHandPointer();
    EXPECT_TRUE(game.IsShown("ButBGHandPointer"));
    hook.DeactivateLevelUpHandPointer();
    EXPECT_FALSE(game.IsShown("ButBGHandPointer"));
}

TEST_F(Guidance, TheOverlaysHooksFindTheirControlsInTheRealScreens)
{
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
    UIMan::self->SetOverlayState(UIMan::kState::Barracks);
    game.Run(1);
    // Casting to a reference throws if another overlay is open.
    const auto& screen = dynamic_cast<BarracksPanel&>(*UIMan::self->OverlayPanel());
    // The roster counts heroes from 0, while the hooks count the list's children, with the header
    // as 0. The hero at 0 is therefore entry 1.
    const int index = screen.GetRosterHeroIndex(15) + 1;
    const Ref<Node> entry = screen.GetRosterHeroUI(15);

    using Point = void (BarracksPanelMB::*)(int);
    // Each hook is paired with the part of the entry that holds its hand pointer; the empty path
    // is the entry itself.
    const std::pair<Point, std::string> pointers[] = {
        {&BarracksPanelMB::EnableUnlockHeroButtonHandPointerOnHeroInRosterList, "Locked/CostButBG/CostBut/"},
        {&BarracksPanelMB::EnableLevelUpButtonHandPointerOnHeroInRosterList, "BG/CostButBG/CostBut/"},
        {&BarracksPanelMB::EnablePortraitButtonHandPointerOnHeroInRosterList, "BG/But/"},
        {&BarracksPanelMB::EnableDragAndDropHandPointer, ""},
    };
    for (const auto& [point, holder] : pointers) {
        std::invoke(point, *BarracksPanelMB::self, index);
        // Looks at the container's own flag, so a pointer counts even where a node above it is
        // hidden.
        EXPECT_TRUE(entry->Find(holder + "HandPointerContainer")->IsActiveSelf()) << holder;
    }

    UIMan::self->SetOverlayState(UIMan::kState::None);
    UIMan::self->SetOverlayState(UIMan::kState::Zone);
    game.Run(1);
    ZonePanelMB& zone = *ZonePanelMB::self;
    const Vec2 close = game.PointOf(*zone.m_CloseButton);
    const auto closesOnATap = [&] {
        game.Tap(close);
        game.Run(1);
        return UIMan::self->OverlayState() == UIMan::kState::None;
    };
    zone.DisableInteractable(ZonePanelMB::ZonePanelUI::CloseButton);
    // If the panel closed here, the steps below would have nothing left to act on, so the test
    // stops.
    ASSERT_FALSE(closesOnATap());
    zone.EnableInteractable(ZonePanelMB::ZonePanelUI::CloseButton);
    zone.EnableHandPointer(ZonePanelMB::ZonePanelUI::CloseButton);
    EXPECT_TRUE(game.IsShown("CloseBut/But/HandPointerContainer"));
    EXPECT_TRUE(closesOnATap());
}

TEST(GuidanceLists, KeepTheServersOrderAndSkipOddEntries)
{
    // The second 3 and the null are dropped, and 3 keeps its first place.
    TeachingMomentsManager::self->PopulateData(Json::parse("[3, 1, 3, null, 10]"));
    EXPECT_THAT(TeachingMomentsManager::self->MomentIDs(), ElementsAre(3, 1, 10));
    // A moment still in the list counts as not completed, as 1 does; 2 is missing from the list
    // and so counts as done.
    EXPECT_FALSE(TeachingMomentsManager::self->HasCompletedLesson(1));
    EXPECT_TRUE(TeachingMomentsManager::self->HasCompletedLesson(2));

    TutorialManager& tutorial = *TutorialManager::self;
    // Two of the four entries are skipped: the one with trigger 8 has no module, and 4 is no
    // object.
    tutorial.PopulateData(Json::parse(R"({"data": [{"trigger_id": 7, "module_id": 17}, {"trigger_id": 8}, 4,
                                                   {"trigger_id": 5, "module_id": 1}]})"));
    // An empty list must not wipe the entries already taken in.
    tutorial.PopulateData(Json::parse(R"({"data": []})"));
    EXPECT_THAT(tutorial.TriggerIDs(), ElementsAre(7, 5));
    EXPECT_EQ(tutorial.ModuleIDtoTriggerID().at(17), 7);
    EXPECT_EQ(tutorial.HeroID(4), 0);
}

TEST(ScreenHooks, ReachOnlyTheirKindsOfButtonAndRealEntries)
{
    const Ref<Node> list = Node::Create("List");
    const auto header = Node::Create("Header", list)->Add<Button>();
    const Ref<Node> entry = Node::Create("Entry", list);
    const Ref<Node> hidden = Node::Create("DropRateBut", entry);
    const auto hiddenButton = hidden->Add<Button>();
    const auto hiddenHold = hidden->Add<UIHoldBut>();
    // The button is on an inactive node, so the hook must also search hidden children to reach it.
    hidden->SetActive(false);

    const auto heroes = list->Add<BarracksPanelMB>();
    heroes->m_RosterList = list;
    // Of these, only 1 is an entry: 0 is the header, and -1 and 2 lie outside the list. These
    // three must change nothing.
    for (const int index : {-1, 0, 1, 2})
        heroes->DisableHeroInRosterList(index);
    // The entry has no level-up button, and the call must bear that.
    heroes->HighlightLevelUpButtonInRosterList(1);
    EXPECT_TRUE(header->Interactable());
    EXPECT_FALSE(hiddenButton->Interactable());
    EXPECT_TRUE(hiddenHold->Interactable());

    using Element = ShopPanelMB::ShopPanelUI;
    const auto shop = list->Add<ShopPanelMB>();
    // One node serves as both elements, so its Canvas tells which of them can be raised:
    // kChestDetails adds none, kFreeChest does.
    shop->m_FreeChestItemButton = shop->m_ChestDetails = entry;
    // The button was switched off above, and with false this call must not switch it on.
    shop->EnableInteractable(Element::kFreeChest, false);
    EXPECT_FALSE(hiddenButton->Interactable());
    shop->HighlightTransform(Element::kChestDetails, 205);
    EXPECT_FALSE(entry->Get<Canvas>());
    shop->HighlightTransform(Element::kFreeChest, 205);
    shop->UnHighlightTransform(Element::kFreeChest);
    EXPECT_EQ(entry->Get<Canvas>()->SortingOrder(), 205);
    // Lowering an element ends the override but leaves the Canvas and its order of 205 in place.
    EXPECT_FALSE(entry->Get<Canvas>()->OverrideSorting());
}

TEST_F(Guidance, AfterTheTutorialEachTouchIsReadOnce)
{
    UIMan::self->ClearMenuPopups();
    UIMan::self->ClearRewardPopups(0);
    TutorialManager::self->SetUpdateGamePanelInput(true);
    game.Run(1);
    game.Taps(1, Vec2(360, 600));
    // A touch read by both the tutorial and the battle screen would count as 2.
    EXPECT_EQ(SessionMetrics().mTapCount, 1);
}

TEST_F(Guidance, TheRewardsLessonIsBuiltOnlyWhenTheFirstPendingMomentIsOneOfItsOwn)
{
    TeachingMomentsManager& moments = *TeachingMomentsManager::self;
    // No list here may start the lesson: the first is empty, and in the others 3 and 1 stand only
    // second.
    for (const std::vector<int>& pending : {std::vector<int>{}, std::vector<int>{8, 3}, std::vector<int>{10, 1}}) {
        moments.MomentIDs() = pending;
        moments.Create("Rewards", {false});
        moments.Execute("Rewards");
        EXPECT_FALSE(moments.IsExecuting()) << testing::PrintToString(pending);
    }
}

TEST_F(Guidance, AMilestoneWithoutItsTrackEndsItselfAndStillCompletesItsMoment)
{
    // The moment is made pending both in the backend's account and in the client's list, and
    // completing it must clear both.
    game.Backend().EditAccount(1, [](backend::Account& account) { account.topics["moments"] = {{"pending", {10}}}; });
    TeachingMomentsManager& moments = *TeachingMomentsManager::self;
    moments.MomentIDs() = {10};
    Account().mCompletedBCPT = false;
    const int gems = Account().Gems();
    for (const char* lesson : {"BreadCrumbPostTutorial", "BreadCrumbRound25"}) {
        // The track is the battle screen's to show; without the screen there is none to close.
        const Ref<GamePanel> screen = std::exchange(GamePanel::self, {});
        moments.Create(lesson);
        moments.Execute(lesson);
        // Put back before the assertion, because a failed ASSERT leaves the test at once and later
        // tests need the screen.
        GamePanel::self = screen;
        ASSERT_TRUE(moments.IsExecuting()) << lesson;
        EXPECT_TRUE(Game::self->Frozen()) << lesson;
        game.WaitUntil([&moments] { return !moments.IsExecuting(); }, 3, lesson);
        EXPECT_FALSE(Game::self->Frozen()) << lesson;
    }
    EXPECT_TRUE(Account().mCompletedBCPT);
    EXPECT_TRUE(moments.MomentIDs().empty());
    EXPECT_TRUE(game.Backend().GetAccount(1).topics["moments"]["pending"].empty());
    // The two lessons together bring 25 gems.
    EXPECT_EQ(Account().Gems(), gems + 25);
}
