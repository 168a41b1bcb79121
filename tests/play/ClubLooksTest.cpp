// Pictures of the club screen as people meet it at its fullest: an officer's view of a full club with long names,
// its requests and a long chat, and a player without a club who has been invited by many, in English and French.

#include "backend/Realm.h"
#include "backend/clubs/Chat.h"
#include "backend/clubs/Clubs.h"
#include "engine/widgets/Text.h"
#include "profile/UserData.h"
#include "screens/ScreenCommon.h"
#include "tests/play/ScreenTest.h"

#include <gmock/gmock.h>

namespace {

using Str = LocaleIds::kStrings;

/// Names as long as the server lets them be, and text that looks like markup.
constexpr const char* kClubName = "The Most Honourable Owls";
constexpr int kMembers = 25;

class ClubLooks : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Begin({.round = 70, .locale = GetParam()});
        ClearPopups();
    }

    static std::string MateName(int i) { return Format("Wrenfeather Longstride{0}", i); }

    backend::Account NewMate(backend::Realm& realm, const std::string& name)
    {
        return realm.accounts.Create(name, [&](backend::Account& account) {
            account.username = name;
            account.vipPoints = 40'000;
        });
    }

    /// A club of the most members that its level holds, whose owner is somebody else and the player an officer,
    /// with players asking to join and a chat that has run long.
    void JoinFullClubAsOfficer()
    {
        game->Backend().EditRealm([this](backend::Realm& realm) {
            backend::Account owner = NewMate(realm, MateName(0));
            const int club = realm.clubs.Create(
                {.name = kClubName, .joinMode = static_cast<int>(backend::JoinMode::ByApplication)}, owner);
            realm.accounts.Save(owner);
            for (int i = 1; i < kMembers - 1; ++i) {
                backend::Account mate = NewMate(realm, MateName(i));
                realm.clubs.Join(club, mate, i < 3 ? backend::ClubRank::Officer : backend::ClubRank::Member);
                realm.accounts.Save(mate);
            }
            for (int i = 0; i < 6; ++i) {
                const backend::Account applicant = NewMate(realm, Format("Applicant <b>{0}</b> Quillsworth", i));
                realm.clubs.Apply(club, applicant.id);
            }
            backend::Account me = realm.accounts.Find(1).value();
            realm.clubs.Join(club, me, backend::ClubRank::Officer);
            realm.accounts.Save(me);
            const std::uint32_t talker = realm.clubs.Members(club).front().accountId;
            for (int i = 0; i < 30; ++i) {
                const std::string line = i % 3 == 0 ? Format("Line {0}: <color=red>not red</color> {{0}} and a message "
                                                             "long enough to run over two lines or more",
                                                             i)
                                                    : Format("Line {0}", i);
                backend::ClubChat::Post(realm, i % 2 == 0 ? talker : me.id, line);
            }
        });
        game->WaitUntil([] { return TheAccount().GuildMembersSorted().size() == kMembers; }, 10, "the club's members");
        game->Run(1);
    }

    /// Many clubs have asked the player, who has none, to join them.
    void BeInvitedByMany()
    {
        game->Backend().EditRealm([this](backend::Realm& realm) {
            for (int i = 0; i < 8; ++i) {
                backend::Account owner = NewMate(realm, Format("Inviter{0}", i));
                const int club = realm.clubs.Create({.name = Format("{0} {1}", kClubName, i)}, owner);
                realm.accounts.Save(owner);
                realm.clubs.Invite(club, 1, owner.id);
            }
        });
    }

    void OpenClub()
    {
        game->Tap("ClubBut");
        game->Wait("SocialPanel/Tabs/btnSocial", 3);
        game->Run(1);
    }

    void OpenInfoPage(const std::string& page)
    {
        game->Tap("Tabs/btnInfo");
        game->Run(0.5);
        game->Tap("Members/Header/InfoTabs/" + page);
        game->Run(1);
    }

    void Shot(const std::string& name) { ScreenTest::Shot(Format("clubs-{0}-{1}", name, std::string(GetParam(), 2))); }
};

TEST_P(ClubLooks, AnOfficerOfAFullClubSeesItsMembersRequestsAndALongChat)
{
    JoinFullClubAsOfficer();
    OpenClub();
    game->Wait("Social/Chat/Scroll/Viewport/Content/GLG/29", 5);
    // Each line makes room for the next: a row is as tall as its message.
    const auto middleOf = [&](int row) {
        return game->PointOf(*game->Find(Format("Social/Chat/Scroll/Viewport/Content/GLG/{0}", row))).y;
    };
    EXPECT_GT(std::abs(middleOf(29) - middleOf(28)), 60);
    EXPECT_GT(std::abs(middleOf(28) - middleOf(27)), std::abs(middleOf(29) - middleOf(28))) << "a long line is taller";
    Shot("chat-long");

    OpenInfoPage("btnMembers");
    EXPECT_EQ(game->TextOf("Info/MotD/Text"), Screens::Tr(Str::Guild_Info_MotD_Default_Officer));
    EXPECT_TRUE(game->IsShown("Info/MotD/But"));
    Shot("officer-members");
    OpenInfoPage("btnRequests");
    Shot("officer-requests");
}

TEST_P(ClubLooks, APlayerInvitedByManyClubsSeesEveryInvitation)
{
    BeInvitedByMany();
    OpenClub();
    game->Tap("Tabs/btnAuctions");
    game->Wait("InvitesTab/Invitations/Scroll/Viewport/Content/VLG/0", 5);
    game->Run(1);
    EXPECT_EQ(game->TextOf("InvitesTab/Header/Count"), "8");
    Shot("invites");
    game->Tap("Tabs/btnSocial");
    game->Run(1);
    Shot("search");
}

TEST_P(ClubLooks, TheClubVipPopupsRowsAreAsTallAsTheirTextsAndReadAtTheFloor)
{
    // A club of level 7, whose pages list the descriptions of seven levels or more.
    game->Backend().EditRealm([](backend::Realm& realm) {
        backend::Account me = realm.accounts.Find(1).value();
        realm.clubs.Create({.name = kClubName, .vipPoints = 45'000}, me);
        realm.accounts.Save(me);
    });
    game->WaitUntil([] { return TheAccount().GuildName().has_value(); }, 5, "the club");
    OpenClub();
    game->Tap("Tabs/btnInfo");
    game->Tap("Info/InfoBG/InfoBut");
    const std::string popup = "AcctVIPRewards(Clone)/BG/";
    game->Wait(popup + "Title", 3);
    for (const int page : {7, 1, 21}) {
        for (int press = 0;
             press < 21 && game->TextOf(popup + "Title").find(Format(">{0}<", page)) == std::string::npos; ++press)
            game->Tap(popup + (page > 7 ? "NextBut" : "PrevBut"));
        game->Run(0.3);
        EXPECT_THAT(TextsBelowFloor(popup + "Scroll"), testing::IsEmpty()) << page;
        const std::vector<Node*> rows = At(popup + "Scroll/Viewport/Content")->Children();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const Rect above = rows[i - 1]->Get<RectTransform>()->ScreenRect();
            const Rect below = rows[i]->Get<RectTransform>()->ScreenRect();
            EXPECT_GE(above.y, below.y + below.height - 0.5f) << "rows " << i - 1 << " and " << i << " overlap";
            const Rect text = rows[i]->Find("Text")->Get<RectTransform>()->ScreenRect();
            EXPECT_GE(text.y, below.y) << "row " << i << "'s text runs out of it";
        }
        Shot(Format("vip-page{0}", page));
    }
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, ClubLooks, testing::Values("en-US", "fr-FR"),
                         [](const auto& info) { return std::string(info.param, 2); });

} // namespace
