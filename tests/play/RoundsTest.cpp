/*
 * Plays battles in a running game by tapping, and checks how rounds, stages, zones, gold, levels
 * and rewards move on. A test brings the game up with a chosen round and hero level, clears what
 * covers the screen, drives the fight, and then compares what the running level and player report
 * with the account as it was saved. Much hinges on the player's ready flag: a ready player moves
 * on with a kill, one who is not ready meets the same round again. Rounds are counted from 0 in
 * play and from 1 in the saved account, so round 9999 is saved as 10000.
 */
#include "app/Game.h"
#include "app/OperationsManager.h"
#include "battle/flow/BattleOperations.h"
#include "battle/flow/Formulas.h"
#include "battle/flow/GameCamera.h"
#include "battle/flow/World.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/GruntManager.h"
#include "battle/units/UnitMan.h"
#include "content/Locale.h"
#include "content/design/ConstValues.h"
#include "content/design/WorldValues.h"
#include "content/design/ZoneValues.h"
#include "engine/core/Files.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scenes.h"
#include "engine/widgets/Text.h"
#include "guided/moments/TeachingMomentsManager.h"
#include "metrics/MetricsManager.h"
#include "platform/Folders.h"
#include "tests/play/ScreenTest.h"
#include "ui/UIMan.h"

#include <algorithm>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Rounds count from 0 and a boss stands where the index ends in 9, so the tenth fight is the first
// against a boss.
constexpr int kFirstBossRound = 9;

class RoundsTest : public ScreenTest {
protected:
    /// Plays a minute in a process of its own, since a process has only one game, and tells all that happened.
    std::string PlayApart(std::uint32_t seed)
    {
        // The child leaves through _exit, so this folder's destructor runs only in the parent,
        // after ReadFile has taken the text.
        const TempFolder folder;
        const auto file = folder.Path() / "battle";
        // The test must not have started a game before this, or the child would inherit it and
        // could not start its own. If fork fails, the parent finds no file and returns an empty
        // text, which the caller has to check for.
        if (fork() == 0) {
            Contained([&] { EXPECT_TRUE(ReplaceFile(file, Chronicle(seed))); });
            // _exit runs no destructors, so the game is taken down by hand first. A plain return
            // would let the child go on with the remaining tests beside its parent.
            game.reset();
            _exit(0);
        }
        // The file is whole only once the child has ended. Expectations that fail in the child do
        // not reach the parent's results; the text is all that comes back.
        wait(nullptr);
        return ReadFile(file).value_or("");
    }

    // Writes one line for each of 60 turns of tapping: round, enemy id, enemy health, team health
    // and gold, with zeros for the enemy while none stands there. Two battles are the same when
    // these texts are.
    std::string Chronicle(std::uint32_t seed)
    {
        Start({.heroLevel = 12});
        ClearPopups();
        // The login takes as many frames as the network needs, so the battle that is compared begins here.
        Random::Seed(seed);
        ThePlayer().SetIsReady(true);
        // The enemy on the stage was drawn before the seed was set, so it is removed and the run
        // begun anew; otherwise the first fight would differ between two processes with the same
        // seed.
        Level::self->_DestroyEnemy();
        Level::self->Prestige();
        std::string story;
        for (int second = 0; second < 60; ++second) {
            game->Taps(10, kOnEnemy);
            story += Format("{0} {1} {2} {3} {4}\n", Round(), Opponent() ? Opponent()->DBId() : 0,
                            Opponent() ? Opponent()->Health() : 0, ThePlayer().TeamHealth(), ThePlayer().Gold());
        }
        return story;
    }

    /// A battle whose next kill, done here, asks for the rating.
    void SlayWithTheRatingDue()
    {
        // Round 303 is no boss round, and neither is the next, so a plain kill is enough to bring
        // up the prompt.
        Start({.round = 303});
        ClearPopups();
        platform::Preferences::SetInt("SeenRatingPopup", 0);
        Slay();
    }
};

TEST_F(RoundsTest, TapAnEnemyDeadCollectItsGoldAndBuyALevel)
{
    Start();
    ClearPopups();
    WaitForOpponent();
    // Keeps the round from advancing, so that the gold below is earned on one and the same round.
    ThePlayer().SetIsReady(false);

    const double before = Opponent()->Health();
    ThePlayer().Tap(false);
    // The long factor is 0.15 as a float, widened to double. A plain 0.15 would differ from the
    // eighth digit on, too much for EXPECT_DOUBLE_EQ. Health stops at 0 when the tap deals more
    // than is left.
    EXPECT_DOUBLE_EQ(Opponent()->Health(), std::max(before - ThePlayer().TapDamage() * 0.15000000596046448, 0.0));

    double dropped = 0;
    Level::self->EnemyDied.Add([&dropped](Enemy* enemy) { dropped += enemy->GoldReward(); });
    // Despite their names, mXpEarned and mXpSpent are the counters that gold is checked against
    // here.
    const double goldBefore = SessionMetrics().mXpEarned;
    const int round = Round();
    RosterHero& hero = *ThePlayer().GetHero(0)->GetRosterHero();
    for (int second = 0; second < 60 && ThePlayer().Gold() < hero.LevelCost(); ++second)
        game->Taps(10, kOnEnemy);
    EXPECT_EQ(Round(), round) << "a player who is not ready farms";
    GoldUnit::FinishAll();
    EXPECT_GT(dropped, 0);
    // If 1000 has dropped, at least 800 must have been counted by now.
    EXPECT_GE(SessionMetrics().mXpEarned - goldBefore, dropped * 0.8) << "a drop may still be queued";

    // Read before the tap, since afterwards LevelCost is the price of the following level.
    const double price = hero.LevelCost();
    game->Tap("HeroBGs/0/ButBG/But");
    game->Run(0.2);
    EXPECT_EQ(hero.Level(), 2);
    EXPECT_DOUBLE_EQ(SessionMetrics().mXpSpent, price);
    EXPECT_EQ(SavedAccount().heroes.at(hero.Id()).level, 2);

    ThePlayer().SetNetPlayer(nullptr);
    // The gold covers exactly one level, so asking for ten buys one and leaves nothing: level 2
    // becomes 3.
    TheAccount().SetGold(hero.LevelCost());
    ThePlayer().BuyLevels(hero.Id(), 10);
    EXPECT_EQ(hero.Level(), 3) << "also between two sessions, and with the last coin";
    EXPECT_EQ(ThePlayer().Gold(), 0);
}

TEST_F(RoundsTest, BeatABoss)
{
    Start({.round = kFirstBossRound - 1, .heroLevel = 40});
    ClearPopups();
    ThePlayer().SetIsReady(true);
    std::vector<std::pair<int, bool>> outcomes;
    Level::sOnBossBattleComplete.Add(
        [&](auto&, auto&, int round, bool victory, bool, auto&) { outcomes.emplace_back(round, victory); });

    for (int second = 0; second < 120 && Round() <= kFirstBossRound; ++second)
        game->Taps(10, kOnEnemy);
    EXPECT_THAT(outcomes, testing::ElementsAre(std::pair(kFirstBossRound, true)));
    // The boss's index 9 is saved as 10, so anything above 10 means that the player has gone past
    // it.
    EXPECT_GT(SavedAccount().round, kFirstBossRound + 1);
}

TEST_F(RoundsTest, LoseToABossFarmAndTryAgain)
{
    constexpr int kBossRound = 99;
    Start({.round = kBossRound - 1, .heroLevel = 1});
    ClearPopups();
    ThePlayer().SetIsReady(true);
    Slay();
    ASSERT_TRUE(Level::self->IsEnemyBoss());

    game->Wait("Defeat", 300);
    game->WaitUntil([] { return Round() == kBossRound - 1; }, 4);
    EXPECT_EQ(SessionMetrics().mLossesToBoss, 1);
    EXPECT_EQ(ThePlayer().TeamHealth(), ThePlayer().MaxTeamHealth());
    // After the defeat a kill no longer leads on to the boss; the player stays at round 98 until
    // asking for the fight.
    Slay();
    EXPECT_EQ(Round(), kBossRound - 1);

    game->Tap("FightBoss/But");
    game->Tap("BuffSelector/BG/ButHLG/NoBut");
    game->Run(1);
    EXPECT_EQ(Round(), kBossRound);
    game->Tap("Round/But");
    game->Run(1);
    EXPECT_EQ(Round(), kBossRound - 1) << "leaving the boss";
    // The boss must be gone when the farmed enemy takes its place, or two would stand on the
    // stage.
    EXPECT_EQ(UnitMan::self->Count(Unit::kType::Enemy), 1);
}

TEST_F(RoundsTest, TheHundredthRoundBringsANewWorldAndFromRound600AChest)
{
    Start({.round = 598});
    ThePlayer().SetIsReady(true);
    const std::string world = Scenes::ActiveName();
    // The first kill leads from 598 to the boss at 599, the second beats it and reaches 600.
    Slay();
    Slay();
    ASSERT_EQ(Round(), 600);

    game->WaitUntil([] { return World::self->IsSceneLoaded(); }, 10);
    WaitForOpponent();
    EXPECT_NE(Scenes::ActiveName(), world);
    EXPECT_EQ(UnitMan::self->Count(Unit::kType::Item, "Chest"), 1);
    EXPECT_EQ(Round(), 600) << "an opponent that waits for the scene is not beaten";
    // Just the two kills above are counted, so nothing in the new world was beaten while its scene
    // was loading.
    EXPECT_EQ(SessionMetrics().mGruntsDefeated + SessionMetrics().mBossesDefeated, 2);
    EXPECT_EQ(ThePlayer().GetHero(2)->Transform()->Position(), World::self->GetTeamSpawnT(0, 2)->Position());
}

// A scene that loads slowly (here, behind a long fade) is still loading when the next round begins, and the stage has
// only the fallen grunt to draw: it must not be beaten a second time where it lies while it waits to be readied.
TEST_F(RoundsTest, AGruntFelledWhileASceneLoadsIsBeatenOnlyOnce)
{
    Start({.round = 303});
    ClearPopups();
    ThePlayer().SetIsReady(true);
    WaitForOpponent();
    const int grunt = Opponent()->DBId();
    // With only the fallen grunt and the bonus grunt left, the next round can draw the same grunt
    // again, which is the case at issue. The list has to be loaded anew to take this in, and the
    // fixed seed keeps the draw the same in each run.
    ChangeDesign(Format("DELETE FROM pack_grunt WHERE grunt_id NOT IN ({0}, {1});", grunt, Level::kExpGruntId));
    GruntManager::self->LoadStageGrunts();
    Random::Seed(2);

    World::self->LoadScene(ToLower(Scenes::ActiveName()));
    GameCamera::self->FadeOut(20);
    const int kills = SessionMetrics().mGruntsDefeated;
    Opponent()->SetHealth(0);
    game->WaitUntil([] { return Round() == 304; }, 5, "the next round");
    // The wait above and this run take at most 9 seconds together, less than the fade of 20, so
    // the scene is still loading when the kills are counted.
    game->Run(4);
    EXPECT_EQ(Round(), 304);
    EXPECT_EQ(SessionMetrics().mGruntsDefeated, kills + 1);
    ASSERT_TRUE(Opponent());
    EXPECT_EQ(Opponent()->DBId(), grunt);
}

TEST_F(RoundsTest, StagesFollowEachOtherAndTheLastRoundIsNotLost)
{
    Start({.round = 999});
    Level& level = *Level::self;
    ThePlayer().SetIsReady(true);
    level._ChangeRound(999, false);
    Slay();
    EXPECT_EQ(Round(), 1000);
    EXPECT_EQ(level.Stage()->Number, 2);

    // Neither zone 7 nor stage 15 exists, so the last ones are taken. A stage has 1000 rounds:
    // nine full stages and round 999 of the tenth make 9999.
    level.ZoneInit(7, 15, 999);
    level._ChangeRound(999, false);
    ASSERT_EQ(Round(), 9999) << "zone and stage are held to those that exist";
    Slay();
    // No round follows, so the kill leaves the player where he is, and the save holds that round,
    // counted from 1.
    EXPECT_EQ(Round(), 9999);
    EXPECT_EQ(SavedAccount().round, 10000);

    // The zone before the last is left by its last stage.
    WorldValues::self->m_Zones[0].m_Stages.clear();
    // With the list emptied no stage comes after stage 0, so a win in its round 999 goes on to
    // round 0 of the next zone.
    level.ZoneInit(0, 0, 999);
    level._InitRound();
    Slay();
    EXPECT_EQ(level.ZoneIndex(), 1);
    EXPECT_EQ(Round(), 0);
}

TEST_F(RoundsTest, AZoneWithoutStagesAndAStageWithoutGruntsAreOnlyLogged)
{
    Start({.round = 1303});
    const LogCapture log;
    ChangeDesign("DELETE FROM stages;");
    Level::self->ZoneInit(1, 5, 303);
    EXPECT_EQ(log.Count("No stages in zone"), 1);
    EXPECT_EQ(Round(), 1303);

    ChangeDesign("DELETE FROM pack_grunt;");
    GruntManager::self->LoadStageGrunts();
    // An id of -1 stands for no grunt at all, so an empty stage gives an answer instead of a
    // crash.
    EXPECT_EQ(Level::self->_GetEnemyInfo(303).id, -1);
    EXPECT_EQ(log.Count("Grunt 0 is NULL (Round Index 303)"), 1);
}

TEST_F(RoundsTest, EveryGruntOfTheStageIsDrawnAndTheBonusGruntOnlyByItsOwnChance)
{
    Start({.round = 303});
    Level& level = *Level::self;
    // The bonus grunt must close the list and be in it once; a reload that added it again would
    // show here as a count of 2. The ASSERT leaves only this lambda, and the test goes on with its
    // next step.
    const auto checkStageList = [&](std::string_view after) {
        const std::vector<int>* ids = GruntManager::self->GetStageGruntIds(level.Stage()->Id);
        ASSERT_TRUE(ids) << after;
        EXPECT_EQ(ids->back(), Level::kExpGruntId) << after;
        EXPECT_EQ(std::ranges::count(*ids, Level::kExpGruntId), 1) << after;
    };
    checkStageList("the login");
    level.ZoneInit(level.ZoneIndex(), level.StageIndex(), 0);
    checkStageList("the same stage again");
    GruntManager::self->Init();
    checkStageList("a reload of the content");
    level.ZoneInit(level.ZoneIndex(), level.StageIndex() + 1, 0);
    checkStageList("the next stage");
    level._DestroyEnemy();
    level.Prestige();
    checkStageList("a prestige");

    std::set<int> expected;
    for (const auto& entry : ZoneValues::self->GetStageEnemies(*level.Stage()))
        expected.insert(entry.mGruntIds.begin(), entry.mGruntIds.end());
    ASSERT_GT(expected.size(), 1U);
    ASSERT_FALSE(expected.contains(Level::kExpGruntId));
    std::set<int> drawn;
    // Enough draws that no grunt is missed by chance: were there ten equally likely ones, a given
    // one would stay away with a probability of 0.9 to the power of 400, below one in a billion
    // billion. A range one too long would bring up the bonus grunt, one too short would leave out
    // the last of the others.
    for (int draw = 0; draw < 400; ++draw)
        drawn.insert(level._GetEnemyInfo(0).id);
    EXPECT_EQ(drawn, expected);
}

TEST_F(RoundsTest, RatingOpensTheGamesOwnPageAndLetsTheBattleGoOn)
{
    SlayWithTheRatingDue();
    game->Tap("Ratings/Blocker/BG/btnRate");
    EXPECT_EQ(platform::Preferences::GetInt("SeenRatingPopup"), 1);
    EXPECT_TRUE(game->IsShown("Ratings")) << "rating leaves the prompt open until it is closed";
    game->Wait("Achievement", 2);
    EXPECT_EQ(game->TextOf("Achievement/Text"), Locale::self->GetString(LocaleIds::kStrings::Settings_LinkOpened))
        << "the player is told where the page opens";
    game->Tap("Ratings/Blocker/BG/ExitBut");
    game->WaitUntilGone("Ratings");
    // An opened page is written to this file in the game's home, where the test can read its
    // address.
    const std::string opened = engine::ReadFile(platform::Folders::InHome("outbox") / "browser.jsonl").value_or("");
    EXPECT_THAT(opened, testing::HasSubstr("/pages/store.html"));
    Slay();
}

TEST_F(RoundsTest, TheRatingIsAskedForOnceAndOnlyAfterTheRewardsLesson)
{
    SlayWithTheRatingDue();
    game->Tap("Ratings/Blocker/BG/ExitBut");
    game->WaitUntilGone("Ratings");
    // Closing the prompt without rating counts as having seen it, too.
    EXPECT_EQ(platform::Preferences::GetInt("SeenRatingPopup"), 1);
    TeachingMomentsManager::self->SetRatingsPopup(nullptr);
    Slay();
    EXPECT_FALSE(game->IsShown("Ratings"));

    // Set back to 0 so that the preference cannot be what keeps the prompt away; the lessons' data
    // must do that alone.
    platform::Preferences::SetInt("SeenRatingPopup", 0);
    TeachingMomentsManager::self->PopulateData(Json::array({1}));
    Slay();
    EXPECT_FALSE(game->IsShown("Ratings"));
}

TEST_F(RoundsTest, AnAbsenceEndsAtTheLastRound)
{
    Start({.round = 9990, .heroLevel = 4000});
    ThePlayer().SetPassiveModifier(1e38f);
    // The team could beat even a boss beyond the last round, so nothing but the end of the rounds
    // can stop it at 9999.
    ASSERT_GT(ThePlayer().CalcTeamPassiveDamage(), Level::self->CalcHealth(10100, true));
    Level::self->RunPassiveProgression(3600);
    EXPECT_EQ(Round(), 9999);
    Level::self->SetState(Level::kState::Wait);
    EXPECT_EQ(SavedAccount().round, 10000);
}

TEST_F(RoundsTest, EightHoursAwayBringRoundsAndGold)
{
    const auto leftLongAgo = [](backend::Account& account) {
        account.lastCheckin = Time::UtcNow().AddHours(-8).UnixSeconds();
    };
    Start({.heroLevel = 60, .edit = leftLongAgo});
    game->Wait("ReturnFanfare");

    // The time the game itself counted is used below, not 28800 seconds flat, since starting up
    // adds a little to it.
    const float away = SessionMetrics().mPassiveProgressionTime;
    EXPECT_NEAR(away, 8 * 3600, 120);
    // Works out the same absence directly from the team's damage and the design's values, to
    // compare with where the game has put the player.
    const Formulas::OfflineProgress expected = Formulas::PlayOffline({
        .seconds = away,
        .dps = ThePlayer().CalcTeamPassiveDamage(),
        .roundDelay = 1,
        .health = {ConstValues::MonsterHealth()},
        .monsterGold = ConstValues::MonsterGold(),
        .isBossRound = [](int round) { return round % 10 == 9; },
    });
    ASSERT_TRUE(expected.blocked);
    EXPECT_EQ(Round(), expected.round);
    EXPECT_FALSE(ThePlayer().IsReady());

    game->Tap("GLG/ConfirmBut");
    GoldUnit::FinishAll();
    Slay();
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.round, expected.round + 1);
    // At least, not exactly: the kill just made brings gold of its own.
    EXPECT_GE(ThePlayer().Gold(), expected.gold);
    EXPECT_GE(saved.gold, expected.gold);
}

TEST_F(RoundsTest, PrestigeTradesTheRunForRewards)
{
    // The ribbon fair is the occasion that halves the wait.
    Start({.round = 723, .heroLevel = 30, .now = DuringOccasion(13)});
    ClearPopups();
    TheAccount().SetGold(5000);
    const int round = Round();
    std::optional<std::pair<int, int>> announced;
    ThePlayer().Prestiged.Add([&](Player*, int at, int increase) { announced = {at, increase}; });

    // Only the next request is refused, so the second attempt below goes through.
    game->Backend().AnswerRequestsWith("prestige", 422);
    ThePlayer().Prestige();
    game->Tap("PrestigeReview/BG/YesBut");
    game->Tap("Error");
    EXPECT_EQ(Round(), round) << "a refusal changes nothing";

    ThePlayer().Prestige();
    game->Wait("PrestigeReview");
    EXPECT_THAT(game->TextOf("Rewards/Chests/Text"), testing::EndsWith(" 2"));
    EXPECT_THAT(game->TextOf("BG/Time"), testing::HasSubstr("12h")) << "the running occasion halves the wait";
    game->Tap("PrestigeReview/BG/YesBut");
    game->WaitUntil([&] { return announced.has_value(); }, 5);

    // With no prestige before it, the increase is the whole round reached, 723.
    EXPECT_EQ(announced, std::pair(round, round));
    EXPECT_EQ(Round(), 0);
    EXPECT_EQ(ThePlayer().Gold(), 0);
    const RosterHero& hero = *ThePlayer().GetHero(0)->GetRosterHero();
    EXPECT_EQ(hero.Level(), 1);
    EXPECT_EQ(hero.HighestLevel(), 30);
    // The tolerance of 0.01 hours allows 36 seconds between the prestige and this check.
    EXPECT_NEAR((TheAccount().PrestigeLock() - Time::UtcNow()).TotalHours(), 12, 0.01);

    WaitForOpponent();
    const backend::Account saved = SavedAccount();
    EXPECT_EQ(saved.prestigeCount, 1);
    // Fighting resumes at once, so a few rounds may already be won by the time the account is
    // read.
    EXPECT_LT(saved.round, 5);
    EXPECT_EQ(saved.heroes.at(hero.Id()).level, 1);
}

TEST_F(RoundsTest, TheVipNoteOfThePrestigeLockLeadsToTheShop)
{
    Start({.round = 723});
    ClearPopups();
    ThePlayer().Prestige();
    const Ref<Node> time = game->Wait("PrestigeReview/BG/Time");
    game->Run(0.5);
    const Text& text = *time->Get<Text>();
    std::optional<Vec2> link;
    // Looks over the screen in steps of 2 pixels for the first point on the link and stops there,
    // so the test does not depend on how the text wraps. LinkAt and Tap count y from opposite
    // edges, hence the flip before the tap.
    for (int y = 0; y < Screen::kHeight && !link; y += 2) {
        for (int x = 0; x < Screen::kWidth && !link; x += 2) {
            if (text.LinkAt({x, y}) == "0")
                link = Vec2(x, y);
        }
    }
    ASSERT_TRUE(link) << "the note carries its link";
    game->Tap(Screen::FlipY(*link));
    game->WaitUntilGone("PrestigeReview");
    EXPECT_EQ(UIMan::self->OverlayState(), UIMan::kState::Shop);
}

TEST_F(RoundsTest, TheGoldOfALastKillDoesNotOutliveThePrestige)
{
    Start({.round = 723});
    ClearPopups();
    OperationsManager::self->Enqueue<PrestigeOperation>(Json());
    // The coins are still on their way when the queued prestige is carried out, and must not land
    // in the new run. The limit of 1000 below leaves room for what the new run earns itself.
    ThePlayer().AddGold(1e9, Vec3(100, 30, 0), 3, false);
    game->Run(0.3);
    GoldUnit::FinishAll();
    EXPECT_EQ(TheAccount().PrestigeCount(), 1);
    EXPECT_LT(ThePlayer().Gold(), 1000);
}

TEST_F(RoundsTest, TheRewardPopupListsOnlyWhatTheGameKnows)
{
    Start();
    ClearPopups();
    const Json rewards =
        Json::parse(R"({"gems": 7, "soulstones": {"9": [2, 3], "999": 1}, "fragments": {"9999": 4, "1": 1}})");
    ThePlayer().PopulateRewardPopup(rewards, nullptr, nullptr, "UI/Popups/PrestigeFanfare");

    const Ref<Node> list = game->Wait("PrestigeFanfare/Scroll/Viewport/Content");
    // Soulstones for 9 and fragment 1 are listed, while the ids 999 and 9999 are passed over. The
    // two amounts for hero 9 are added up, 2 and 3 to x5, and the gems have their place outside
    // the list.
    EXPECT_EQ(std::ranges::count_if(list->Children(), &Node::IsActiveSelf), 2);
    EXPECT_EQ(game->TextOf("hero(Clone)/Stone/Text"), "x5");
    EXPECT_FALSE(game->IsShown("0(Clone)/Text"));
    EXPECT_EQ(game->TextOf("RankBG/Gem/Text"), "x7");
    game->Tap("PrestigeFanfare/OKBut");
    game->WaitUntilGone("PrestigeFanfare");
}

TEST_F(RoundsTest, LadderRanksGetTheirEnglishEndings)
{
    Start();
    // Numbers ending in 11 or 13 take "th" although 1 and 3 take "st" and "rd". std::stoi stops at
    // the first letter, so "21st" also gives the rank 21.
    for (const std::string place : {"1st", "2nd", "3rd", "4th", "11th", "13th", "21st", "111th"}) {
        ClearPopups();
        ThePlayer().PopulateRewardPopup(nullptr, nullptr, std::stoi(place), "UI/Popups/LadderRewards");
        game->Wait("RankTextBG/Text");
        EXPECT_THAT(game->TextOf("RankTextBG/Text"), testing::StartsWith(place));
    }
}

TEST_F(RoundsTest, TheSameSeedAndTapsGiveTheSameBattle)
{
    const std::string battle = PlayApart(5);
    // Two battles that both failed to run would be equal as empty texts, so this comes first. The
    // other seed at the end shows that the comparison can tell battles apart.
    ASSERT_FALSE(battle.empty());
    EXPECT_EQ(PlayApart(5), battle);
    EXPECT_NE(PlayApart(6), battle);
}

} // namespace
