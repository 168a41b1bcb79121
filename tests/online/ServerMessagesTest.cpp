/*
 * Drives a running game with server messages spelled out byte by byte, and checks what they do to
 * the account, the roster, the club, the chat, the lobbies and the popups. A payload starts with
 * its message code, and its fields follow in wire order. Push returns once its message has had its
 * effect, so the next line can read the new state at once; other traffic on the socket has to be
 * awaited. State carries over from one push to the next within a test, so the order of the lines
 * matters.
 */
#include "battle/flow/Player.h"
#include "clubs/GuildsManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/WebAPI.h"
#include "profile/Inventory.h"
#include "profile/QuestManager.h"
#include "profile/Roster.h"
#include "tests/online/OnlineGame.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const Bytes kTime{0x20, 0x00, 0x00, 0x00};
// The four bytes of kTime are read with the highest first, as 0x2000'0000 seconds, and are counted
// from 1'483'228'800 in Unix time.
constexpr std::int64_t kTimeInUnixSeconds = 1'483'228'800 + 0x2000'0000;
// Fractional amounts travel as eight-byte doubles with the lowest byte first, the reverse of the
// order in kTime.
const Bytes kTwoAndAHalf{0, 0, 0, 0, 0, 0, 0x04, 0x40};
const Bytes kHuge{0, 0, 0, 0, 0, 0, 0xF0, 0x7E};
const Bytes kNotANumber{0, 0, 0, 0, 0, 0, 0xF8, 0x7F};

class ServerMessages : public OnlineGame {
protected:
    /// The next toast but those of quests: a grant can finish one of the day's quests, whichever the backend dealt.
    std::string Toast()
    {
        std::string text = TakePopup("Achievement");
        // The text is compared, not the count, since the number of quest toasts in between is not
        // known beforehand.
        while (text == Say(kStrings::Toast_Quest))
            text = TakePopup("Achievement");
        return text;
    }
    static Roster& GetRoster() { return *Game::self->GetPlayer()->GetRoster(); }

    void JoinClub(const std::string& history = "[]")
    {
        // Both replies are set before the push, because joining makes the client fetch the members
        // and the chat. The history is passed as JSON text, so that a test can choose what the
        // chat starts with.
        game->Backend().AnswerRequestsWith("guild-list", 200, R"({"data":{"members":{"data":[]}}})", 9);
        game->Backend().AnswerRequestsWith("guild-messages", 200, R"({"data":)" + history + "}");
        Push(4, "c7", kSelf, 2, 0, 90, 0x05, "Me", "Owls", "Hoot");
    }
};

TEST_F(ServerMessages, TheHelloAndTheKeepAlive)
{
    StartBattle();
    // Drops what the first connection sent, so that the message taken at index 0 below is the new
    // hello.
    game->Backend().TakeMessages();
    Client().SetFirebaseToken("push");
    Client().Connect([](const LoginResponse&) {});
    Await([] { return Client().Connected(); });

    const Bytes hello = game->Backend().TakeMessages().at(0);
    const Bytes head =
        Wire(0, 17, 'P', 'e', 'l', 'o', 'r', 'i', 'n', '-', 'l', 'o', 'c', 'a', 'l', '-', '0', '1', 1, 2, 16, 0);
    ASSERT_EQ(Bytes(hello.begin(), hello.begin() + 22), head);
    // The head takes 2 + 16 + 4 = 22 bytes, so index 22 holds the length of the device id. After
    // the id come 4 bytes that are not checked and then the token, which is 5 bytes: its length
    // and four letters.
    const std::size_t deviceIdLength = hello[22];
    EXPECT_EQ(hello.size(), 23 + deviceIdLength + 4 + 5);
    EXPECT_EQ(Bytes(hello.end() - 5, hello.end()), Wire("push"));

    game->Run(40);
    EXPECT_THAT(game->Backend().TakeMessages(), ElementsAre());
    game->Run(21);
    // A message without effect, pushed for its round trip: frames run faster than the socket, and
    // this gives the keep-alive real time to arrive. It was due after the 40 seconds above and
    // within the 21 that follow.
    Push(35);
    EXPECT_THAT(game->Backend().TakeMessages(), ElementsAre(Wire(2)));
}

TEST_F(ServerMessages, GrantsChangeTheAccountAndAreAnnounced)
{
    StartBattle();
    const int gems = Account().Gems();
    // In the first byte of a signed number 0x40 is the sign, so this is a grant of minus 50.
    Push(16, 0, 0x40 | 50);
    EXPECT_EQ(Account().Gems(), gems - 50);
    EXPECT_EQ(Toast(), "Removed: 50 gems");

    const double gold = Account().Gold();
    Push(16, 1, kHuge);
    EXPECT_GT(Account().Gold(), gold + 1e300);
    Toast();

    Push(16, 4, 9, kTwoAndAHalf);
    // The hero reports whole stones, 2, while the toast names the full 2.5.
    EXPECT_EQ(GetRoster().GetHero(9)->SoulStones(), 2);
    EXPECT_THAT(Toast(), HasSubstr("2.5 Bram"));
    Push(16, 7, 19, 12);
    EXPECT_THAT(Toast(), HasSubstr("12 levels against Pyrrhax"));

    // An amount that is not a number leaves the 2 stones as they were, and a huge one stops at the
    // largest int.
    Push(16, 4, 9, kNotANumber);
    EXPECT_EQ(GetRoster().GetHero(9)->SoulStones(), 2);
    Push(16, 4, 9, kHuge);
    EXPECT_EQ(GetRoster().GetHero(9)->SoulStones(), std::numeric_limits<int>::max());
    Push(16, 3, 1, kHuge);
    // The second grant meets a count that is already full and must not wrap around.
    Push(16, 3, 1, kHuge);
    EXPECT_EQ(Game::self->GetPlayer()->GetInventory()->GetGearFragment(1)->Count(), std::numeric_limits<int>::max());

    Push(16, 2, 3);
    Push(16, 5, 60);
    Push(16, 6, 7, 2);
    Push(16, 8, 15);
    EXPECT_EQ(Account().Tickets(), 5);
    EXPECT_EQ(Account().AccountVIP(), 1);
    EXPECT_EQ(Account().QtyPowerup(7), 2);
    EXPECT_EQ(Account().AuctionPoints(), 15);
}

TEST_F(ServerMessages, AccountNewsTakesEffect)
{
    StartBattle([](backend::Account& account) { account.lastQuestRefresh = Time::UtcNow().UnixSeconds(); });
    // Message 14 carries the new total and not a gain: 1 is set without a popup, and going on to 4
    // announces 4 - 1 = 3.
    Push(14, 1);
    EXPECT_EQ(Account().Tickets(), 1);
    EXPECT_FALSE(game->IsShown("ChestTickets"));
    Push(14, 4);
    EXPECT_EQ(TakePopup("ChestTickets", "RewardText"), "3");

    Push(18, 3);
    EXPECT_TRUE(QuestManager::self->CurrentQuests().FindQuest(3));
    EXPECT_EQ(Toast(), Say(kStrings::Quests_New));

    Push(30, 15);
    EXPECT_TRUE(GetRoster().GetHero(15)->IsUnlocked());
    Push(31, 15);
    EXPECT_FALSE(GetRoster().GetHero(15)->IsUnlocked());

    Push(32, "Marigold");
    EXPECT_EQ(GameValues::self->Username(), "Marigold");
    // Level 0 on the wire is read as level 1.
    Push(27, 12, 0);
    EXPECT_EQ(Client().MpBossID(), 12u);
    EXPECT_EQ(Client().MpBossLvl(), 1u);

    std::vector<std::vector<std::uint32_t>> verdicts;
    std::string token;
    // Ten registrations bring the token to "A", which is 10 in hexadecimal. The ten callbacks
    // write to the same list, so a verdict that reached more than one of them would show up there.
    for (int i = 0; i < 10; ++i)
        token = Client().RegisterAdVerifyCallback([&](const auto& errors) { verdicts.push_back(errors); });
    EXPECT_EQ(token, "A");
    Push(37, "A", 5, 6);
    // The token was used up by the first verdict, so this one reaches nobody.
    Push(37, "A", 7);
    EXPECT_THAT(verdicts, ElementsAre(ElementsAre(5, 6)));

    Push(29, 9, 7, 0, kTwoAndAHalf, "gift");
    game->Wait("GiftReceived");
}

TEST_F(ServerMessages, ClubMembershipFollowsTheServer)
{
    StartBattle();
    // Cleared first, so that the flag seen after the push can only come from message 3.
    Account().SetNeedGuildInvites(false);
    Push(3);
    EXPECT_TRUE(Account().NeedGuildInvites());
    EXPECT_EQ(Toast(), Say(kStrings::Message_GuildInvite));

    JoinClub();
    EXPECT_EQ(Account().GuildID(), "c7");
    EXPECT_EQ(Account().GuildRank(), 1);
    EXPECT_EQ(Account().GuildVipPoints(), 90);
    EXPECT_EQ(Account().GuildMessageOfTheDay(), "Hoot");

    Push(4, "c7", 8, 3, 1, 0, 0x0E, "Ann", "Owls", "Hoot", kTime);
    ASSERT_TRUE(Account().GetGuildMember(8));
    EXPECT_EQ(Account().GetGuildMember(8)->mRank, 2);
    EXPECT_EQ(Account().GuildSeasonTimer(), kTimeInUnixSeconds);
    Push(6, 8, 3);
    Push(10, 8, 1);
    // Member 8 is listed twice, first with minus 1 and then with 25; the later entry stands.
    Push(17, 40, 100, 8, 0x41, 8, 25);
    EXPECT_EQ(Account().GetGuildMember(8)->mRank, 3);
    EXPECT_TRUE(Account().GetGuildMember(8)->mIsOnline);
    EXPECT_EQ(Account().GetGuildMember(8)->mPoints, 25);
    EXPECT_EQ(Account().GuildLadderPoints(), 40);
    Push(19, 20, 21);
    EXPECT_EQ(Quorvane::Guilds::GuildsManager::self->GuildMembersOnline(), 3);
    Push(5, 8);
    EXPECT_FALSE(Account().GuildMembers().contains(8));

    Push(6, kSelf, 2);
    EXPECT_EQ(Toast(), "You were promoted to Officer!");
    Push(28, 0x40 | 30);
    Push(33, "Larks");
    Push(13, 2, 4);
    // Message 17 brought the points from 90 to 100, and message 28 took off 30.
    EXPECT_EQ(Account().GuildVipPoints(), 70);
    EXPECT_EQ(Account().GuildName(), "Larks");
    EXPECT_EQ(Account().GuildJoinMode(), 2);
    EXPECT_EQ(Account().GuildLanguageID(), 4);
    // Club news without a message of the day keep the one the club has.
    EXPECT_EQ(Account().GuildMessageOfTheDay(), "Hoot");

    Push(9);
    EXPECT_EQ(Toast(), Say(kStrings::Message_GuildApplication));
    // Indexing creates the application of user 5, which gives message 43 something to remove.
    Account().GuildApplicationsData()[5];
    Push(43, 5);
    EXPECT_TRUE(Account().GuildApplicationsData().empty());

    // One second later than the time sent with Ann's joining, so that the change can be told from
    // the old value.
    Push(39, 0x20, 0, 0, 1);
    EXPECT_EQ(Account().GuildSeasonTimer(), kTimeInUnixSeconds + 1);
    EXPECT_EQ(Toast(), Say(kStrings::Guild_Bracketed));
    Push(15, R"({"ladder_rewards":{"data":{"rewards":{"gems":5}}}})", 1, 2, "bonus");
    EXPECT_TRUE(Account().HasLadderReward());

    // The same message as for member 8 above, but about the player: it ends the membership and not
    // just one entry of the list.
    Push(5, kSelf);
    EXPECT_FALSE(Online::IsInClub());
    EXPECT_EQ(TakePopup("Error"), Say(kStrings::Message_LeftGuild));
}

TEST_F(ServerMessages, AuctionsAndLobbiesAreKeptCurrent)
{
    StartBattle();
    JoinClub();
    // News of an auction is dropped until the account has its list; the size of 1 below rests on
    // that.
    Push(20, 8, 9, 10, "before the list", kTime);
    Account().SetHasAuctions(true);
    Push(20, 8, 9, 10, "a1", kTime);
    Push(21, "a1", 12);
    ASSERT_EQ(Account().AuctionList().size(), 1u);
    EXPECT_EQ(Account().AuctionList()[0]->mBidQuantity, 12);
    EXPECT_EQ(Account().AuctionList()[0]->mExpiration, kTimeInUnixSeconds);
    Push(22, "a1", 30);
    EXPECT_TRUE(Account().AuctionList().empty());

    Push(26, 8, "full", 4, 8, 9, 10, 11, 20, "open", 1, 20);
    Push(23, 30, "new", 30, 31);
    // Three lobbies are known by now, but the one with four players is not counted.
    EXPECT_EQ(Client().LobbyCount(), 2);
    Push(24, 8, 8, 9);
    // An update for a lobby that nobody announced must not create it.
    Push(24, 99, 99);
    Push(25, 20);
    EXPECT_THAT(Client().Lobbies(), ElementsAre(testing::Key(8), testing::Key(30)));
    EXPECT_THAT(Client().Lobbies().at(8).mPlayers, ElementsAre(8, 9));

    const LogCapture log;
    // A list in which the player already sits in a lobby makes the client ask for lobby 0. The
    // capture has to begin before the push to see that line.
    Push(26, 40, "mine", 1, kSelf);
    EXPECT_EQ(log.Count("Attempting to join lobby ID 0"), 1);
}

TEST_F(ServerMessages, TheChatMergesLiveMessagesWithItsHistory)
{
    StartBattle();
    EXPECT_THROW(Client().SendGuildMsg("hi"), ClientException);
    // The times run from kTime to six seconds after it, and the seven messages give a count of 6.
    for (int i = 0; i < 7; ++i)
        Push(7, 8, 0x20, 0, 0, i, "live");
    EXPECT_EQ(Client().NewMessages(), 6);

    std::vector<std::string> history;
    for (int i = 299; i >= 0; --i)
        history.push_back(Format(R"({{"user_id":8,"message":"live","timestamp":{0}}})", kTimeInUnixSeconds + i));
    JoinClub("[" + Join(history, ",") + "]");
    // The seven live messages are also the seven oldest of the history, so merging gives 300 and
    // not 307. The count of new ones stops at 255.
    EXPECT_EQ(Client().PublishedMsgs().size(), 300u);
    EXPECT_EQ(Client().NewMessages(), 255);

    // With the last read message at second 297, only 298 and 299 are new after the next fetch.
    Account().SetLastMessage(GuildMessage{8, "live", kTimeInUnixSeconds + 297});
    JoinClub("[" + Join(history, ",") + "]");
    EXPECT_EQ(Client().NewMessages(), 2);

    // This backend has no clubs, so it refuses; and the chat is cleared before the reply is read.
    game->Backend().TakeMessages();
    Client().SendGuildMsg("hi");
    Client().ClearGuildMessages();
    Await([&] { return game->IsShown("Error"); });
    EXPECT_EQ(TakePopup("Error"), Say(kStrings::Message_SendFailed));
    EXPECT_THAT(game->Backend().TakeMessages(), ElementsAre(Wire(1, "hi")));

    // The low six bits of 0x88 give 8, its top bit says that another byte follows, and that byte
    // adds 3 * 64 = 192.
    Push(8, 4, 0x88, 3); // 200: delivered.
    EXPECT_FALSE(game->IsShown("Error"));
    Push(8, 4, 5);
    EXPECT_EQ(TakePopup("Error"), Say(kStrings::Message_SendFailed));

    GameValues::self->m_IsCoppaRestricted = true;
    Push(7, 8, kTime, "hidden");
    // The chat was cleared above, so a last message could only be the hidden one.
    EXPECT_FALSE(Client().LastMsg());
}

TEST_F(ServerMessages, WhatHasNoEffectIsPassedOverAndWhatIsMalformedDropsTheConnection)
{
    StartBattle();
    const LogCapture log;
    for (const Bytes& harmless : {Wire(0, 1, 2), Wire(11, "a", 1, "b", 2, 3, 4), Wire(12, "a", 1, "b"), Wire(34, 7),
                                  Wire(35), Wire(42, 8), Wire(44), Wire(16, 9), Wire(16, 4, 99, kTwoAndAHalf)})
        Push(harmless);
    for (const char* line : {"Ignoring unexpected", "Season 7 started!", "The current season ended!",
                             "invitation cancelled for user 8", "Unknown message code", "unknown type code 9"})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_EQ(log.Count("Disconnected"), 0);
    EXPECT_FALSE(game->IsShown("Canvas/Achievement"));

    const int tickets = Account().Tickets();
    // These go out as raw bytes, so a frame itself can be wrong. The first one holds a ticket
    // message, and the unchanged total shows that none of it was applied.
    for (const Bytes& frame : {Wire(0xC2, 14, 9, 0), Wire(0xC0, 14), Wire(0x3F)}) {
        game->Backend().PushBytes(frame);
        Await([] { return !Client().Connected(); });
        EXPECT_EQ(Account().Tickets(), tickets);
        // The client has to be back before the next frame, which would otherwise find no
        // connection.
        Await([] { return Client().Connected(); });
        game->Run(0.5);
    }
    EXPECT_EQ(log.Count("ServiceClient error on read"), 3);
}

TEST_F(ServerMessages, TheRemoteLogSurvivesADropAndStopsWhenRefused)
{
    StartBattle([](backend::Account& account) { account.features = {2}; });
    ASSERT_TRUE(Client().RemoteLogging());
    // TakeMessages empties the backend's list, so the lambda keeps the text of earlier calls in
    // its own string.
    auto received = [&, all = std::string()](std::string_view line) mutable {
        for (const Bytes& message : game->Backend().TakeMessages())
            all.append(message.begin(), message.end());
        // Counts by removal: one "second line" shortens the text by 11 characters, and 11 / 11 =
        // 1.
        return (all.size() - ReplaceAll(all, line, "").size()) / line.size();
    };

    Log::Warning("first line");
    Client().FlushLogs();
    Client().Disconnect(false);
    Await([] { return Client().Connected(); });
    Log::Warning("second line");
    Await([&] { return Client().FlushLogs(), received("second line") == 1; });
    // At least once, since the drop can leave open whether the batch arrived, and it may then be
    // sent again.
    EXPECT_GE(received("first line"), 1u);

    game->Backend().EditAccount(kSelf, [](backend::Account& account) { account.features.clear(); });
    // Each poll logs a line and checks in, so there is fresh traffic until the client gives up
    // logging remotely.
    Await([] {
        Log::Info("more");
        WebAPI::self->SendCheckin();
        return !Client().RemoteLogging();
    });
}

} // namespace
