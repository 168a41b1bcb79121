/*
 * Drives a running battle to check what power-ups do to the player, the heroes and the level, and
 * how they are granted, extended, suspended and spent. StartFarming comes first in each test, as
 * the checks read the player, level and account that it sets up. Most tests activate a handmade
 * row as a fairy's gift; the later ones also go through the chooser popup, the backend and the
 * ads.
 */
#include "app/OperationsManager.h"
#include "battle/flow/BattleOperations.h"
#include "battle/units/FairyUnit.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/UnitMan.h"
#include "content/Locale.h"
#include "engine/widgets/Button.h"
#include "metrics/MetricsManager.h"
#include "tests/play/BattleTest.h"

namespace {

using Source = Player::kPowerupSource;
using Reason = Powerup::kSuspendFlags;

constexpr int kWarBanner = 9;
constexpr int kGreatWard = 11;

SQL::Powerups Row(int type, const std::string& params, float duration = 10, int tier = 1)
{
    SQL::Powerups row;
    // A row of tier 2 takes War Banner's id whatever its type is: Row(2, "5", 100, 2) has id 9 and
    // type 2.
    row.Id = tier == 1 ? type : kWarBanner; // The battle screen looks its name up.
    row.PowerupTypeId = type;
    row.Params = params;
    row.Duration = duration;
    row.FairyTier = tier;
    return row;
}

/// Farms a round whose grunts outlast every test.
class PowerupsTest : public BattleTest {
protected:
    void StartFarming(std::function<void(backend::Account&)> edit = {})
    {
        Start({.round = 303, .edit = std::move(edit)});
        ClearPopups();
        ThePlayer().SetIsReady(false);
        WaitForOpponent();
        game->Backend().AnswerRequestsWith("get-ad-network", 200, R"({"data": {"id": "ad", "n": 1}})");
    }

    static Powerup* OfType(int type) { return ThePlayer().FindActivePowerupOfType(type); }
};

TEST_F(PowerupsTest, EachTimedKindDoesItsWorkAndUndoesIt)
{
    StartFarming();
    Player& player = ThePlayer();
    const double dps = player.CalcTeamPassiveDamage();
    const auto shield = [&] { return player.GetHero(1)->TempHealth() / player.GetHero(1)->MaxHealth(); };
    // The rows last 2 seconds, and the 2.2 seconds run below outlast them. Odd params are covered
    // too: "much" is no number and must give a modifier of 2, while "3.9" must give a splash of 3,
    // its fraction dropped.
    const struct {
        SQL::Powerups row;
        std::function<double()> measure;
        double during;
        double after;
    } cases[] = {
        {Row(2, "3", 2), [&] { return player.CalcTeamPassiveDamage() / dps; }, 3, 1},
        {Row(2, "much", 2), [&] { return player.PassiveModifier(); }, 2, 1},
        {Row(3, "0.25", 2), shield, 0.25, 0},
        {Row(4, "3.9", 2), [] { return Level::self->Splash(); }, 3, 1},
        {Row(6, "1.5", 2), [&] { return player.CooldownModifier(); }, 1.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.PowerupTypeId);
        player.ActivatePowerup(c.row, Source::Fairy);
        EXPECT_NEAR(c.measure(), c.during, 1e-6);
        game->Run(2.2);
        EXPECT_EQ(OfType(c.row.PowerupTypeId), nullptr);
        EXPECT_NEAR(c.measure(), c.after, 1e-6);
    }
    player.ActivatePowerup(Row(8, ""), Source::Fairy);
    EXPECT_EQ(OfType(8), nullptr);

    player.ActivatePowerup(Row(4, "3"), Source::Fairy);
    // Holds on to the level while Level::self is empty, so that the same one can be put back
    // afterwards.
    const Ref<Level> level = std::exchange(Level::self, nullptr);
    EXPECT_NO_THROW(player.DeactivatePowerup(OfType(4))) << "the level may have gone first";
    Level::self = level;
}

TEST_F(PowerupsTest, AutomaticTapsGoldAndGems)
{
    StartFarming();
    Player& player = ThePlayer();
    player.SetPassiveModifier(0);

    const double health = Opponent()->Health();
    player.ActivatePowerup(Row(1, "0.5", 1.4f), Source::Fairy);
    game->Run(2);
    // Dividing the lost health by one tap's damage counts the taps: three are expected, and a
    // tolerance of 0.5 admits neither two nor four.
    EXPECT_NEAR((health - Opponent()->Health()) / player.CalcTapDamage(false), 3, 0.5);

    const int gems = TheAccount().Gems();
    const double gold = player.Gold();
    // The whole seconds one grunt takes: 10 health at 4 damage a second gives floor(2.5 + 1) = 3.
    // The 3600 seconds of an hour divided by this give the number of grunts whose gold is expected
    // below.
    const double perGrunt = std::floor(Level::self->CalcHealth(Round(), false) / player.CalcActiveDPS() + 1);
    player.ActivatePowerup(Row(5, "2.5"), Source::Fairy);
    player.ActivatePowerup(Row(7, "4"), Source::Fairy);
    // Gold and gems are paid out instead of running for a time, so neither type is found active.
    // The 12 seconds that follow let the payout arrive.
    EXPECT_FALSE(OfType(5) || OfType(7));
    game->Run(12);
    EXPECT_EQ(TheAccount().Gems(), gems + 4);
    EXPECT_EQ(TheAccount().mDailyFairyGems, 4);
    const double bonus = player.GetRoster()->GetSelectedTeam()->GetStat(RosterHero::kStat::ActiveGoldDrop);
    EXPECT_NEAR((player.Gold() - gold) / bonus, Level::self->GruntGoldReward() * 3600 / perGrunt, 0.01);
}

TEST_F(PowerupsTest, SplashCarriesAKillSeveralRoundsButStopsAtABoss)
{
    StartFarming();
    ThePlayer().SetIsReady(true);
    ThePlayer().ActivatePowerup(Row(4, "3", 600), Source::Fairy);
    // The first kill leads from 303 to 304 only. The second carries three rounds, to 307, and the
    // third would reach 310 but is held at 309 by the boss.
    std::vector<int> rounds;
    for (int kill = 0; kill < 3; ++kill) {
        Slay();
        rounds.push_back(Round());
    }
    EXPECT_THAT(rounds, testing::ElementsAre(304, 307, 309)) << "it counts from the next opponent on";
}

TEST_F(PowerupsTest, TheClockStandsStillUntilEveryReasonHasGoneAndExtensionsAddUp)
{
    StartFarming([](backend::Account& account) { account.vipPoints = 37500; });
    Player& player = ThePlayer();
    player.ActivatePowerup(Row(2, "2", 100), Source::Fairy);
    EXPECT_NEAR(OfType(2)->Remaining(), 115, 0.01);

    player.SuspendPowerups(Reason::Multiplayer);
    // The two reasons overlap, and lifting the ad alone must not restart anything: the modifier
    // stays 1 until Multiplayer goes too, and the 6 seconds run meanwhile take nothing off the
    // 115.
    player.SuspendPowerups(Reason::Ad);
    game->Run(3);
    player.ResumePowerups(Reason::Ad);
    EXPECT_EQ(player.PassiveModifier(), 1);
    game->Run(3);
    player.ResumePowerups(Reason::Multiplayer);
    EXPECT_EQ(player.PassiveModifier(), 2);
    EXPECT_NEAR(OfType(2)->Remaining(), 115, 0.01);

    player.ActivatePowerup(Row(2, "5", 100, 2), Source::Fairy);
    EXPECT_NEAR(OfType(2)->Remaining(), 215, 0.01);
    EXPECT_EQ(player.PassiveModifier(), 5) << "the higher tier's row takes over";
    OfType(2)->SetDuration(0);
    game->Run(0.1);
    EXPECT_EQ(OfType(2), nullptr);
}

TEST_F(PowerupsTest, AShieldLeavesItsOwnHeroAfterASwap)
{
    StartFarming();
    Player& player = ThePlayer();
    Hero* first = player.GetHero(0);
    player.ActivatePowerup(Row(3, "1000"), Source::Fairy);
    // Moves the hero from slot 0 to slot 3 while the shield is up. Taking the shield off by slot
    // number would now reach another hero and leave this one's temporary health standing.
    player.GetRoster()->GetSelectedTeam()->SwapHeroes(3, first->GetRosterHero());
    ASSERT_EQ(player.GetHero(3), first);

    player.DeactivatePowerup(OfType(3));
    for (const auto& hero : player.SpawnedHeroes())
        EXPECT_EQ(hero->TempHealth(), 0);
}

TEST_F(PowerupsTest, OwnedPowerupsAreSpentOnTheServerAlsoWhenTheyExtend)
{
    StartFarming([](backend::Account& account) {
        // Quantities owned, by power-up id. Id 17 below is of type 6, which is why OfType(6) finds
        // it running from the start.
        account.powerups = {{kWarBanner, 2}, {kGreatWard, 1}};
        account.powerupEnds[17] = Time::UtcNow().AddSeconds(120).UnixSeconds();
    });
    Player& player = ThePlayer();
    ASSERT_TRUE(OfType(6)) << "still running from the last visit";
    EXPECT_LE(OfType(6)->Remaining(), 120);

    player.ActivatePowerup(Row(2, "2"), Source::Fairy);
    // A refused request must cost nothing, so both banners are still owned once the error is
    // closed. Until the answer comes, a second request is turned down.
    game->Backend().AnswerRequestsWith("activate-powerups", 422);
    EXPECT_TRUE(player.RequestActivatePowerups({kWarBanner}));
    EXPECT_FALSE(player.RequestActivatePowerups({kGreatWard})) << "one request at a time";
    game->Tap("Error");
    EXPECT_EQ(TheAccount().QtyPowerup(kWarBanner), 2);

    OperationsManager::self->Enqueue<ChoosePowerupOperation>(std::vector{7, kWarBanner, kGreatWard}, nullptr,
                                                             Source::BossAd);
    game->Tap("Pups/9/Toggle");
    game->Tap("Pups/11/Toggle");
    EXPECT_FALSE(game->IsShown("Pups/7")) << "not owned, and its ad needs VIP 1";
    EXPECT_FALSE(game->IsShown("ButHLG/NoBut"));
    game->Tap("ButHLG/YesBut");
    game->Run(1);

    // The fairy's row lasted ten seconds, so more than 290 left shows that War Banner's own time
    // was added to it.
    EXPECT_GT(OfType(2)->Remaining(), 290);
    EXPECT_TRUE(OfType(3));
    EXPECT_EQ(TheAccount().QtyPowerup(kWarBanner), 1);
    EXPECT_EQ(TheAccount().QtyPowerup(kGreatWard), 0);
    EXPECT_EQ(TheAccount().DailyPowerups(), 0);
    EXPECT_EQ(game->Backend().GetAccount(1).powerups[kWarBanner], 1);
}

TEST_F(PowerupsTest, AnAdWinsAPowerupThatIsNotOwned)
{
    StartFarming();
    OperationsManager::self->Enqueue<ChoosePowerupOperation>(std::vector{kGreatWard}, nullptr, Source::BossAd);
    game->Tap("Pups/11/AdBut");
    game->WaitUntilGone("Pups/11/AdBut", 60);
    // The row's toggle is switched on for the won power-up, and it cannot be used.
    const Ref<Toggle> won = game->Find("Pups/11/Toggle")->Get<Toggle>();
    EXPECT_TRUE(won->IsOn());
    game->Tap("Pups/11/Toggle");
    EXPECT_TRUE(won->IsOn()) << "what the ad paid for cannot be put back";
    EXPECT_FALSE(game->IsShown("ButHLG/NoBut")) << "one ad per popup, and it was won";
    game->Tap("ButHLG/YesBut");
    EXPECT_TRUE(OfType(3));
    EXPECT_EQ(SessionMetrics().GetPowerupUseFromBossAdds(kGreatWard), 1);
}

TEST_F(PowerupsTest, AFairyComesByAndGivesAPowerupOrOffersAnAd)
{
    StartFarming();
    ShieldTeam(ThePlayer());
    int gifts = 0;
    Player::sOnPowerup.Add([&gifts](Player*, int, Source source) { gifts += source == Source::Fairy; });

    game->Wait("Blimp/Body", 185);
    const Ref<Node> body = game->Find("Blimp/Body");
    game->WaitUntil([&] { return std::abs(game->PointOf(*body).x - 360) < 100; }, 20, "the blimp to come near");
    game->Tap(game->PointOf(*body));
    game->Run(0.5);
    // The bool counts as 0 or 1, so the sum demands exactly one outcome: a gift or the ad offer,
    // never both or neither.
    EXPECT_EQ(gifts + game->IsShown("FairyAd"), 1);

    // Either outcome may have come first, so rewards are asked for until the ad offer shows, 100
    // times at most.
    for (int touch = 0; touch < 100 && !game->IsShown("FairyAd"); ++touch) {
        ThePlayer().GiveFairyReward(nullptr);
        game->Run(0.1);
    }
    for (int type = 1; type <= 7; ++type)
        ThePlayer().DeactivatePowerup(OfType(type));
    gifts = 0;
    game->Tap("FairyAd/Background/YesBut");
    game->WaitUntil([&] { return gifts == 1; }, 60, "the ad's reward");
}

} // namespace
