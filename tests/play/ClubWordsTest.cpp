// Words that other players chose, drawn on the club screen wherever they show (club names on the ladder too): as they
// were written, tags and all, each on its one line.

#include "backend/Realm.h"
#include "backend/clubs/Chat.h"
#include "backend/clubs/Clubs.h"
#include "engine/text/TextLayout.h"
#include "engine/widgets/Text.h"
#include "screens/ScreenCommon.h"
#include "tests/play/ScreenTest.h"

namespace {

using Screens::Tr;
using Str = LocaleIds::kStrings;

// Each holds tags that the text widgets know, and the names a line break.
constexpr const char* kClub = "<color=#FF0000>Owls";
constexpr const char* kOwner = "<sprite=3>Ro\nok";
constexpr const char* kApplicant = "<link=x>Wren</link>";
constexpr const char* kLine = "<color=#00FF00>green</color> <sprite=2> <link=a>tap</link> {0}";
constexpr const char* kMotd = "<sprite=0>Boss <color=#123456>at nine";
constexpr const char* kRival = "<sprite=1>Ra\nven</color>";

class ClubWords : public ScreenTest {
protected:
    /// The element shows these words, every character of them drawn and on one line.
    void ExpectAsWritten(std::string_view path, std::string words)
    {
        std::ranges::replace(words, '\n', ' ');
        const Ref<Text> text = game->Find(path)->Get<Text>();
        ASSERT_TRUE(text) << path;
        EXPECT_EQ(text->GetText(), words) << path;
        EXPECT_EQ(text->Layout().places.size(), DecodeUtf8(words).size()) << path << ": a tag took effect";
    }

    std::string RowOf(std::string_view list, const std::string& words) const
    {
        for (Node* row : game->Find(list)->Children()) {
            const Ref<Text> text = row->TryFind<Text>("Text");
            if (row->IsActiveSelf() && text && text->GetText() == words)
                return row->Path();
        }
        ADD_FAILURE() << "no row of " << list << " shows " << words;
        return std::string(list);
    }

    std::uint32_t owner = 0;
    std::uint32_t applicant = 0;
    int club = 0;
};

TEST_F(ClubWords, OfOtherPlayersAreDrawnAsWrittenInNamesClubNamesChatTheMessageOfTheDayAndTheLadder)
{
    Begin({.round = 55});
    game->Backend().EditRealm([this](backend::Realm& realm) {
        backend::Account founder =
            realm.accounts.Create("founder", [](backend::Account& account) { account.username = kOwner; });
        club = realm.clubs.Create({.name = kClub, .motd = kMotd}, founder);
        realm.accounts.Save(founder);
        owner = founder.id;
        applicant =
            realm.accounts.Create("applicant", [](backend::Account& account) { account.username = kApplicant; }).id;
        realm.clubs.Apply(club, applicant);
        backend::ClubChat::Post(realm, owner, kLine);
        realm.clubs.Invite(club, 1, owner);
        backend::Account rival = realm.accounts.Create("rival", [](backend::Account&) {});
        const int rivals = realm.clubs.Create({.name = kRival}, rival);
        realm.accounts.Save(rival);
        realm.clubs.SetStanding(rivals, 300, 1);
        realm.clubs.SetStanding(club, 100, 1);
    });

    // Without a club: the search and the invitation.
    game->Tap("ClubBut");
    game->Wait("SocialPanel/Tabs/btnSocial", 3);
    const std::string results = "NoGuildTab/List/Scroll/Viewport/Content/GLG";
    game->WaitUntil([&] { return game->Find(results)->ChildCount() > 0; }, 5, "the clubs that are found");
    ExpectAsWritten(RowOf(results, kClub) + "/Text", kClub);
    game->Tap("Tabs/btnAuctions");
    const std::string invite = "InvitesTab/Invitations/Scroll/Viewport/Content/VLG/0";
    game->Wait(invite, 3);
    ExpectAsWritten(invite + "/Text", kClub);
    ExpectAsWritten(invite + "/Sender", Format("{0}: {1}", Tr(Str::Gifting_From), kOwner));

    // In the club: its chat, members, message of the day and, as an officer, its requests.
    game->Tap(invite + "/AcceptBut");
    game->WaitUntil([] { return TheAccount().GuildRank() == 1; }, 3, "the join");
    const std::string chat = "Social/Chat/Scroll/Viewport/Content/GLG/0/Container";
    game->Wait(chat, 3);
    ExpectAsWritten("Social/Header/Text", Format("{0} {1}", kClub, Tr(Str::Guild_Chat_Chat)));
    ExpectAsWritten(chat + "/Name", kOwner);
    ExpectAsWritten(chat + "/Text", kLine);
    Shot("clubs-words-chat");

    game->Backend().EditRealm(
        [this](backend::Realm& realm) { realm.clubs.SetRank(club, 1, backend::ClubRank::Officer); });
    game->WaitUntil([] { return TheAccount().GuildRank() == 2; }, 3, "the promotion");
    game->Tap("Tabs/btnInfo");
    const std::string member = Format("GuildMemberList/Scroll/Viewport/Content/{0}", owner);
    game->Wait(member, 3);
    ExpectAsWritten("Info/Header/Text", Format("{0} {1}", kClub, Tr(Str::Info)));
    ExpectAsWritten(member + "/Name", kOwner);
    ExpectAsWritten("Info/MotD/Text", kMotd);
    Shot("clubs-words-members");
    game->Tap("Members/Header/InfoTabs/btnRequests");
    const std::string request = Format("GuildApplications/Scroll/Viewport/Content/{0}", applicant);
    game->Wait(request, 3);
    ExpectAsWritten(request + "/Text", kApplicant);

    // The ladder, where other clubs' names stand beside the player's own.
    game->Tap("Tabs/btnLadder");
    const std::string ladder = "LadderTab/List/Scroll/Viewport/Content";
    game->Wait(ladder + "/2", 5);
    ExpectAsWritten(ladder + "/1/ClubText", kRival);
    ExpectAsWritten(ladder + "/2/ClubText", kClub);
    Shot("clubs-words-ladder");
}

} // namespace
