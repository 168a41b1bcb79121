#include "backend/Realm.h"
#include "backend/lobby/Match.h"
#include "multiplayer/MatchmakerClient.h"
#include "tests/online/OnlineGame.h"
#include "tests/support/ClubMembers.h"

namespace {

/// The real client against the backend's matchmaker.
using Lobbies = OnlineGame;

TEST_F(Lobbies, OnlyAClubMemberWithATicketHostsAndNobodyStartsAlone)
{
    StartBattle();
    MatchmakerClient& client = *MatchmakerClient::self;
    const auto arrange = [&](const std::string& club, int tickets) {
        client.Disconnect(true);
        game->Backend().EditRealm([&](backend::Realm& realm) {
            backend::Account account = realm.accounts.Find(kSelf).value();
            JoinClub(realm.clubs, account, club);
            account.tickets = tickets;
            realm.accounts.Save(account);
        });
    };
    const auto expectError = [&](kStrings text) {
        Await([&] { return game->IsShown("Canvas/Error"); });
        EXPECT_EQ(TakePopup("Error"), Say(text));
    };

    arrange("", 1);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoGuild);

    arrange("Larks", 0);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoTicket);
    client.JoinLobby(4040);
    expectError(kStrings::Matchmaker_JoinError);

    arrange("Larks", 1);
    client.ConnectAndCreateLobby();
    Await([&] { return client.LobbyCount() == 1; });
    client.StartLobbyMatch();
    expectError(kStrings::Matchmaker_MatchStartFailed);
    client.LeaveLobby();
    Await([&] { return !client.IsInLobby() && client.LobbyCount() == 0; });

    arrange("Larks", 1);
    GameValues::self->m_APIToken = "forged";
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_BadAuth);
}

} // namespace
