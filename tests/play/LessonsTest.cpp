#include "engine/scene/Frame.h"
#include "guided/tutorial/TutorialManager.h"
#include "screens/clubs/SocialPanel.h"
#include "screens/heroes/BarracksPanel.h"
#include "screens/shop/ShopPanel.h"
#include "tests/play/HandOverHints.h"
#include "tests/play/LessonSteps.h"

#include <set>

using testing::ElementsAre;

namespace {

/// Plays the lessons that follow the tutorial, by touch, in the language of the test's parameter.
class Lessons : public LessonTest, public testing::WithParamInterface<const char*> {
protected:
    void Begin(int round, std::vector<int> moments)
    {
        mLanguage = GetParam();
        Setup setup = AccountAt(round, std::move(moments));
        setup.locale = GetParam();
        ScreenTest::Begin(setup);
    }

    /// Waits for the track of milestones, looks at it and closes it.
    void CloseTrack(const std::string& what)
    {
        game->Wait("BossProgress(Clone)/BG/Bottom/But", 5);
        EXPECT_TRUE(Game::self->Frozen());
        Shot(Name(what));
        game->Tap("BossProgress(Clone)/BG/Bottom/But");
        game->WaitUntilGone("BossProgress(Clone)", 3);
    }
};

/// Every gem balance that the battle screen's counters and the shop's header draw, frame by frame.
class GemCounters : public Tracked {
public:
    GemCounters()
    {
        engine::Frame::sOnDraw.Add(this, [this] { Look(); });
    }
    ~GemCounters() { engine::Frame::sOnDraw.RemoveAll(this); }
    GemCounters(const GemCounters&) = delete;
    GemCounters& operator=(const GemCounters&) = delete;

    const std::set<int>& Shown() const { return mShown; }

private:
    void Look()
    {
        for (const Ref<Text>& text : Node::FindAllInScene<Text>()) {
            const Node& node = text->GetNode();
            const std::string path = node.Path();
            const bool isCounter = path.ends_with("Gems/BG/Text") || path.ends_with("GemButBG/Text");
            // The shop's header puts the gem's picture before the figure.
            const std::string figure = text->GetText().substr(text->GetText().find_last_of(' ') + 1);
            if (isCounter && node.IsActiveInScene())
                mShown.insert(std::stoi(figure));
        }
    }

    std::set<int> mShown;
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
    PlayTheForcedPrestige();
    EXPECT_THAT(Pending(), ElementsAre(9));
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(9));
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
}

/// The forced prestige, in English only, with the server refusing its moment.
TEST_F(LessonTest, AForcedPrestigeThatTheServerRefusesStillHandsTheBattleBack)
{
    ScreenTest::Begin(AccountAt(600, {8, 9}));
    game->Backend().AnswerRequestsWith("complete-moment/8", 500, "{}");
    PlayTheForcedPrestige();
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_THAT(Pending(), ElementsAre(9));
    // The server still holds it; the next run completes it at once, since the player has prestiged.
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(8, 9));
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
    // Every control of the battle answers again.
    OpenFromTheMenu("Store", "ShopPanel");
    game->Tap("ShopPanel/CloseBut/But");
    game->WaitUntilGone("ShopPanel", 3);
    Slay();
}

TEST_F(LessonTest, APlayerWhoPrestigedAloneIsNotLedToItAndItsMomentIsCompleted)
{
    Setup setup = AccountAt(600, {8, 9});
    setup.edit = [shape = setup.edit](backend::Account& account) {
        shape(account);
        account.prestigeCount = 1;
    };
    ScreenTest::Begin(setup);
    TheAccount().mCompletedBCPT = true;
    Slay();
    game->WaitUntil([this] { return PendingOnTheServer() == std::vector<int>{9}; }, 3, "the moment");
    EXPECT_THAT(Pending(), ElementsAre(9));
    EXPECT_FALSE(IsRunning());
    EXPECT_FALSE(Game::self->Frozen());
}

TEST_P(Lessons, TheRewardsLessonLeadsFromTheFreeChestToTheNewHeroInTheTeam)
{
    Begin(200, {1, 2, 3, 4, 5, 6, 7});
    TheAccount().mCompletedBCPT = true;
    const int gems = TheAccount().Gems();
    const GemCounters counters;
    const HintsWatch hints;
    StartTheLesson();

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
    PlayTheGoldChest();

    // The heroes screen's half, on the chest's hero.
    PlayTheUnlock();
    PlayTheGear();
    PlayTheLevelAndTheTeam();
    // The achievement that the unlock reached waited for the lesson's end, as the lesson takes no claim: it comes
    // down now, and its tap leads to the claim.
    game->Wait("Achievement/Button", 3);
    game->Run(0.5);
    Look("achievement_after");
    game->Tap("Achievement/Button");
    game->Wait("AchievementPanel", 3);
    game->Tap("AchievementPanel/CloseBut/But");
    game->WaitUntilGone("AchievementPanel", 3);
    ExpectTheBattleHandedBack();
    // The lesson pays for both chests: no counter ever showed other gems than the account holds.
    EXPECT_EQ(SavedAccount().gems, gems);
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_THAT(counters.Shown(), ElementsAre(gems));
    // Each chest's cards, the new hero's fanfare, the dialogs between them and the achievement's toast ask for a tap
    // one at a time.
    EXPECT_THAT(hints.Doubled(), testing::IsEmpty());
}

TEST_P(Lessons, TheGoldChestNamesTheHeroOfItsSoulstonesWhateverComesFirst)
{
    Begin(200, {2, 3});
    TheAccount().mCompletedBCPT = true;
    const int gems = TheAccount().Gems();
    StartTheLesson();
    // Started at the gold chest, the lesson opens the shop itself and pays for the chest.
    game->Wait("ShopPanel", 3);
    EXPECT_EQ(TheAccount().Gems(), gems);
    game->Backend().AnswerRequestsWith("complete-moment/2", 200,
                                       R"({"data":{"powerups":{"3":1},"soulstones":{"16":70}}})");
    BuyChestByTouch(kGoldChest, "");
    EXPECT_EQ(TheAccount().SixthHeroId(), 16);
    EXPECT_EQ(TheAccount().Gems(), gems);
    EXPECT_FALSE(TeachingMomentsManager::self->FakeGoldChest());
    ReadDialog(2, "");
}

/// The free chest, in English only, with the server refusing its moment at the first purchase.
TEST_F(LessonTest, AFreeChestThatTheServerRefusesCanBeBoughtAgainFromItsCard)
{
    ScreenTest::Begin(AccountAt(200, {1, 2, 3, 4, 5, 6, 7}));
    TheAccount().mCompletedBCPT = true;
    StartTheLesson();
    OpenFromTheMenu("Store", "ShopPanel");
    ReadDialog(6, "");
    game->Backend().AnswerRequestsWith("complete-moment/1", 500, "{}");
    game->Tap(Format("ChestsTab/{0}", kFreeChest));
    game->Wait("ChestDetails/BG/Buts", 3);
    game->Tap("ChestDetails/BG/Buts/Buy1/Buy1But");
    // The error waits for the battle to run again; the lesson goes on with no chest opened.
    game->WaitUntil([] { return !TeachingMomentsManager::self->CanRunTeachingMoment(1); }, 5, "the refusal");
    game->Run(0.5);
    EXPECT_FALSE(UIMan::self->PopupTypeShowing(UIPopup::kPopupType::Rewards));
    EXPECT_TRUE(TeachingMomentsManager::self->FakeFreeChest());
    EXPECT_THAT(Pending(), ElementsAre(2, 3, 4, 5, 6, 7));

    // The card still stands out above the overlay, and its details report the moment again.
    BuyChestByTouch(kFreeChest, "");
    EXPECT_FALSE(TeachingMomentsManager::self->FakeFreeChest());
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(2, 3, 4, 5, 6, 7));
    ReadDialog(4, "");
    PlayTheGoldChest();
}

TEST_P(Lessons, RefusedHeroMomentsStillLeadBackToTheBattle)
{
    ScreenTest::Begin([] {
        Setup setup = AccountAt(200, {6, 7});
        setup.locale = GetParam();
        const auto shape = setup.edit;
        setup.edit = [shape](backend::Account& account) {
            shape(account);
            account.heroes[kLessonHero] = {};
            account.topics["moments"]["hero"] = kLessonHero;
        };
        return setup;
    }());
    TheAccount().mCompletedBCPT = true;
    game->Backend().AnswerRequestsWith("complete-moment/6", 500, "{}");
    game->Backend().AnswerRequestsWith("complete-moment/7", 500, "{}");
    game->Backend().TakeRequests();
    StartTheLesson();
    // Started at the level, the lesson opens the heroes screen itself.
    game->Wait("BarracksPanel", 3);
    // The heroes' half reports its own moment as it begins, though that is no longer pending.
    const auto requests = game->Backend().TakeRequests();
    EXPECT_EQ(std::ranges::count_if(requests,
                                    [](const backend::RecordedRequest& request) {
                                        return request.target.find("complete-moment/3") != std::string::npos;
                                    }),
              1);
    PlayTheLevelAndTheTeam();

    // The run is done with them; the next one offers them again.
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_TRUE(Pending().empty());
    EXPECT_THAT(PendingOnTheServer(), ElementsAre(6, 7));
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
    Slay();
}

TEST_P(Lessons, TheClubLessonIsAskedForByNameAndWalksAFacadeClubToItsLadder)
{
    Begin(10, {});
    TheAccount().mCompletedBCPT = true;
    const int tickets = TheAccount().Tickets();
    JoinTheFacadeClub("facade_club");
    EXPECT_EQ(TheAccount().Tickets(), tickets + 1);

    // The lent ticket opens the facade lobby, whose match is fought against a boss with computer club mates.
    game->Tap("Boss/Info/TicketButBG/TicketBut");
    ReadDialog(2, "lobby");
    EXPECT_EQ(TheAccount().Tickets(), tickets);
    game->Tap("Boss/Info/TicketButBG/TicketBut");
    ReadDialog(1, "timer");
    EXPECT_TRUE(TutorialManager::self->TeamInvincible());
    game->WaitUntil([] { return Opponent() && Opponent()->IsLoaded() && Opponent()->Health() > 0; }, 20, "the boss");
    Opponent()->SetHealth(0);
    ReadDialog(1, "victory");
    EXPECT_FALSE(TutorialManager::self->TeamInvincible());

    // The reward confirmed, the fanfare follows. Should it close before its dialog is down, the lesson waits
    // for the dialog, whose going down opens the club screen again.
    game->Tap("RewardSelection(Clone)/BG/SelectBut");
    game->Wait("TeamBattleFanfare(Clone)/OKBut", 5);
    Look("fanfare");
    UIMan::self->ClearMenuPopups();
    game->WaitUntilGone("TeamBattleFanfare(Clone)", 3);
    game->Run(0.5);
    EXPECT_TRUE(IsRunning());
    EXPECT_FALSE(SocialPanel::self);
    ReadDialog(1, "");
    game->Wait("SocialPanel", 5);
    game->Run(1);

    // Each step points at the button it waits for.
    EXPECT_TRUE(game->IsShown("Tabs/btnInfo/HandPointerContainer"));
    game->Tap("Tabs/btnInfo");
    ReadDialog(1, "vip");
    EXPECT_TRUE(game->IsShown("Tabs/btnLadder/HandPointerContainer"));
    game->Tap("Tabs/btnLadder");
    ReadDialog(1, "ladder");
    EXPECT_TRUE(game->IsShown("CloseBut/But/HandPointerContainer"));
    game->Tap("SocialPanel/CloseBut/But");
    game->WaitUntil([] { return !IsRunning(); }, 5, "the lesson's end");

    EXPECT_EQ(TheAccount().Tickets(), tickets);
    EXPECT_FALSE(Game::self->Frozen());
    EXPECT_TRUE(TeachingMomentsManager::self->ShowRealGuilds());
    EXPECT_EQ(UIMan::self->State(), UIMan::kState::Game);
    EXPECT_FALSE(TutorialPanel::self);
    Slay();
}

namespace {

/// The club lesson meets a search that found no club, or failed.
class ClubLessonSearch : public LessonTest, public testing::WithParamInterface<int> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(EmptyOrFailed, ClubLessonSearch, testing::Values(200, 500),
                         [](const auto& info) { return info.param == 200 ? "Empty" : "Failed"; });

TEST_P(ClubLessonSearch, StillOffersTheFacadeClubWhoseJoinEndsTheStep)
{
    ScreenTest::Begin(AccountAt(10, {}));
    TheAccount().mCompletedBCPT = true;
    game->Backend().AnswerRequestsWith("guild-search", GetParam(), R"({"data":[]})");
    TeachingMomentsManager::self->Create("Club");
    TeachingMomentsManager::self->Execute("Club");
    ReadDialog(1, "");

    game->Tap("ClubBut");
    game->Wait("SocialPanel", 3);
    if (GetParam() != 200) {
        game->Wait("Error", 3);
        game->Tap(Vec2(360, 640));
        game->WaitUntilGone("Error", 3);
    }
    const std::string row = "NoGuildTab/List/Scroll/Viewport/Content/GLG/My Fake Club";
    game->Wait(row, 3);
    EXPECT_TRUE(game->IsShown(row + "/ApplyBut/HandPointerContainer"));
    game->Tap(row + "/ApplyBut");
    game->WaitUntil([] { return TeachingMomentsManager::self->HasJoinedFacadeGuild(); }, 3, "the join");
    ReadDialog(2, "");
    EXPECT_TRUE(game->IsShown("PlayTabTest"));
}
