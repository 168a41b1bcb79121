/*
 * Drives the game's own matchmaker client through hosting, joining and starting a lobby, and reads
 * the outcome from popups and from the client's lobby state. Arrange hangs up before it rewrites
 * the player's club and tickets in the realm, so the next attempt to host meets the new account on
 * a new connection. Answers come in later, so the tests wait for a popup or a state before they go
 * on.
 */
#include "backend/Realm.h"
#include "backend/lobby/Match.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Player.h"
#include "multiplayer/MatchmakerClient.h"
#include "profile/Roster.h"
#include "profile/RosterTeam.h"
#include "tests/online/OnlineGame.h"
#include "tests/support/ClubMembers.h"

namespace {

/// The real client against the backend's matchmaker.
class Lobbies : public OnlineGame {
protected:
    /// Hangs up, and puts the player into a club of this name (none when empty) with these tickets.
    void Arrange(const std::string& club, int tickets)
    {
        MatchmakerClient::self->Disconnect(true);
        game->Backend().EditRealm([&](backend::Realm& realm) {
            // The account is a local copy, so its new tickets reach the realm with Save.
            backend::Account account = realm.accounts.Find(kSelf).value();
            JoinClub(realm.clubs, account, club);
            account.tickets = tickets;
            realm.accounts.Save(account);
        });
    }
};

TEST_F(Lobbies, OnlyAClubMemberWithATicketHostsAndNobodyStartsAlone)
{
    StartBattle();
    MatchmakerClient& client = *MatchmakerClient::self;
    const auto expectError = [&](kStrings text) {
        Await([&] { return game->IsShown("Canvas/Error"); });
        EXPECT_EQ(TakePopup("Error"), Say(text));
    };

    // Each case breaks one condition: here the ticket is there and the club is missing, next it is
    // the other way round.
    Arrange("", 1);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoGuild);

    Arrange("Larks", 0);
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_NoTicket);
    client.JoinLobby(4040);
    expectError(kStrings::Matchmaker_JoinError);

    Arrange("Larks", 1);
    client.ConnectAndCreateLobby();
    Await([&] { return client.LobbyCount() == 1; });
    client.StartLobbyMatch();
    expectError(kStrings::Matchmaker_MatchStartFailed);
    client.LeaveLobby();
    Await([&] { return !client.IsInLobby() && client.LobbyCount() == 0; });

    // Club and ticket are in order again, so the forged token alone explains the refusal.
    Arrange("Larks", 1);
    GameValues::self->m_APIToken = "forged";
    client.ConnectAndCreateLobby();
    expectError(kStrings::Matchmaker_BadAuth);
}

TEST_F(Lobbies, AHostWhoseTeamIsEmptiedSlotBySlotKeepsTheLinkAndTheLobby)
{
    StartBattle();
    Arrange("Larks", 1);
    MatchmakerClient& client = *MatchmakerClient::self;
    client.ConnectAndCreateLobby();
    Await([&] { return client.IsInLobby(); });

    const LogCapture log;
    RosterTeam& team = *ThePlayer().GetRoster()->GetSelectedTeam();
    // A copy of the list, which still holds the heroes once the slots are emptied below.
    const std::vector<RosterHero*> heroes = team.HeroList();
    ASSERT_EQ(heroes.size(), LobbySlot::Heroes().size());
    // As the tutorial does it; then back in the other order, which the lobby shows once the matchmaker has it.
    for (int slot = 0; slot < team.HeroCount(); ++slot)
        team.SetHero(slot, nullptr);
    // With n heroes, slot 0 takes the one at n - 1 and the last slot the one at 0. Waiting for
    // this order shows that the edits made after the emptying have arrived.
    LobbySlot::Heroes reversed{};
    for (int slot = 0; slot < team.HeroCount(); ++slot) {
        team.SetHero(slot, heroes[heroes.size() - 1 - slot]);
        reversed[slot] = team.GetHero(slot)->Id();
    }
    Await([&] { return client.GetLobbySlotHeroes(0) == reversed; });
    EXPECT_TRUE(client.IsInLobby());
    EXPECT_EQ(log.Count("dropping a connection"), 0);
    EXPECT_FALSE(game->IsShown("Canvas/Error"));
}

} // namespace
