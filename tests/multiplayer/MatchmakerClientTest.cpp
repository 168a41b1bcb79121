/*
 * Checks the lobby client against a scripted matchmaker, comparing its requests byte by byte.
 * SetUp starts a battle and a server with a certificate of the backend's authority; Greet answers
 * the login and the first team, and Host goes on until the player owns a lobby. NextRequest takes
 * whatever comes next and skips nothing, so a request too many or out of order fails the following
 * comparison. Refusals are read from the error popup with NextError.
 */
#include "multiplayer/MatchmakerClient.h"

#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "multiplayer/NetMan.h"
#include "platform/Settings.h"
#include "profile/Roster.h"
#include "profile/RosterTeam.h"
#include "tests/online/OnlineGame.h"
#include "tests/online/ScriptedServer.h"

namespace {

using kLobbyState = MatchmakerClient::kLobbyState;
using testing::ElementsAre;

/// Plays the matchmaker's side byte by byte.
class Matchmaker : public OnlineGame {
protected:
    void SetUp() override
    {
        StartBattle();
        Serve(backend::Authority(game->Home() / "backend").Issue({"127.0.0.1"}));
    }

    // Replaces the server that is running, if there is one. The new one has its own port, so the
    // setting has to follow before the next connection.
    void Serve(const backend::Identity& identity)
    {
        mServer.emplace(identity);
        mServer->Start();
        platform::Settings::Current().production.matchmakerPort = mServer->Port();
    }

    Bytes NextRequest(double seconds = 30)
    {
        Bytes request;
        Await(
            [&] {
                request = mServer->Take();
                return !request.empty();
            },
            seconds);
        return request;
    }

    template <class... Parts>
    void Reply(const Parts&... parts)
    {
        mServer->Send(parts...);
    }

    void Greet()
    {
        const auto& id = platform::Settings::Current().gameId;
        EXPECT_EQ(NextRequest(), Wire(0, 4, Bytes(id.begin(), id.end()), GameValues::self->m_APIToken, 1));
        Reply(0);
        Reply(8, 0);
        // The five numbers are the heroes of the selected team, the same that slot 0 of the lobby
        // shows later.
        EXPECT_EQ(NextRequest(), Wire(12, 1, 9, 19, 11, 14));
        Reply(0);
        Reply(10, 0);
    }

    void Host()
    {
        Lobbies().ConnectAndCreateLobby();
        Greet();
        EXPECT_EQ(NextRequest(), Wire(2, 15));
        Reply(0);
        EXPECT_EQ(NextRequest(), Wire(6, 15));
        Reply(0);
    }

    std::string NextError()
    {
        Await([&] { return game->IsShown("Canvas/Error"); });
        return TakePopup("Error");
    }

    static MatchmakerClient& Lobbies() { return *MatchmakerClient::self; }

private:
    std::optional<ScriptedServer> mServer;
};

TEST_F(Matchmaker, AHostKeepsItsLobbyAndLeavesIt)
{
    Host();
    EXPECT_TRUE(Lobbies().IsLobbyOwner());
    EXPECT_EQ(Lobbies().LobbyId(), kSelf);
    EXPECT_THAT(Lobbies().GetLobbySlotHeroes(0).value(), ElementsAre(1, 9, 19, 11, 14));

    // The last four bytes, 0, 0, 0, 1, come out as a cooldown of 1483228801, that is 1 on top of a
    // base of 1483228800.
    Reply(11, 6, 35, 0, 0, 0, 1);
    // The entry "gone" is followed by nothing but 0 and is not kept, so three entries leave a list
    // of two.
    Reply(5, 8, "Ann", 1, 2, 3, 19, 9, "Bo", 4, 2, 3, 19, 10, "gone", 0);
    // A slot begins with its account, and a lone 0 is an empty slot; hence the names Me, none,
    // Ann, none.
    Reply(2, 15, 40, 7, 19, kSelf, 1, "Me", 1, 2, 3, 4, 5, 0, 8, 2, "Ann", 5, 4, 3, 2, 1, 0);
    Await([] { return Lobbies().LobbyDifficulty() == 40; });
    EXPECT_THAT(Lobbies().GetLobbySlotsNames().value(), ElementsAre("Me", std::nullopt, "Ann", std::nullopt));
    EXPECT_EQ(Lobbies().CurrentBossLevel(), 7);
    EXPECT_EQ(Lobbies().BossLvl(35)->mCooldown, 1'483'228'801);
    EXPECT_EQ(Lobbies().Lobbies().size(), 2u);
    EXPECT_EQ(Lobbies().LobbyCount(), 1);

    Lobbies().StartLobbyMatch();
    // The second call must send nothing, or its request would turn up in place of the 15 awaited
    // below.
    Lobbies().StartLobbyMatch();
    EXPECT_EQ(NextRequest(), Wire(4));
    Reply(1, 7);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_MatchStartFailed));
    // Nothing in the test asks for this request; the client sends it by itself after a quiet time
    // that may exceed the usual 30 seconds.
    EXPECT_EQ(NextRequest(70), Wire(15));

    // Told that there is no such lobby, the client is out of it, and idles until it hangs up.
    Lobbies().LeaveLobby();
    EXPECT_EQ(NextRequest(), Wire(8));
    Reply(1, 12);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_PartError));
    EXPECT_FALSE(Lobbies().IsInLobby());
    EXPECT_THROW(Lobbies().SetLobbySlotFlags(0), ClientException);
    // Still connected after 80 seconds and no longer after 91, so the limit for idling lies in
    // between.
    game->Run(80);
    EXPECT_TRUE(Lobbies().Connected());
    game->Run(11);
    EXPECT_FALSE(Lobbies().Connected());
}

TEST_F(Matchmaker, ATeamIsSentOnlyWhenEverySlotHoldsAHero)
{
    Host();
    RosterTeam& team = *ThePlayer().GetRoster()->GetSelectedTeam();
    const std::array<RosterHero*, 2> taken{team.GetHero(2), team.GetHero(3)};
    // Emptied slot by slot, as the tutorial does, and filled again.
    team.SetHero(2, nullptr);
    team.SetHero(3, nullptr);
    team.SetHero(2, taken[0]);
    team.SetHero(3, taken[1]);
    // Had a team with an empty slot been sent, it would arrive here first and fail the comparison.
    EXPECT_EQ(NextRequest(), Wire(12, 1, 9, 19, 11, 14));
    EXPECT_TRUE(Lobbies().Connected());
}

TEST_F(Matchmaker, RefusalsAreShownAndEndTheAttempt)
{
    Lobbies().ConnectAndJoin(300);
    Greet();
    // 300 in groups of seven bits, low group first: 44 with the high bit set is 0xAC, then 2 *
    // 128.
    EXPECT_EQ(NextRequest(), Wire(7, 0xAC, 2));
    Reply(1, 10);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_JoinError));
    EXPECT_EQ(Lobbies().GetLobbyState(), kLobbyState::Idle);

    // Only the low four bits are sent, so 0xFF arrives as 15. No new greeting is needed, as the
    // refused join left the connection open.
    Lobbies().CreateLobby(0xFF);
    EXPECT_EQ(NextRequest(), Wire(2, 15));
    Reply(1, 6);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_NoTicket));

    Lobbies().JoinLobby(8);
    NextRequest();
    Reply(0, 1);
    Await([] { return Lobbies().LobbyId() == 8; });
    Reply(4, 1);
    Await([] { return !Lobbies().IsInLobby(); });
    Reply(7, 0); // One byte too many.
    Await([] { return !Lobbies().Connected(); });
    NextError();

    Lobbies().ConnectAndJoin(8);
    NextRequest();
    Reply(1, 2);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_BadAuth));
    EXPECT_FALSE(Lobbies().Connected());

    const LogCapture log;
    // Same authority as before, but the certificate is made out to another name than the address
    // that the client connects to.
    Serve(backend::Authority(game->Home() / "backend").Issue({"example.org"}));
    Lobbies().ConnectAndJoin(8);
    Await([] { return !Lobbies().Connecting(); });
    EXPECT_FALSE(Lobbies().Connected());
    EXPECT_EQ(log.Count("Certificate error"), 1);
}

TEST_F(Matchmaker, AGameServerThatNeverAnswersLeadsBackToSinglePlay)
{
    Host();
    const LogCapture log;
    // The port comes high byte first, so 0x00, 0x09 is 9, and the 64 bytes behind it are the key.
    Reply(3, "127.0.0.1", "", 0x00, 0x09, Bytes(64, 0x5A));
    Await([] { return Account().mPort != 0; });
    EXPECT_EQ(Account().mKey, Bytes(64, 0x5A));
    EXPECT_FALSE(Lobbies().Connected());

    // Long enough for five attempts or more before the client gives up and returns to single play.
    game->Run(14);
    EXPECT_GE(log.Count("Connecting to IPv4 '127.0.0.1'/IPv6 '', port 9 for match game"), 5);
    EXPECT_EQ(NextError(), Say(kStrings::Matchmaker_ConnectionTimeout));
    game->WaitForBattle();
    EXPECT_FALSE(NetMan::self->IsMultiplayer());
    EXPECT_EQ(Account().mPort, 0);

    // A saved match needs a port and a recent time: 4 minutes ago still counts, 6 minutes do not,
    // and the expired one has its port cleared.
    Account().mPort = 9;
    Account().mMatchTime = Time::UtcNow().AddMinutes(-4);
    EXPECT_TRUE(MatchmakerClient::CheckForSavedMatch());
    Account().mMatchTime = Time::UtcNow().AddMinutes(-6);
    EXPECT_FALSE(MatchmakerClient::CheckForSavedMatch());
    EXPECT_EQ(Account().mPort, 0);
}

} // namespace
