// Two club members find each other on the club screen's Play view, by touch, and fight the boss together.

#include "content/Locale.h"
#include "screens/clubs/SocialPanel.h"
#include "tests/play/TeamMatch.h"

namespace {

using namespace teamplay;
using Str = LocaleIds::kStrings;

// Looks the text up in the locale that is current at the call, so an expectation built on it
// follows the language the client plays in.
std::string Say(Str text)
{
    return Locale::self->GetString(text);
}

/// Opens the club screen from the battle screen, on its Play view.
void OpenClub(Client& client)
{
    // An achievement's toast may hang over the button for a while.
    client.Until([&] { return !client.game.IsShown("Canvas/Achievement"); }, "the toasts to go");
    client.game.Tap("ClubBut");
    // The ticket button belongs to the Play view, so waiting for it also proves that the panel
    // opened on that view.
    client.game.Wait("PlayTabTest/Boss/Info/TicketButBG/TicketBut", kPatience);
    client.game.Run(0.5);
}

void CloseClub(Client& client)
{
    client.game.Tap("SocialPanel/CloseBut/But");
    client.game.WaitUntilGone("SocialPanel", 5);
}

// The two clients meet through notes and the lobby itself: the host writes "lobby" once its row is
// shown, the guest joins that row, and the host starts when the second slot fills. What each
// client shows at the end is then compared with the backend's accounts.
TEST_F(TeamBattle, ClubMembersOpenAndJoinALobbyOnTheClubScreenAndWinTogether)
{
    AddClient("host", [&](Client& client) {
        client.Settle();
        OpenClub(client);
        client.Shot("play");
        client.game.Tap("TicketBut");
        client.Until([] { return MatchmakerClient::self->IsInLobby(); }, "the lobby");
        client.game.Wait("GLG/Lobby" + std::to_string(kHost), kPatience);
        client.Shot("own-lobby");
        notes.Write("lobby");
        // Slots count from zero, so index 1 is the second place, which stays empty until the guest
        // joins.
        client.Until([] { return MatchmakerClient::self->GetLobbySlotsNames().value()[1].has_value(); }, "a guest");
        client.game.Run(1);
        EXPECT_TRUE(client.game.IsShown(Format("Lobby{0}/BG/1/Image", kHost)));
        client.Shot("lobby-two");
        // The same button that opened the lobby now starts the match.
        client.game.Tap("TicketBut");
        // Either sign ends the wait, since the panel may drop its lobby state before the match is
        // reported.
        client.Until([] { return !SocialPanel::Data().IsInLobby() || IsInMatch(); }, "the start");
        client.Shot("lobby-started");
        // The panel may already have gone with the start of the match, and then there is no close
        // button to tap.
        if (client.game.IsShown("SocialPanel"))
            CloseClub(client);
        client.AwaitStart();
        client.AwaitBattle();
        client.game.Run(1.5);
        ExpectHeroesStandApart();
        client.Shot("battle");
        // Read once the battle runs, so the check after collecting expects the ticket to be
        // charged between here and there.
        const int tickets = TheAccount().Tickets();
        client.Fight();
        client.Collect();
        EXPECT_EQ(TheAccount().Tickets(), tickets - 1);
        notes.Write("host-stones", ClientSoulstones());
    });
    AddClient("guest", [&](Client& client) {
        // The guest plays in French, so that there are pictures of the lobby in both languages.
        platform::Preferences::SetString("Locale", "fr-FR");
        client.Settle();
        client.UntilNote("lobby");
        OpenClub(client);
        const std::string row = "GLG/Lobby" + std::to_string(kHost);
        client.game.Wait(row, kPatience);
        EXPECT_EQ(client.game.TextOf(row + "/BG/JoinBut/Text"), Say(Str::Guild_Chat_Join));
        client.game.Tap(row + "/BG/JoinBut");
        client.Until([] { return MatchmakerClient::self->IsInLobby(); }, "the lobby");
        client.game.Run(1);
        EXPECT_EQ(client.game.TextOf("TicketBut/Text"), Say(Str::Lobby_Waiting));
        client.Shot("joined");
        CloseClub(client);
        client.AwaitStart();
        client.AwaitBattle();
        client.game.Run(1.5);
        ExpectHeroesStandApart();
        client.Shot("battle");
        client.Fight();
        // The pictured title is English, so the French result writes its own.
        client.game.Wait("TeamBattleFanfare", kPatience);
        EXPECT_EQ(client.game.TextOf("TeamBattleFanfare/TextBG/Text"), Say(Str::Multiplayer_Victory));
        EXPECT_FALSE(client.game.IsShown("TeamBattleFanfare/Image"));
        client.Collect();
        notes.Write("guest-stones", ClientSoulstones());
    });
    StartBackend(kEasyStart);
    Finish();

    const backend::Account host = servers->GetAccount(kHost);
    const backend::Account guest = servers->GetAccount(kGuest);
    // Without this, two empty lists of soulstones would pass the comparison below.
    EXPECT_NE(Soulstones(host.soulstones), "");
    EXPECT_EQ(Soulstones(host.soulstones), notes.Read("host-stones"));
    EXPECT_EQ(Soulstones(guest.soulstones), notes.Read("guest-stones"));
    // Only the host pays for the fight: if the guest ends with 5 tickets, the host must have 4.
    EXPECT_EQ(host.tickets, guest.tickets - 1);
}

} // namespace
