#include "backend/lobby/Match.h"
#include "multiplayer/MatchmakerClient.h"
#include "tests/online/OnlineGame.h"

namespace {

/// The real client against the backend's matchmaker.
using Lobbies = OnlineGame;

TEST_F(Lobbies, OnlyAClubMemberWithATicketHostsAndNobodyStartsAlone)
{
    StartBattle();
    MatchmakerClient& client = *MatchmakerClient::self;
    const auto arrange = [&](int club, int tickets) {
        client.Disconnect(true);
        game->Backend().EditAccount(kSelf, [&](backend::Account& account) {
            backend::SetClub(account, club);
            account.tickets = tickets;
        });
    };
    const auto expectError = [&](kStrings text) {
        Await([&] { return game->IsShown("Canvas/Error"); });
        EXPECT_EQ(TakePopup("Error"), Say(text));
    };

    arrange(0, 1);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoGuild);

    arrange(7, 0);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoTicket);
    client.JoinLobby(4040);
    expectError(kStrings::Matchmaker_JoinError);

    arrange(7, 1);
    client.ConnectAndCreateLobby();
    Await([&] { return client.LobbyCount() == 1; });
    client.StartLobbyMatch();
    expectError(kStrings::Matchmaker_MatchStartFailed);
    client.LeaveLobby();
    Await([&] { return !client.IsInLobby() && client.LobbyCount() == 0; });

    arrange(7, 1);
    GameValues::self->m_APIToken = "forged";
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_BadAuth);
}

} // namespace
