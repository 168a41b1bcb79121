#include "app/Game.h"
#include "battle/flow/PlayerMan.h"
#include "engine/widgets/Button.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "guided/tutorial/TutorialPanel.h"
#include "profile/Roster.h"
#include "screens/heroes/BarracksPanel.h"
#include "screens/shop/ShopPanel.h"
#include "tests/play/ScreenTest.h"

using testing::ElementsAre;

namespace {

constexpr int kLessonHero = 15;
constexpr int kFreeChest = 11;
constexpr int kGoldChest = 13;

/// Plays the lessons that follow the tutorial, by touch, in the language of the test's parameter.
class Lessons : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    void Begin(int round, std::vector<int> moments)
    {
        ScreenTest::Begin({.round = round,
                           .edit =
                               [moments](backend::Account& account) {
                                   account.topics["moments"] = {{"pending", moments}};
                                   account.gold = 1e9;
                               },
                           .lessons = true,
                           .locale = GetParam()});
    }

    std::string Name(const std::string& what) const { return Format("lesson_{0}_{1}", what, GetParam()); }

    /// Waits for the track of milestones, looks at it and closes it.
    void CloseTrack(const std::string& what)
    {
        game->Wait("BossProgress(Clone)/BG/Bottom/But", 5);
        EXPECT_TRUE(Game::self->Frozen());
        Shot(Name(what));
        game->Tap("BossProgress(Clone)/BG/Bottom/But");
        game->WaitUntilGone("BossProgress(Clone)", 3);
    }

    /// Reads a dialog of so many texts to its end, and looks at its first text when it is named.
    void ReadDialog(int texts, const std::string& what)
    {
        const auto canGoOn = [this] { return At("Dialog/BtnOK").Get<Button>()->Interactable(); };
        for (int text = 0; text < texts; ++text) {
            game->WaitUntil(canGoOn, 10, "the whole text");
            if (text == 0 && !what.empty())
                Shot(Name(what));
            game->Tap("Dialog/BtnOK");
            game->Run(0.2);
        }
        game->Run(1);
    }

    static std::vector<int> Pending() { return TeachingMomentsManager::self->MomentIDs(); }
    static bool IsRunning() { return TeachingMomentsManager::self->IsExecuting(); }
    static RosterHero& LessonHero() { return *PlayerMan::self->LocalPlayer()->GetRoster()->GetHero(kLessonHero); }
    static std::string Cell() { return BarracksPanel::self->GetRosterHeroUI(kLessonHero)->Path(); }

    void OpenFromTheMenu(const std::string& item, const std::string& screen)
    {
        game->Tap("MenuBut");
        game->Run(0.5);
        game->Tap("MenuArea/" + item);
        game->Wait(screen, 3);
        game->Run(0.5);
    }

    void BuyChestByTouch(int chest, const std::string& what)
    {
        game->Tap(Format("ChestsTab/{0}", chest));
        game->Wait("ChestDetails/BG/Buts", 3);
        Shot(Name(what));
        game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
        game->WaitUntil([] { return UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards); }, 5, "the chest");
        game->Run(3);
        UIMan::self->ClearRewardPopups(0);
        game->Run(1);
    }

    std::vector<int> PendingOnTheServer()
    {
        return SavedAccount().topics["moments"]["pending"].get<std::vector<int>>();
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Languages, Lessons, testing::Values("en-US", "fr-FR"));

TEST_P(Lessons, TheWayAheadShowsOnceAndEachMilestoneIsPaidOnce)
{
    Begin(25, {10, 11});
    Slay();
    CloseTrack("way_ahead");
    game->WaitUntil([] { return !Game::self->Frozen(); }, 1, "the battle");
    EXPECT_TRUE(TheAccount().mCompletedBCPT);

    const int gems = TheAccount().Gems();
    Slay();
    CloseTrack("round25");
    game->WaitUntil([] { return !Game::self->Frozen(); }, 3, "the server's answer");
    EXPECT_EQ(TheAccount().Gems(), gems + 25);
    EXPECT_THAT(Pending(), ElementsAre(11));
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(11));

    // Further rounds below 50 bring nothing more.
    Slay();
    EXPECT_FALSE(game->IsShown("BossProgress(Clone)"));
    EXPECT_FALSE(TeachingMomentsManager::self->IsExecuting());
}

TEST_P(Lessons, ARefusedMilestoneUnfreezesTheBattleAndStaysPending)
{
    Begin(50, {11});
    TheAccount().mCompletedBCPT = true;
    game->Backend().AnswerRequestsWith("complete-moment/11", 500, "{}");
    Slay();
    CloseTrack("round50");
    game->WaitUntil([] { return !Game::self->Frozen(); }, 3, "the battle");
    EXPECT_FALSE(TeachingMomentsManager::self->IsExecuting());
    EXPECT_THAT(Pending(), ElementsAre(11));
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(11));
}

TEST_P(Lessons, TheFirstPrestigePopupIsAskedForByNameAndCompletesItsMoment)
{
    Begin(10, {1, 9});
    TheAccount().mCompletedBCPT = true;
    TeachingMomentsManager::self->Create("VoluntaryPrestige");
    TeachingMomentsManager::self->Execute("VoluntaryPrestige");
    game->Wait("PrestigeFirstTime(Clone)/ExitBut", 3);
    Shot(Name("first_prestige"));
    // The button works only after a few seconds.
    game->Tap("PrestigeFirstTime(Clone)/ExitBut");
    game->Run(0.5);
    EXPECT_TRUE(game->IsShown("PrestigeFirstTime(Clone)"));
    game->Run(4);
    game->Tap("PrestigeFirstTime(Clone)/ExitBut");
    game->WaitUntilGone("PrestigeFirstTime(Clone)", 2);
    game->Run(0.5);
    EXPECT_THAT(Pending(), ElementsAre(1));
    EXPECT_FALSE(TeachingMomentsManager::self->IsExecuting());
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
    Slay();
}

TEST_P(Lessons, TheForcedPrestigeIsPlayedToItsEndAndCompletedOnTheServer)
{
    Begin(600, {8, 9});
    TheAccount().mCompletedBCPT = true;
    Slay();
    game->WaitUntil([] { return TeachingMomentsManager::self->IsExecuting(); }, 3, "the lesson");
    game->Tap("MenuBut");
    game->Run(0.5);
    game->Tap("MenuArea/Adventure");
    game->Wait("ZonePanel", 3);
    EXPECT_TRUE(Game::self->Frozen());
    ReadDialog(5, "prestige_available");
    game->WaitUntil([] { return TeachingMomentsManager::self->BagDetailsStep(); }, 3, "the bag's turn");

    game->Tap("Content/600");
    game->Wait("BagDetails(Clone)/BG/ExitBut", 3);
    Shot(Name("bag_details"));
    game->Tap("BagDetails(Clone)/BG/ExitBut");
    game->WaitUntilGone("BagDetails(Clone)", 3);
    ReadDialog(5, "reset");

    game->Tap("Supercharge/ButBG/PrestigeBut");
    game->Wait("PrestigeReview(Clone)", 3);
    ReadDialog(3, "hero_levels");
    ReadDialog(3, "cooldown");
    game->Tap("PrestigeReview(Clone)/BG/YesBut");
    game->WaitUntil([] { return TheAccount().PrestigeCount() == 1; }, 10, "the prestige");
    game->Run(2);
    UIMan::self->ClearRewardPopups(0);
    game->Run(1);
    if (game->IsShown("ZonePanel/CloseBut/But"))
        game->Tap("ZonePanel/CloseBut/But");
    game->Run(1);

    game->Tap("MenuBut");
    game->Run(0.5);
    game->Tap("MenuArea/Heroes");
    game->Wait("BarracksPanel", 3);
    ReadDialog(2, "gear_reminder");
    game->Tap("BarracksPanel/CloseBut/But");
    game->WaitUntil([] { return !TeachingMomentsManager::self->IsExecuting(); }, 5, "the lesson's end");
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_THAT(Pending(), ElementsAre(9));
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(9));
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
}

TEST_P(Lessons, TheRewardsLessonLeadsFromTheFreeChestToTheNewHeroInTheTeam)
{
    Begin(200, {1, 2, 3, 4, 5, 6, 7});
    TheAccount().mCompletedBCPT = true;
    const int gems = TheAccount().Gems();
    Slay();
    game->WaitUntil(IsRunning, 3, "the lesson");
    EXPECT_TRUE(Game::self->Frozen());

    // The shop's half: only the menu, then the store, then one card at a time answers.
    game->Tap("MenuBut");
    game->Run(0.5);
    Shot(Name("menu"));
    game->Tap("MenuArea/Store");
    game->Wait("ShopPanel", 3);
    game->Run(0.5);
    ReadDialog(6, "store");
    game->Tap(Format("ChestsTab/{0}", kGoldChest));
    game->Run(0.5);
    EXPECT_FALSE(game->IsShown("ChestDetails/BG/Buts"));
    BuyChestByTouch(kFreeChest, "free_chest");
    ReadDialog(4, "free_chest_done");
    EXPECT_EQ(TheAccount().Gems(), gems + 350);
    BuyChestByTouch(kGoldChest, "gold_chest");
    EXPECT_EQ(TheAccount().SixthHeroId(), kLessonHero);
    EXPECT_EQ(TheAccount().Gems(), gems);
    ReadDialog(2, "gold_chest_done");
    game->Tap("ShopPanel/CloseBut/But");
    game->WaitUntilGone("ShopPanel", 3);

    // The heroes screen's half, on the chest's hero.
    OpenFromTheMenu("Heroes", "BarracksPanel");
    Shot(Name("unlock_offered"));
    game->Tap(Cell() + "/Locked/CostButBG/CostBut");
    game->Wait("HeroUnlock", 5);
    game->WaitUntilGone("HeroUnlock", 10);
    EXPECT_TRUE(LessonHero().IsUnlocked());
    ReadDialog(1, "unlocked");

    game->Tap(Cell() + "/BG/But");
    game->WaitUntil([] { return static_cast<bool>(TeachingMomentsManager::self->EquipItemTransform()); }, 3,
                    "the item to build");
    game->Tap(TeachingMomentsManager::self->EquipItemTransform()->Path());
    game->Wait("Gear/BG/YesBut", 3);
    Shot(Name("gear"));
    game->Tap("Gear/BG/YesBut");
    ReadDialog(1, "equipped");
    game->Tap("BarracksPanel/CloseBut/But");
    game->Run(0.5);

    ReadDialog(1, "level_up_offered");
    const int level = LessonHero().Level();
    game->Tap(Cell() + "/BG/CostButBG/CostBut");
    game->WaitUntil([level] { return LessonHero().Level() > level; }, 5, "the level");
    ReadDialog(5, "hero_levels");

    ReadDialog(3, "swap");
    game->Carry(Cell() + "/BG/But", "Team/GLG/0");
    game->Run(1);
    ReadDialog(2, "back_to_battle");
    game->Tap("BarracksPanel/CloseBut/But");
    game->WaitUntil([] { return !IsRunning(); }, 5, "the lesson's end");

    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_TRUE(Pending().empty());
    EXPECT_TRUE(PendingOnTheServer().empty());
    EXPECT_EQ(PlayerMan::self->LocalPlayer()->GetRoster()->GetSelectedTeam()->GetHero(0)->Id(), kLessonHero);
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
    const auto& moments = *TeachingMomentsManager::self;
    EXPECT_FALSE(moments.DisableShopBanner() || moments.FakeFreeChest() || moments.FakeGoldChest() ||
                 moments.DisableHeroDrag() || moments.AllowReplaceDuringBossFight());
    Slay();
}
