/*
 * Plays boss matches beside computer teams and checks that single play comes back as it was left.
 * SetUp fights at the home round and notes its scene; StartMatch goes through the countdown into a
 * match, and ExpectBackHome compares what follows with that starting point. The last tests turn to
 * lost connections, team slots and a stranger who connects during single play.
 */
#include "battle/flow/World.h"
#include "battle/units/UnitMan.h"
#include "engine/net/InProcessTransport.h"
#include "engine/scene/Scenes.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "tests/play/BattleTest.h"

namespace {

constexpr int kHomeRound = 303;
constexpr int kMatchBoss = 19;

class MatchTest : public BattleTest {
protected:
    void SetUp() override
    {
        Start({.round = kHomeRound});
        ClearPopups();
        ThePlayer().SetIsReady(false);
        WaitForOpponent();
        mHomeScene = Scenes::ActiveName();
    }

    // Leaves the test in a running fight: gameplay is suspended at first, and the boss appears
    // after about five seconds. The ASSERT at the end leaves only this method, not the test that
    // called it.
    void StartMatch(bool timed)
    {
        const double start = Time::Now();
        Level::self->StartAIGame(kMatchBoss, timed);
        EXPECT_TRUE(Level::self->GameplaySuspended());
        WaitForOpponent();
        EXPECT_NEAR(Time::Now() - start, 5, 0.2) << "the countdown";
        ASSERT_TRUE(PlayerMan::self->AreAllPlayersLoaded());
    }

    void ExpectBackHome()
    {
        game->WaitUntil([] { return !IsInMatch() && World::self->IsSceneLoaded(); }, 10, "single play");
        WaitForOpponent();
        game->Run(0.5);
        EXPECT_EQ(Round(), kHomeRound);
        EXPECT_FALSE(ThePlayer().IsReady());
        EXPECT_EQ(Scenes::ActiveName(), mHomeScene);
        EXPECT_EQ(UnitMan::self->Count(Unit::kType::Player), Player::kTeamSize);
        EXPECT_EQ(UnitMan::self->Count(Unit::kType::Enemy), 1);
        EXPECT_EQ(PlayerMan::self->FindUnusedTeamIndex(), 1);
        EXPECT_FALSE(game->IsShown("BossTimerBarBG"));

        // A tap that hurts the enemy shows that the fight really runs again, beyond the counts
        // being right.
        const double health = Opponent()->Health();
        ThePlayer().Tap(true);
        EXPECT_LT(Opponent()->Health(), health);
    }

private:
    std::string mHomeScene;
};

TEST_F(MatchTest, ComputerTeamsHelpToBeatABossAndSinglePlayResumesWhereItWas)
{
    // The coins are not yet in the player's gold when it is read half a second later, so the match
    // has to credit the 90.
    ThePlayer().AddGold(90, Vec3(100, 30, 0), 3, false);
    ThePlayer().ActivatePowerup(9, Player::kPowerupSource::Fairy);
    game->Run(0.5);
    const double gold = ThePlayer().Gold();

    StartMatch(false);
    EXPECT_DOUBLE_EQ(ThePlayer().Gold(), gold + 90) << "coins on the field are not lost";
    // The powerup does not count in the match: the modifier is 1 here and 2 once the player is
    // home.
    EXPECT_EQ(ThePlayer().PassiveModifier(), 1);
    EXPECT_EQ(Scenes::ActiveName(), "Match");
    EXPECT_EQ(UnitMan::self->Count(Unit::kType::Player), 4 * Player::kTeamSize);
    EXPECT_EQ(Opponent()->DBId(), kMatchBoss);

    FellTeam(ThePlayer());
    const double health = Opponent()->Health();
    game->Run(1);
    EXPECT_LT(Opponent()->Health(), health) << "the allies fight on";
    Slay();
    ExpectBackHome();
    EXPECT_EQ(ThePlayer().PassiveModifier(), 2);

    StartMatch(false);
    // This time the match is lost, and the way home must end in the same state as after a win.
    PlayerMan::self->CallPlayers(FellTeam);
    ExpectBackHome();
}

TEST_F(MatchTest, ABossBeatenInTimeIsFollowedByAHarderOneUntilTheTimerRunsOut)
{
    StartMatch(true);
    PlayerMan::self->CallPlayers(ShieldTeam);
    const int jump = Level::self->MultiplayerBossSplash();
    Slay();
    WaitForOpponent();
    // A splash of 2, say, puts the next boss at round 10 * (1 + 2) = 30.
    EXPECT_EQ(Round(), 10 * (1 + jump));
    EXPECT_TRUE(game->IsShown("BossTimerBarBG"));

    game->WaitUntil([] { return Level::self->IsBossTimerExpired(); }, 46);
    Slay();
    ExpectBackHome();
}

TEST_F(MatchTest, AFightThatNeitherSideCanWinIsLostInTheEnd)
{
    StartMatch(true);
    PlayerMan::self->CallPlayers(ShieldTeam);
    // With the teams shielded and the boss invulnerable, only the time limit is left to end the
    // fight. One second before it no loss may be counted yet, and afterwards exactly one.
    Opponent()->SetInvulnerable(1);
    const int losses = SessionMetrics().mLossesToBoss;
    game->Run(Level::kLongestMatchFight - 1);
    EXPECT_EQ(Level::self->GetState(), Level::kState::Battle);
    EXPECT_EQ(SessionMetrics().mLossesToBoss, losses);

    ExpectBackHome();
    EXPECT_EQ(SessionMetrics().mLossesToBoss, losses + 1);
}

TEST_F(MatchTest, ALostServerIsTriedThreeMoreTimesAndThenThePlayerCanGoHome)
{
    int attempts = 0;
    NetMan::self->MakeMatchTransport = [&attempts] {
        ++attempts;
        return std::make_unique<InProcessTransport>();
    };
    // As the matchmaker does, once for each attempt of its own.
    for (int round = 0; round < 2; ++round) {
        NetMan::self->Disconnect();
        Level::self->PrepareForMultiplayer();
    }
    NetMan::self->Connect("127.0.0.1", "::", 1, NetBytes(64, 1));
    game->Run(2);
    // The first attempt and its repeats. The two rounds of Disconnect above must neither add
    // attempts nor use up the repeats.
    EXPECT_EQ(attempts, 1 + NetMan::kMaxReconnects);

    Level::self->ReturnToSinglePlayer();
    ExpectBackHome();
}

TEST_F(MatchTest, TheRegistryRefusesBadSlotsAndPassesOverTeamsThatHaveGone)
{
    PlayerMan& players = *PlayerMan::self;
    for (const int slot : {-1, PlayerMan::kTeamMax})
        players.SetTeamIndex(&ThePlayer(), slot);
    EXPECT_EQ(ThePlayer().TeamIndex(), 0);
    EXPECT_EQ(players.GetPlayerWithTeamIndex(-8), &ThePlayer());

    const LogCapture log;
    players.StoreNetHeroes(NetMan::LocalPlayer(), {1});
    players.StoreNetHeroes(nullptr, {1});
    players.SpawnNextTeam();
    EXPECT_EQ(log.Count("has no NetPlayer, skipping"), 1);

    players.AddPlayer(2);
    EXPECT_EQ(players.GetPlayerWithServerTeamIndex(2), nullptr) << "it has no networked side yet";
    EXPECT_EQ(players.CountPlayerEffects("Nothing"), 0);
}

TEST_F(MatchTest, SinglePlayAdmitsNoStranger)
{
    int refusals = 0;
    // The test does not know the server's port, so it tries all 50,001 in the range and skips
    // those where nobody lets it connect. Where it does connect, one step of the game gives the
    // server the chance to refuse.
    for (int port = 10000; port <= 60000; ++port) {
        InProcessTransport stranger;
        stranger.Connect("", static_cast<std::uint16_t>(port));
        if (stranger.Poll()->kind != TransportEvent::Kind::Connected)
            continue;
        game->Step();
        const auto answer = stranger.Poll();
        refusals += answer && answer->kind == TransportEvent::Kind::Disconnected;
    }
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(NetMan::self->NumPlayers(), 1);
}

} // namespace
