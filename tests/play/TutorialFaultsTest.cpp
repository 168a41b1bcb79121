/*
 * Drives the tutorial to chosen steps and checks how it copes with refused answers, repeated taps,
 * foreign shots and resumed modules. Apart from the builder's test, which feeds JSON straight to
 * the builder, each test starts a game through ResumingAt, so that play begins next to the step in
 * question. TutorialPlayer then takes turns, often through PlayUntil, until the moment sought has
 * come. From there a test raises events or taps by itself, and compares the client's state and
 * screen with the account and the requests that the game's backend holds.
 */
#include "app/Game.h"
#include "app/State.h"
#include "backend/Account.h"
#include "backend/Backend.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "battle/units/Hero.h"
#include "battle/units/ShotUnit.h"
#include "battle/units/UnitData.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "engine/input/Pointers.h"
#include "engine/render/Screen.h"
#include "guided/tutorial/BattleSkillModules.h"
#include "guided/tutorial/OpeningModules.h"
#include "guided/tutorial/TutorialPanel.h"
#include "guided/tutorial/TutorialPanelMB.h"
#include "guided/tutorial/TutorialStateRoot.h"
#include "profile/Roster.h"
#include "profile/RosterHero.h"
#include "profile/RosterTeam.h"
#include "tests/play/TutorialPlayer.h"
#include "tests/support/Support.h"
#include "ui/widgets/Lists.h"

#include <gmock/gmock.h>

#include <typeindex>

namespace {

using Quorvane::Tutorial::TutorialStateActivateTutorialPanel;
using Quorvane::Tutorial::TutorialStateFairy;
using Quorvane::Tutorial::TutorialStateFightMobsTwo;
using Quorvane::Tutorial::TutorialStateUseAbility;

// Measured on Time::Now(). It bounds the loops that wait for a tutorial step, so that a step that
// never comes ends in a failed check and not in an endless loop.
constexpr double kLongestWait = 600;

/// A game whose new account resumes the tutorial at these modules.
tools::Driver::Options ResumingAt(std::vector<int> modules, std::function<void(backend::Account&)> edit = {})
{
    // The callback for a new account keeps its own copies of the list and the edit, so it does not
    // depend on the outer function still being there when an account is made.
    return {.arrange =
                [modules = std::move(modules), edit = std::move(edit)](backend::Backend& backend) {
                    backend.OnNewAccount([modules, edit](backend::Account& account) {
                        // The list goes in before the edit runs, so an edit sees it and may change
                        // it. An edit that was left out is an empty function, and calling that
                        // would throw.
                        account.tutorial = modules;
                        if (edit)
                            edit(account);
                    });
                },
            .newPlayer = true};
}

// Asks the backend's account and not the client, so a module counts as finished only once the
// server's list has dropped it.
bool IsListed(tools::Driver& game, int moduleId)
{
    return std::ranges::count(game.Backend().GetAccount(1).tutorial, moduleId) != 0;
}

// Checks the condition before each turn and once more after the loop, so it must bear being asked
// again after it has come true. A failed assertion here leaves only this function; the calling
// test runs on to its own checks.
void PlayUntil(TutorialPlayer& player, const std::function<bool()>& isThere, std::string_view what)
{
    const double start = Time::Now();
    while (!isThere() && Time::Now() - start < kLongestWait)
        player.TakeTurn();
    ASSERT_TRUE(isThere()) << what;
}

/// The name of the module that plays now; empty when none does.
std::string CurrentModule()
{
    // The modules' states sit one level down: the outer machine's current state is a root that has
    // a machine of its own, and that one's current state is the module. Any link may be null, and
    // a state that is no TutorialState casts to null, so each of these cases ends in the empty
    // name.
    const auto& machine = TutorialManager::self->StateMachineTutorial();
    const auto root = machine ? machine->CurrentState() : nullptr;
    const auto children = root ? root->GetStateMachine() : nullptr;
    const auto module = children ? std::dynamic_pointer_cast<TutorialState>(children->CurrentState()) : nullptr;
    return module ? module->ClassName() : "";
}

// Compares the end of the target, which keeps the two name requests apart: a target ending in
// "set-name-coppa" does not end in "set-name", so it is not counted for the shorter path.
int Requests(const std::vector<backend::RecordedRequest>& requests, std::string_view path)
{
    return static_cast<int>(
        std::ranges::count_if(requests, [path](const auto& request) { return request.target.ends_with(path); }));
}

TEST(TutorialFaults, TheBuilderLeavesOutAModuleThatNoStatePlaysAndChainsTheNextToTheOneBefore)
{
    // Has to exist before the build, since the lines counted at the end are logged during it.
    LogCapture log;
    const auto builder = Registry<Quorvane::Tutorial::ITutorialBuilder>::Create("TutorialBuilder");
    // Modules 12 and 15 are the two that no state plays. The other three keep the order of the
    // data, not of their numbers: 3, 2, 5.
    const auto machine = builder->Build(Json::parse(R"({"data": [{"trigger_id": 603, "module_id": 3},
        {"trigger_id": 612, "module_id": 12}, {"trigger_id": 602, "module_id": 2}, {"module_id": 15},
        {"trigger_id": 605, "module_id": 5}]})"));
    ASSERT_TRUE(machine);
    EXPECT_THAT(TutorialManager::self->RootStates(),
                testing::ElementsAre(std::type_index(typeid(TutorialStateFairy)),
                                     std::type_index(typeid(TutorialStateFightMobsTwo)),
                                     std::type_index(typeid(TutorialStateUseAbility))));
    const auto& root = dynamic_cast<const Quorvane::Tutorial::TutorialStateRoot&>(*machine->InitialState());
    // Transitions are keyed by the type of the state that is left. The result is the module that
    // follows it, or -1 where no transition leaves that type. With 12 dropped from between them,
    // the state of module 3 has to lead straight to module 2, and with 15 dropped, 2 leads to 5.
    const auto next = [&root](const std::type_info& after) {
        const auto found = std::ranges::find(root.Transitions(), std::type_index(after),
                                             &Quorvane::States::TransitionMap::value_type::first);
        return found == root.Transitions().end() ? -1 : static_cast<TutorialState&>(*found->second).ModuleID();
    };
    EXPECT_EQ(next(typeid(TutorialStateActivateTutorialPanel)), 3);
    EXPECT_EQ(next(typeid(TutorialStateFairy)), 2);
    EXPECT_EQ(next(typeid(TutorialStateFightMobsTwo)), 5);
    EXPECT_EQ(log.Count("No state plays module"), 2);
}

TEST(TutorialFaults, AnAgeTheServerHasAlreadyTakenClosesTheAgeBoxAndTheTutorialGoesOn)
{
    // The account already has a birthdate, so the age that the player enters is one the server has
    // taken before.
    tools::Driver game(ResumingAt({16, 18}, [](backend::Account& account) { account.birthdate = "2000-01-01"; }));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    PlayUntil(
        player, [&] { return CurrentModule() == "TutorialStateTapMob" && !player.ErrorsSeen().empty(); },
        "the age check did not end");

    // Exactly one error: the refused age is not sent again and again, and the box does not come
    // back for another try.
    EXPECT_EQ(player.ErrorsSeen().size(), 1u);
    EXPECT_FALSE(game.IsShown("AgeCheck"));
    EXPECT_FALSE(GameValues::self->m_IsCoppaRestricted);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

/// The name entry of module 1, opened for a player with or without the age restriction.
class NameEntry : public testing::TestWithParam<bool> {
protected:
    // The game is made in the initializer list, so the account's restriction has to be settled
    // here, from the test's parameter, before any test body runs.
    NameEntry()
        : game(ResumingAt({1, 19},
                          [restricted = GetParam()](backend::Account& account) { account.ageRestricted = restricted; }))
    {
    }

    // Leaves the entry on the screen, with nothing typed or picked yet. Tests call it first, as
    // the events they raise are meant for an open entry.
    void Open()
    {
        TutorialPlayer player(game);
        game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
        const std::string box = GetParam() ? "EnterUsername COPPA/imgBackground" : "EnterUsername/imgBackground";
        // The player reads up to the entry and stops there.
        const double start = Time::Now();
        // OK is tapped only while the dialog's caret shows. Otherwise the game runs on for half a
        // second, which also moves the clock towards the limit.
        while (!game.IsShown(box) && Time::Now() - start < kLongestWait) {
            if (game.IsShown("Dialog/imgBackground/Caret"))
                game.Tap("Dialog/BtnOK");
            else
                game.Run(0.5);
        }
        ASSERT_TRUE(game.IsShown(box));
        game.Run(1);
        // Drops the requests made on the way here, so that the tests count only those that follow
        // from their own taps.
        game.Backend().TakeRequests();
    }

    static Scroller& List() { return *TutorialPanel::self->EnterUsernameCOPPA_Scroller(); }

    tools::Driver game;
};

TEST_P(NameEntry, ADoubleTapOnOKSendsTheNameOnceAndTheEntryWaitsForTheAnswer)
{
    Open();
    TutorialPanelMB& root = *TutorialPanelMB::self;
    std::string name = "Pim";
    if (GetParam()) {
        // Without both words there is no name: OK does nothing.
        root.EnterUsernameCOPPA_OKButton_Clicked.Raise();
        // One word alone must not be enough either: OK is raised again with only the adjective
        // chosen, and still no request may go out.
        root.EnterUsernameCOPPA_AdjectiveButton_Clicked.Raise();
        List().ButtonClicked.Raise(0, "Active");
        root.EnterUsernameCOPPA_OKButton_Clicked.Raise();
        game.Run(1);
        EXPECT_EQ(Requests(game.Backend().TakeRequests(), "set-name-coppa"), 0);
        root.EnterUsernameCOPPA_NounButton_Clicked.Raise();
        List().ButtonClicked.Raise(100, "Wrestler");
        // The name is the two words joined without a space.
        name = "ActiveWrestler";
    }

    // Both taps come before the server answers; so does a tap on a word.
    for (int tap = 0; tap < 2; ++tap) {
        // The second tap on the typed entry brings another name. Were it let through, there would
        // be a second request, or the account would be called Tom.
        if (GetParam())
            root.EnterUsernameCOPPA_OKButton_Clicked.Raise();
        else
            root.EnterUsernameOKButton_Clicked.Raise(tap == 0 ? "Pim" : "Tom");
    }
    if (GetParam()) {
        // A word picked while the answer is pending must not reach the name: server and client
        // both have to end with ActiveWrestler, not BeautifulWrestler.
        root.EnterUsernameCOPPA_AdjectiveButton_Clicked.Raise();
        List().ButtonClicked.Raise(5, "Beautiful");
    }
    game.Run(2);

    const auto requests = game.Backend().TakeRequests();
    EXPECT_EQ(Requests(requests, GetParam() ? "set-name-coppa" : "set-name"), 1);
    EXPECT_FALSE(game.IsShown("Error"));
    EXPECT_EQ(game.Backend().GetAccount(1).username, name);
    EXPECT_EQ(GameValues::self->Username(), name);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

// Bool() gives false and then true, so the tests run as Typed for the free entry and as Picked for
// the restricted one.
INSTANTIATE_TEST_SUITE_P(TutorialFaults, NameEntry, testing::Bool(),
                         [](const auto& info) { return info.param ? "Picked" : "Typed"; });

TEST(TutorialFaults, ResumedAtTheLevelUpTheFirstHeroTakesItsSlotAtLevelOneAndTheGuideSpeaks)
{
    // The stored level is 7, so the level of 1 expected below cannot simply be what the server
    // holds for this hero.
    tools::Driver game(ResumingAt({4, 5}, [](backend::Account& account) { account.heroes[1].level = 7; }));
    game.WaitUntil([] { return TutorialPanel::self && TutorialPanel::self->DialogVisible(); }, 90,
                   "the level-up's dialog");
    game.Run(1);

    Roster& roster = *ThePlayer().GetRoster();
    const RosterHero* first = roster.GetSelectedTeam()->GetHero(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Id(), TutorialManager::self->HeroID(0));
    EXPECT_EQ(first->Level(), 1);
    EXPECT_EQ(TutorialPanel::self->SpritePath(), TutorialState::IMG_TAMSEL_HAPPY);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

TEST(TutorialFaults, ResumedAtTheLastQuestTheBossesFallChangesOnlyTheSpeaker)
{
    tools::Driver game(ResumingAt({9, 22, 24, 23}));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    std::optional<std::string> bubble;
    // Each look before the fall overwrites the bubble, and the look that sees the fall returns
    // first. So the variable keeps the bubble from just before the speaker changed, which is what
    // the check below compares with.
    const auto bossFell = [&bubble] {
        if (!TutorialPanel::self)
            return false;
        const TutorialPanel& panel = *TutorialPanel::self;
        if (panel.SpritePath() == TutorialState::IMG_TAMSEL_CURIOUS && panel.DialogVisible())
            return true;
        bubble = panel.BubbleSpritePath();
        return false;
    };
    PlayUntil(player, bossFell, "the boss did not fall");
    EXPECT_EQ(CurrentModule(), "TutorialStateFinishQuest");
    EXPECT_EQ(TutorialPanel::self->BubbleSpritePath(), bubble) << "the step names a speaker, not a bubble";
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

/// A shot of the team's own, not the hold grunt's.
std::shared_ptr<ShotUnit> OtherShot()
{
    for (int slot = 0; slot < 5; ++slot) {
        const Hero* hero = ThePlayer().GetHero(slot);
        // An empty slot, or a hero without data, yields an empty list and is passed over. A row
        // needs a prefab, and both the row's and the prefab's name are checked for the hold shot's
        // marks. The result is null if no slot has such a row, so callers assert on it.
        for (const ShotRow& row : hero && hero->Data() ? hero->Data()->m_Shots : std::vector<ShotRow>{}) {
            if (row.m_Prefab && !Contains(row.m_Name, "HoldShot") && !Contains(row.m_Prefab->Name(), "Hold"))
                return std::make_shared<ShotUnit>(row, Vec3{}, Unit::kType::Shot);
        }
    }
    return nullptr;
}

// Follows the lesson through its stages: the grunt has come and cannot be hurt, its shot freezes
// the game, and the module leaves the list. A foreign shot is announced in each of the first two
// stages and must change nothing.
TEST(TutorialFaults, OnlyTheHoldShotStopsAndRestartsTheHoldLesson)
{
    tools::Driver game(ResumingAt({7, 8}));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    PlayUntil(
        player, [] { return TutorialManager::self->EnemyInvincible(); }, "the hold grunt did not come");

    const auto before = OtherShot();
    ASSERT_TRUE(before);
    // The event carries a bare pointer. The shared pointer stays in scope to the end of the test,
    // and is released before the game because it is declared after it.
    ShotUnit::ShotUnitSpawned.Raise(before.get());
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_FALSE(TutorialManager::self->FreezeEnemyHold());

    PlayUntil(
        player, [] { return TutorialManager::self->FreezeEnemyHold(); }, "the hold shot did not come");
    EXPECT_TRUE(Game::self->Frozen());
    const auto during = OtherShot();
    ASSERT_TRUE(during);
    // The game is frozen for the hold shot at this point. The death of another shot must neither
    // thaw it nor make the grunt vulnerable.
    ShotUnit::ShotUnitDied.Raise(during.get());
    EXPECT_TRUE(Game::self->Frozen());
    EXPECT_TRUE(TutorialManager::self->EnemyInvincible());

    PlayUntil(
        player, [&game] { return !IsListed(game, 7); }, "the hold lesson did not end");
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

TEST(TutorialFaults, TheClaimedLessonRowGoesBackUnderTheGemsItHandsOverAndTheHandWaitsForThem)
{
    tools::Driver game(ResumingAt({8, 9}));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    PlayUntil(
        player, [&game] { return game.IsShown("Content/10/But"); }, "the lesson's claim");
    game.Tap("Content/10/But");
    game.Wait("PrestigeReward", 10);
    game.Run(2);

    // The card of gems covers the screen below it: no part of the row or the close button may show or take a touch
    // through it, and only the card asks for a tap.
    for (const std::string_view path : {"Content/10", "AchievementPanel/CloseBut/But"}) {
        const Ref<Node> below = game.Find(path);
        // FlipY is needed because PointOf and HitTest count y from opposite edges of the screen.
        // Some node has to be hit, or there would be nothing to compare with the row or the
        // button.
        const Ref<Node> top = Pointers::HitTest(Screen::FlipY(game.PointOf(*below)));
        ASSERT_TRUE(top);
        EXPECT_FALSE(top->IsInside(*below)) << top->Path() << " is over the reward";
    }
    EXPECT_FALSE(game.IsShown("CloseBut/But/HandPointerContainer"));
    // The order matters: the card has to go before the hand may appear on the close button, and
    // only then is the panel closed.
    game.Tap(TutorialPlayer::kAnywhere);
    game.WaitUntilGone("PrestigeReward", 5);
    game.Wait("CloseBut/But/HandPointerContainer", 3);
    game.Tap("AchievementPanel/CloseBut/But");
    game.WaitUntilGone("AchievementPanel", 5);
    EXPECT_THAT(game.TakeFaults(), testing::IsEmpty());
}

TEST(TutorialFaults, TheLevelsThatItHeldBackAreForSaleAsSoonAsItEnds)
{
    // Level 10 is above the level that the tutorial allows, and the gold is meant to cover every
    // next level, so neither can be the reason for a missing price.
    tools::Driver game(ResumingAt({23}, [](backend::Account& account) {
        account.gold = 1e6;
        for (auto& [id, hero] : account.heroes)
            hero.level = 10;
    }));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    player.PlayToTheEnd(240);

    const RosterTeam& team = *ThePlayer().GetRoster()->GetSelectedTeam();
    ASSERT_GT(team.HeroCount(), 0);
    for (int slot = 0; slot < team.HeroCount(); ++slot) {
        const RosterHero* hero = team.GetHero(slot);
        ASSERT_NE(hero, nullptr);
        // These two checks secure the premise for each slot. Without them, a label could be
        // missing or present for reasons that have nothing to do with the end of the tutorial.
        ASSERT_GT(hero->Level(), 2) << "the tutorial holds back levels above 2";
        ASSERT_GE(ThePlayer().Gold(), hero->LevelCost());
        // For slot 0 the path is HeroBGs/0/ButBG/But/LvlUpText.
        EXPECT_FALSE(game.TextOf(Format("HeroBGs/{0}/ButBG/But/LvlUpText", slot)).empty()) << hero->Id();
    }
}

class TutorialEnd : public testing::TestWithParam<std::vector<int>> {};

TEST_P(TutorialEnd, ResumedNearTheEndStillEnds)
{
    tools::Driver game(ResumingAt(GetParam()));
    TutorialPlayer player(game);
    game.WaitUntil([] { return TutorialManager::self->IsActive(); }, 90, "the tutorial");
    player.PlayToTheEnd(240);
    // The end has to reach the server too: an account with modules left on its list would resume
    // the tutorial at the next start.
    EXPECT_TRUE(game.Backend().GetAccount(1).tutorial.empty());
}

// Each list leaves off the first module of the one before, so the tutorial is resumed once at each
// of 22, 24 and 23, in the order in which they are played.
INSTANTIATE_TEST_SUITE_P(LastModules, TutorialEnd,
                         testing::Values(std::vector<int>{22, 24, 23}, std::vector<int>{24, 23}, std::vector<int>{23}));

} // namespace
