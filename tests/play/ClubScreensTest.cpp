// The club screen, played by touch against the real local backend.

#include "backend/Realm.h"
#include "backend/clubs/Chat.h"
#include "backend/clubs/Clubs.h"
#include "content/design/GameValues.h"
#include "engine/input/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "online/MessageClient.h"
#include "screens/ScreenCommon.h"
#include "screens/clubs/SocialPanel.h"
#include "store/sales/SalesManager.h"
#include "tests/play/ScreenTest.h"
#include "tests/support/ClubMembers.h"

namespace {

using Screens::Tag;
using Screens::Tr;
using testing::ElementsAre;
using testing::HasSubstr;
using Str = LocaleIds::kStrings;

// The fixture drives the club panel by tapping nodes named by path, and checks three things
// against each other: the texts on screen, the client's own account through TheAccount(), and the
// backend's realm. Begin has to run before the other helpers, as they need a running game. A
// change made on the server reaches the client a little later, so tests poll with WaitUntil
// instead of checking at once.
class ClubScreens : public ScreenTest {
protected:
    // Hides the base class's Begin, so a test that needs other account edits, or a club from the
    // start, calls ScreenTest::Begin by its full name.
    void Begin(int gems = 200)
    {
        ScreenTest::Begin({.round = 55, .edit = [gems](backend::Account& account) { account.gems = gems; }});
    }

    void OpenClub()
    {
        game->Tap("ClubBut");
        game->Wait("SocialPanel", 2);
        game->Run(1);
    }

    // The path must lead to a node that carries a Text, since the result is used without a check.
    std::string TextOf(std::string_view path) const { return At(path).Get<Text>()->GetText(); }

    /// Types into the on-screen keyboard that a tap has opened, and finishes with Enter.
    void TypeAndFinish(const std::string& text)
    {
        game->Type(text);
        Input::PressKey(Key::Enter);
        game->Run(0.6);
    }

    // Needs the panel open and a player without a club, because btnLadder is the Create tab only
    // then. It returns once the account itself shows the founder's rank, so callers can check gems
    // and club name straight away.
    void Found(const std::string& name)
    {
        game->Tap("Tabs/btnLadder");
        game->Tap("GuildCreateTab/InputField");
        game->Type(name);
        game->Tap("GuildCreateTab/YesBut");
        game->WaitUntil([] { return TheAccount().GuildRank() == 3; }, 5, "the founder's rank");
        game->Run(0.5);
    }

    // Member rows are named after this number. Calls into the realm cast it back to an unsigned
    // ID.
    static int Self() { return static_cast<int>(GameValues::self->m_UserID); }

    /// A club founded by another player, with these settings.
    static int FoundElsewhere(backend::Realm& realm, backend::Club club)
    {
        // The owner's name is built from the club's, so a test can later act as that player:
        // "Night Owls" is owned by "Night Owls owner".
        backend::Account owner = realm.accounts.Create(club.name + " owner", [](backend::Account&) {});
        const int id = realm.clubs.Create(club, owner);
        // Saved after the club is created, so that the account is stored as founding left it.
        realm.accounts.Save(owner);
        return id;
    }

    /// The texts of the chat's message rows, top to bottom.
    std::vector<std::string> ChatLines() const
    {
        std::vector<std::string> lines;
        for (Node* row : At("Social/Chat/Scroll/Viewport/Content/GLG")->Children()) {
            const Ref<Text> text = row->TryFind<Text>("Container/Text");
            // An inactive row counts as gone, so a caller sees the same result whether the chat
            // removes a row or just switches it off.
            if (row->IsActiveSelf() && text)
                lines.push_back(text->GetText());
        }
        return lines;
    }
};

TEST_F(ClubScreens, AFounderPaysFiftyGemsAndRunsTheClubFromItsScreen)
{
    Begin();
    OpenClub();
    // The same tab buttons serve players with and without a club, and only their labels tell
    // which: Search and Create here, Club on the first one after founding.
    EXPECT_EQ(TextOf("Tabs/btnSocial/Text"), "Search");
    EXPECT_EQ(TextOf("Tabs/btnLadder/Text"), "Create");
    EXPECT_FALSE(At("Tabs/btnInfo").IsShown());
    // Residents' clubs exist from the start.
    game->WaitUntil([this] { return At("NoGuildTab/List/Scroll/Viewport/Content/GLG")->ChildCount() > 0; }, 5,
                    "the clubs that are found");
    Shot("club_search");

    Found("Owl Court");
    // 200 gems from Begin less the price of 50.
    EXPECT_EQ(TheAccount().Gems(), 150);
    EXPECT_EQ(TheAccount().GuildName(), "Owl Court");
    EXPECT_TRUE(At("PlayTabTest").IsShown());
    EXPECT_EQ(TextOf("Tabs/btnSocial/Text"), "Club");
    EXPECT_TRUE(At("Tabs/btnInfo").IsShown());

    game->Tap("Tabs/btnInfo");
    game->Run(0.5);
    const std::string row = Format("GuildMemberList/Scroll/Viewport/Content/{0}", Self());
    game->Wait(row, 3);
    EXPECT_EQ(TextOf(row + "/Title"), "Owner");
    EXPECT_EQ(TextOf("Info/Header/Text"), "Owl Court Info");
    EXPECT_EQ(TextOf("Info/MotD/Text"), Screens::Tr(LocaleIds::kStrings::Guild_Info_MotD_Default_Officer))
        << "a new club has no message";

    // The owner's settings go to the server, and come back to every member through it.
    game->Tap("Members/Header/InfoTabs/btnManage");
    game->Tap("ManageTab/JoinMode/Box/Right");
    game->Tap("ManageTab/SaveBut");
    // One step to the right gives mode 2. The numbers matter further down: the refused save picks
    // 3 while the account stays at 2, and the last save sends that 3.
    game->WaitUntil([] { return TheAccount().GuildJoinMode() == 2; }, 3, "the new join mode");
    Shot("club_manage");

    game->Tap("Info/MotD/But");
    // The tags and the {0} are there on purpose: the message has to come back character for
    // character, so nothing on the way may strip markup or treat a player's text as a format
    // string.
    TypeAndFinish("Boss <b>at</b> nine {0}");
    game->WaitUntil([] { return TheAccount().GuildMessageOfTheDay() == "Boss <b>at</b> nine {0}"; }, 3, "the message");
    game->Run(0.5);
    EXPECT_EQ(TextOf("Info/MotD/Text"), "Boss <b>at</b> nine {0}");

    // A refused save shows its popup and changes nothing.
    ExpectRefusal("guild-update", [&] {
        game->Tap("ManageTab/JoinMode/Box/Right");
        game->Tap("ManageTab/SaveBut");
    });
    EXPECT_EQ(TheAccount().GuildJoinMode(), 2);

    game->Tap("Tabs/btnSocial");
    game->Tap("PlayTabTest/Social/Chat/ChatButs/Button");
    TypeAndFinish("Hello club");
    game->Wait("Social/Chat/Scroll/Viewport/Content/GLG/0", 3);
    EXPECT_EQ(TextOf("GLG/0/Container/Text"), "Hello club");
    EXPECT_TRUE(At("GLG/0/Container/BG1").IsShown());
    Shot("club_chat");

    // Closing while a request is under way loses nothing; the page kept the choice that was refused.
    game->Tap("Tabs/btnInfo");
    game->Tap("Members/Header/InfoTabs/btnManage");
    // JoinMode is not touched again before this save, so the 3 that arrives can only be the choice
    // the page kept. The panel closes right after the tap, which is why the last wait looks at the
    // account and not at the screen.
    game->Tap("ManageTab/SaveBut");
    game->Tap("SocialPanel/CloseBut/But");
    game->WaitUntilGone("SocialPanel", 3);
    game->WaitUntil([] { return TheAccount().GuildJoinMode() == 3; }, 3, "the saved join mode");
}

TEST_F(ClubScreens, WithoutEnoughGemsNoClubIsFoundedAndARefusalChangesNothing)
{
    // One gem below the price of 50, the closest amount that must still disable the button.
    Begin(49);
    OpenClub();
    game->Tap("Tabs/btnLadder");
    EXPECT_FALSE(At("GuildCreateTab/YesBut").Get<Button>()->Interactable());

    // This raises only the client's count, to 59, which is enough to enable the button. The server
    // still counts 49, so the refusal comes from there.
    TheAccount().AddGems(10, UserData::kRewardSource::Admin);
    // Going to the other tab and back shows the form anew, with the button judged by the new
    // count.
    game->Tap("Tabs/btnSocial");
    game->Tap("Tabs/btnLadder");
    game->Tap("GuildCreateTab/InputField");
    game->Type("Poor Club");
    game->Tap("GuildCreateTab/YesBut");
    game->Wait("Error", 3);
    EXPECT_THAT(TextOf("Error/Text"), HasSubstr("not have enough gems"));
    EXPECT_FALSE(TheAccount().GuildID());
}

// A fixture of its own, so that only the test below runs once per language. Tests declared with
// TEST_F on ClubScreens are not repeated.
class ClubScreensIn : public ClubScreens, public testing::WithParamInterface<const char*> {};

TEST_P(ClubScreensIn, FoundingWithoutANameSaysWhyAndSpendsNothing)
{
    // Set before Begin, so that the game already starts in this language.
    platform::Preferences::SetString("Locale", GetParam());
    Begin();
    OpenClub();
    game->Tap("Tabs/btnLadder");
    game->Tap("GuildCreateTab/YesBut");
    game->Wait("Error", 2);
    // The expected text is looked up by the same key in the language under test, so one line
    // serves every parameter.
    EXPECT_EQ(TextOf("Error/Text"), Tag("API_ERROR_{0}", 152));
    // The first two letters, "en" or "fr", keep the screenshots of the two runs apart.
    Shot(Format("club_found_without_name_{0}", std::string_view(GetParam()).substr(0, 2)));
    game->Run(0.4);
    game->Tap(Vec2(360, 640));
    game->WaitUntilGone("Error", 2);
    EXPECT_FALSE(TheAccount().GuildID());
    EXPECT_EQ(TheAccount().Gems(), 200);
    // The saved account is checked beside the running one, so a charge that shows in just one of
    // them fails too.
    EXPECT_EQ(SavedAccount().gems, 200);
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, ClubScreensIn, testing::Values("en-US", "fr-FR"));

TEST_F(ClubScreens, TheOffersWaitWhileTheFoundingFormIsFilledInAndTheNameTypedStays)
{
    // A player of one login qualifies for the newcomers' sale, whose popup opens by itself once it may.
    ScreenTest::Begin({.round = 55, .edit = [](backend::Account& account) { account.logins = 1; }});
    OpenClub();
    game->Tap("Tabs/btnLadder");
    game->Tap("GuildCreateTab/InputField");
    game->Type("Owl Court");
    // Removed only now, with the form open and a name typed, so that from here on it is the form
    // that holds the popup back.
    platform::Preferences::DeleteKey("DoNotShowSalesPopupDate");
    game->Run(1);
    EXPECT_FALSE(SalesManager::self->GetSalesPopup()) << "a popup came between the player and the form";
    // Enter ends the typing and the next tap changes another field. The offers must still wait,
    // and the name must outlast the change.
    Input::PressKey(Key::Enter);
    game->Tap("GuildCreateTab/PlayTime/Box/Right");
    game->Run(1);
    EXPECT_FALSE(SalesManager::self->GetSalesPopup());
    EXPECT_EQ(TextOf("GuildCreateTab/InputField/Text"), "Owl Court");

    game->Tap("SocialPanel/CloseBut/But");
    game->WaitUntilGone("SocialPanel", 3);
    // This gives the two checks above their meaning: the popup really was due, and leaving the
    // form was all it waited for.
    game->WaitUntil([] { return SalesManager::self->GetSalesPopup() != nullptr; }, 3,
                    "the offers, once the form is left");
}

TEST_F(ClubScreens, TheSearchPagesThroughTheClubsButNeverAsksForAPageBeforeTheFirst)
{
    Begin();
    // Two pages of open clubs at least, beside the residents'.
    game->Backend().EditRealm([](backend::Realm& realm) {
        for (int i = 0; i < 12; ++i)
            FoundElsewhere(realm, {.name = Format("Paging Club {0}", i)});
    });
    OpenClub();
    const std::string page = "NoGuildTab/List/Header/Page/";
    game->WaitUntil([&] { return game->IsShown(page + "NextPageBut"); }, 5, "a second page");
    EXPECT_FALSE(game->IsShown(page + "BackPageBut"));
    game->Tap(page + "NextPageBut");
    game->WaitUntil([&] { return TextOf(page + "Text") == Tr(Str::Guild_Page, 2); }, 3, "page 2");

    // A failed request leaves page 2 drawn, its Back button too; pressing it again asks for page 1 once more.
    ExpectRefusal("guild-search", [&] { game->Tap(page + "BackPageBut"); });
    // The result is dropped to empty the record, so the earlier searches and the refused one are
    // not counted below.
    game->Backend().TakeRequests();
    game->Tap(page + "BackPageBut");
    game->WaitUntil([&] { return TextOf(page + "Text") == Tr(Str::Guild_Page, 1); }, 3, "page 1");
    EXPECT_FALSE(game->IsShown(page + "BackPageBut"));
    EXPECT_FALSE(game->IsShown("Error"));
    std::vector<std::string> asked;
    // Keeps the page field of each search sent since the record was emptied, in the order sent.
    for (const backend::RecordedRequest& request : game->Backend().TakeRequests()) {
        for (const auto& [name, value] : request.form) {
            if (request.target.find("guild-search") != std::string::npos && name == "page")
                asked.push_back(value);
        }
    }
    // If the failed press had already counted the page down from 2 to 1, the second press would
    // have asked for "0". A repeated request would fail here as well.
    EXPECT_THAT(asked, ElementsAre("1"));
}

TEST_F(ClubScreens, AClubJoinedWhileTheGameRunsShowsItsSettingsAtOnceAndSoDoTheOwnersChanges)
{
    Begin();
    game->Backend().EditRealm([](backend::Realm& realm) {
        const int club = FoundElsewhere(realm, {.name = "Night Owls",
                                                .joinMode = static_cast<int>(backend::JoinMode::Closed),
                                                .languageId = 3,
                                                .playtime = 20});
        // The club is closed, so the player comes in by invitation. Its founder is still the sole
        // member, which makes front() the owner who invites.
        realm.clubs.Invite(club, static_cast<std::uint32_t>(Self()), realm.clubs.Members(club).front().accountId);
    });
    OpenClub();
    game->Tap("Tabs/btnAuctions");
    game->Tap("InvitesTab/Invitations/Scroll/Viewport/Content/VLG/0/AcceptBut");
    // A member who joins has rank 1, where a founder has 3. The settings are awaited separately,
    // as they need not arrive together with the rank.
    game->WaitUntil([] { return TheAccount().GuildRank() == 1; }, 3, "the join");
    game->WaitUntil([] { return TheAccount().GuildLanguageID() == 3; }, 3, "the club's language");
    EXPECT_EQ(TheAccount().GuildPlaytimeIndex(), 20);
    EXPECT_EQ(TheAccount().GuildJoinMode(), 3);
    game->Tap("Tabs/btnInfo");
    game->Run(0.5);
    // The account holds hour 20 but the panel shows it through LocalHour, so the expected text
    // takes the same conversion and does not depend on the machine's time zone.
    EXPECT_THAT(TextOf("Info/ExtraInfo/Time"),
                HasSubstr(Tag("Guild_Create_TimeChoice{0}", SocialPanel::LocalHour(20))));
    EXPECT_THAT(TextOf("Info/ExtraInfo/Lang"), HasSubstr(Tag("Guild_Create_Language3")));

    // The owner changes the settings by a direct request, and the player taps nothing afterwards.
    // The open page has to follow by itself.
    const auto [status, body] = game->Backend().AskAs("Night Owls owner", "guild-update",
                                                      {{"playtime", "7"}, {"join_mode", "1"}, {"language_id", "2"}});
    ASSERT_EQ(status, 200) << body;
    game->WaitUntil([] { return TheAccount().GuildPlaytimeIndex() == 7; }, 3, "the new play hour");
    game->Run(0.3);
    EXPECT_THAT(TextOf("Info/ExtraInfo/Time"), HasSubstr(Tag("Guild_Create_TimeChoice{0}", SocialPanel::LocalHour(7))));
    EXPECT_THAT(TextOf("Info/ExtraInfo/Lang"), HasSubstr(Tag("Guild_Create_Language2")));
    EXPECT_EQ(TheAccount().GuildJoinMode(), 1);
}

TEST_F(ClubScreens, ChatRowsFollowTheirMessagesWhenAPulledHistoryShiftsOrEmptiesThem)
{
    Begin();
    std::uint32_t mate = 0;
    game->Backend().EditRealm([&](backend::Realm& realm) {
        const int club = FoundElsewhere(realm, {.name = "Heron Hall"});
        mate = realm.clubs.Members(club).front().accountId;
        // Joining works on this copy of the account, so it has to be saved afterwards.
        backend::Account me = realm.accounts.Find(static_cast<std::uint32_t>(Self())).value();
        realm.clubs.Join(club, me, backend::ClubRank::Member);
        realm.accounts.Save(me);
    });
    // A line shows only if its sender is known as a member, so both members must have arrived
    // before the mate writes.
    game->WaitUntil([] { return TheAccount().GuildMembersSorted().size() == 2; }, 5, "the club's members");
    OpenClub();
    game->Backend().EditRealm([&](backend::Realm& realm) {
        backend::ClubChat::Post(realm, mate, "second");
        backend::ClubChat::Post(realm, mate, "third");
    });
    game->WaitUntil([&] { return ChatLines() == std::vector<std::string>{"second", "third"}; }, 3, "the live lines");

    // The history, newest first, puts older lines before them: one of somebody who never was a member, whose
    // line shows nowhere, and an older one of the mate's.
    const std::int64_t now = Time::UtcNow().UnixSeconds();
    const auto line = [](std::uint32_t sender, const char* text, std::int64_t at) {
        return Json{{"user_id", sender}, {"message", text}, {"timestamp", at}};
    };
    // Four entries make three rows in the opposite order. "second" and "third" held rows 0 and 1
    // and must move to 1 and 2 when "first" goes in above them, which fails if rows stay tied to
    // their old texts.
    const Json history = {line(mate, "third", now), line(mate, "second", now - 10), line(mate, "first", now - 20),
                          line(999'999, "a stranger's", now - 30)};
    // The answer has to be in place before the chat is cleared, because clearing is what sets off
    // the request.
    game->Backend().AnswerRequestsWith("guild-messages", 200, Json{{"data", history}}.dump());
    // As a new connection to the message server does, the client lets go of the chat and pulls its history.
    MessageClient::self->ClearGuildMessages();
    game->WaitUntil([&] { return ChatLines().size() == 3; }, 3, "the history");
    // Leaves time for a fourth row to turn up, in case the stranger's line is drawn late.
    game->Run(0.3);
    EXPECT_THAT(ChatLines(), ElementsAre("first", "second", "third"));

    // A history that comes back empty takes the rows of the lines it no longer holds along.
    game->Backend().AnswerRequestsWith("guild-messages", 200, Json{{"data", Json::array()}}.dump());
    MessageClient::self->ClearGuildMessages();
    game->WaitUntil([&] { return ChatLines().empty(); }, 3, "the empty history");
}

TEST_F(ClubScreens, LeavingWhileTheJoinCooldownRunsAsksFirstAndOnlyAYesLeaves)
{
    ScreenTest::Begin({.round = 55, .join = [](backend::Account& account, backend::Clubs& clubs) {
                           JoinClub(clubs, account, "Owl Court");
                       }});
    // A day ahead, so the cooldown is still running for the whole test.
    TheAccount().SetGuildJoinCooldownTimer(Time::UtcNow().AddDays(1).UnixSeconds());
    OpenClub();
    game->Tap("Tabs/btnInfo");
    game->Run(0.5);
    const std::string row = Format("GuildMemberList/Scroll/Viewport/Content/{0}", Self());
    game->Wait(row, 3);
    const auto askToLeave = [&] {
        // After a No the row's buttons may still be open, and another tap on EditBut could close
        // them, so it is tapped only when they are not shown.
        if (!At(row + "/Buts").IsShown())
            game->Tap(row + "/EditBut");
        game->Tap(row + "/Buts/LeaveBut");
        game->Wait("Choice", 2);
    };

    askToLeave();
    EXPECT_EQ(TextOf("Choice/Title"), Tr(Str::Guild_Leave));
    EXPECT_THAT(TextOf("Choice/Text"), HasSubstr("If you leave now"));
    Shot("club_leave");
    game->Tap("Choice/NoBut");
    game->WaitUntilGone("Choice", 2);
    // A leave request sent in spite of the No would have time to take effect before the name is
    // checked.
    game->Run(1);
    EXPECT_EQ(TheAccount().GuildName(), "Owl Court");

    askToLeave();
    game->Tap("Choice/YesBut");
    game->WaitUntil([] { return !TheAccount().GuildName(); }, 5, "the player out of the club");
}

TEST_F(ClubScreens, TheClubVipPopupAddsUpEachBenefitToThePageAndMarksWhatTheClubHasYetToReach)
{
    // 45000 club VIP points reach level 7.
    ScreenTest::Begin({.round = 55, .join = [](backend::Account& account, backend::Clubs& clubs) {
                           JoinClub(clubs, account, "Owl Court");
                           clubs.AddPoints(clubs.FindByName("Owl Court")->id, {}, 45'000);
                       }});
    OpenClub();
    game->Tap("Tabs/btnInfo");
    game->Tap("Info/InfoBG/InfoBut");
    const std::string popup = "AcctVIPRewards(Clone)/BG/";
    game->Wait(popup + "Title", 3);
    EXPECT_THAT(TextOf(popup + "Title"), HasSubstr("7"));
    // The popup opens at the club's own level, 7, so three taps lead to page 10.
    for (int page = 8; page <= 10; ++page)
        game->Tap(popup + "NextBut");
    game->Run(0.3);

    // The icon for "still to come" is taken from a node outside the listed rows, so each row can
    // be compared with it without naming a sprite.
    const SpritePtr toCome = At(popup + "Scroll/Viewport/New0/Icon").Get<Image>()->GetSprite();
    std::vector<std::pair<std::string, bool>> rows;
    for (Node* row : At(popup + "Scroll/Viewport/Content")->Children())
        rows.emplace_back(row->Find<Text>("Text")->GetText(), row->Find<Image>("Icon")->GetSprite() == toCome);
    const auto boss = [](int id) { return Tag("DisplayName_Bosses{0}", id); };
    // A benefit is still to come when the page's own level adds to it: the club size grew at levels 8 and 9 only.
    const std::vector<std::pair<std::string, bool>> benefits{{Tr(Str::Guild_VIP_BonusGems, 15), true},
                                                             {Tr(Str::Guild_VIP_Gifting, 1), false},
                                                             {Tr(Str::Guild_VIP_GuildSize, 25), false},
                                                             {Tr(Str::Guild_VIP_OfflineDmg, 10), true},
                                                             {Tr(Str::Guild_VIP_BossStats, 10, boss(35)), false},
                                                             {Tr(Str::Guild_VIP_BossStats, 5, boss(9)), false},
                                                             {Tr(Str::Guild_VIP_BossStats, 5, boss(3)), false},
                                                             {Tr(Str::Guild_VIP_BossStats, 10, boss(36)), true},
                                                             {Tr(Str::Guild_VIP_BossStats, 5, boss(37)), false},
                                                             {Tr(Str::Guild_VIP_BossStats, 5, boss(38)), false},
                                                             {Tr(Str::Guild_VIP_BossStats, 10, boss(19)), false}};
    // 11 benefits and 10 levels make 21 rows. This has to stop the test on failure, as the lines
    // below index into rows by these counts.
    ASSERT_EQ(rows.size(), benefits.size() + 10) << "and one row for each level's text, 10 down to 1";
    // The parentheses matter: with braces, this would be a vector of two iterators instead of a
    // copy of the range.
    EXPECT_EQ(std::vector(rows.begin(), rows.begin() + std::ssize(benefits)), benefits);
    for (int level = 10; level >= 1; --level) {
        // Level 10 sits at index 11 and level 1 at index 20. These rows are marked by the club's
        // level, so 10, 9 and 8 are to come, while the benefits above are marked by the page's
        // level.
        const auto& [text, isToCome] = rows[benefits.size() + static_cast<std::size_t>(10 - level)];
        EXPECT_THAT(text, HasSubstr(Tag("Guild_VIP_{0}", level)));
        EXPECT_EQ(isToCome, level > 7) << level;
    }
    Shot("club_vip_level10");

    // The pages end at 1 and 21.
    for (int press = 0; press < 12; ++press)
        game->Tap(popup + "PrevBut");
    // The brackets belong to the markup around the number, so that a title with 10 or 21 cannot
    // match.
    EXPECT_THAT(TextOf(popup + "Title"), HasSubstr(">1<"));
    game->Tap(popup + "ExitBut");
    game->WaitUntilGone("AcctVIPRewards(Clone)", 3);
}

} // namespace
