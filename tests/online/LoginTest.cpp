/*
 * Takes the login through its refusals, downtimes, lost connections and content updates, against a
 * backend whose answers each test can replace. The tests fall into two groups: some keep the game
 * on the login screen and read its status text, others start a battle, disturb the connection and
 * then check that play goes on. For the second group Play makes progress, Progress records it, and
 * ExpectWorkingBattle waits for the login and proves that taps count and wound the enemy.
 * ContentReload adds a second web server with a changed bundle list, so that the game has to load
 * its content anew.
 */
#include "app/GameVersion.h"
#include "app/OS.h"
#include "backend/net/HttpsServer.h"
#include "backend/net/SocketServer.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/units/Enemy.h"
#include "engine/core/Files.h"
#include "online/AccountManager.h"
#include "online/ClientWebRequest.h"
#include "online/LoginOperation.h"
#include "online/RelogOperation.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "online/wire/Protocols.h"
#include "platform/Settings.h"
#include "profile/Roster.h"
#include "screens/meta/LoadPanel.h"
#include "screens/meta/LoginPanel.h"
#include "tests/online/OnlineGame.h"
#include "tests/support/ClubMembers.h"

namespace {

constexpr int kTapAchievement = 6;

Message Auth(int status, std::string_view body)
{
    return Message(2).WriteVarLong(status).WriteString(body);
}

std::vector<Message> Refusal(int error)
{
    return {MessageOf(Wire(1, error))};
}

// A hello that is accepted, followed at once by the result of the login, so the status and the
// body decide the outcome and not the hello.
std::vector<Message> Answer(int status, std::string_view body = "{}")
{
    return {Message(0), Auth(status, body)};
}

class Login : public OnlineGame {
protected:
    static bool IsIdle() { return AccountManager::self->GetLoginState() == AccountManager::LoginState::kIdle; }

    // As the first hello is refused, the game stops on the login screen, where a test can try one
    // answer after another.
    void StartRefused()
    {
        Start([](backend::Backend& servers) { servers.AnswerHellosWith(Refusal(2)); });
        game->Wait("StatusText", 60);
    }

    // Waits for the login to become idle again, so this is only for logins that come to an end
    // without success.
    std::string StatusAfterLogin()
    {
        AccountManager::self->Login();
        game->WaitUntil(IsIdle, 30, "the login to fail");
        return game->TextOf("StatusText");
    }

    /// What a player would miss.
    static auto Progress()
    {
        const RosterHero& hero = *Game::self->GetPlayer()->GetRoster()->GetHero(1);
        return std::tuple(hero.Level(), Account().GetAchievementQuantity(kTapAchievement), Account().Gems());
    }

    /// Plays a little, so that there is progress which the server has not heard of.
    void Play()
    {
        game->Taps(30, {360, 600});
        Account().SetGold(Account().Gold() + 1e6);
        // Hero 1 goes from level 1 to 4, which the stored account is checked for after a restart
        // of the backend.
        Game::self->GetPlayer()->BuyLevels(1, 3);
        game->Run(1);
    }

    void ExpectWorkingBattle()
    {
        // Allows two minutes, because some callers arrive while a downtime or a delay still has to
        // run out.
        Await([] { return Client().Connected() && !LoginOperation::InProgress(); }, 120);
        game->WaitForBattle();
        EXPECT_FALSE(LoginPanel::self);
        ClosePopups();
        // There may be no achievement before the first tap, in which case the count starts from 0.
        const int taps =
            Account().HasAchievement(kTapAchievement) ? Account().GetAchievementQuantity(kTapAchievement) : 0;
        game->Taps(30, {360, 600});
        EXPECT_GT(Account().GetAchievementQuantity(kTapAchievement), taps);
        game->WaitUntil([] { return Level::self->EnemyUnit() && Level::self->EnemyUnit()->HealthFraction() < 1; }, 10,
                        "a wounded enemy");
    }
};

TEST_F(Login, EachRefusalHasItsText)
{
    StartRefused();
    const std::string twoErrors =
        Locale::self->GetStringByTag("API_ERROR_2") + "\n" + Say(kStrings::API_ERROR_68) + "\n";
    // The order matters: the first 401 asks for a username, while the same answer further down,
    // after some that carried a token and a username, is shown as failed authentication. A 422
    // without a list of errors leaves the text empty.
    const std::vector<std::pair<std::vector<Message>, std::string>> cases{
        {Refusal(10), Say(kStrings::Message_BadClock)},
        {Refusal(3), Say(kStrings::Message_BadAuth)},
        {Answer(503), Say(kStrings::Login_ServerDown)},
        {Answer(501), Say(kStrings::Message_BadAuth)},
        {Answer(401), Say(kStrings::Login_TypeUsername)},
        {Answer(422), ""},
        {Answer(200, "no JSON"), Say(kStrings::Login_UserDataError)},
        {Answer(200, R"({"api_token":"t","username":"u"})"), Say(kStrings::Login_UserDataError)},
        {Answer(200, R"({"api_token":"t","username":"u","id":4,"teams":{"data":{"teams":[]}}})"),
         Say(kStrings::Login_UserDataError)},
        {Answer(401), Say(kStrings::Message_BadAuth)},
        {Answer(422, R"({"e":[2,68]})"), twoErrors},
        {Refusal(4), Say(kStrings::Message_BadAPI)},
        {Answer(412), Say(kStrings::Login_OldVersion)},
    };
    for (const auto& [answer, text] : cases) {
        game->Backend().AnswerHellosWith(answer);
        EXPECT_EQ(StatusAfterLogin(), text);
        // The cases lie next to each other in memory, so comparing addresses tells whether this is
        // one of the last two, the only ones that offer an update.
        EXPECT_EQ(game->IsShown("UpdateGame"), &text >= &cases.end()[-2].second) << text;
        EXPECT_EQ(Game::self->State(), Game::kState::LoadingBundles);
        EXPECT_FALSE(Client().Active());
    }

    // Sent to the testing servers, the client tries once more, and only once.
    game->Backend().AnswerHellosWith(Refusal(11));
    // Drops what earlier logins sent, so the 2 below are the first try and the one repetition.
    game->Backend().TakeMessages();
    EXPECT_EQ(StatusAfterLogin(), Say(kStrings::Message_BadAuth));
    EXPECT_TRUE(GameVersion::Testing());
    EXPECT_EQ(game->Backend().TakeMessages().size(), 2u);

    // With no host set for the testing servers, the login still ends with the same text.
    platform::Settings::Current().staging.messageHost.clear();
    EXPECT_EQ(StatusAfterLogin(), Say(kStrings::Message_BadAuth));
    OS::self->SetHasValidDeviceId(false);
    EXPECT_EQ(StatusAfterLogin(), Say(kStrings::Login_GetDeviceIdFailed));
}

TEST_F(Login, ServersThatCannotProveTheirNameAreRefused)
{
    StartRefused();
    const TempFolder elsewhere;
    const backend::Authority trusted(game->Home() / "backend");
    // Three certificates with one flaw each: an authority that the game does not know, a wrong
    // name, and a validity that ended a day ago.
    const std::vector<backend::Identity> impostors{backend::Authority(elsewhere.Path()).Issue({"127.0.0.1"}),
                                                   trusted.Issue({"example.org"}),
                                                   trusted.Issue({"127.0.0.1"}, std::chrono::days(-1))};
    // Atomic because the servers may count from threads of their own.
    std::atomic<int> heard = 0;
    const auto askOverHttps = [&](const backend::Identity& identity) {
        // The server lives until the lambda returns, and the wait below keeps it up until the
        // reply has come.
        const backend::HttpsServer web(identity, 0,
                                       [&](const backend::HttpCall&) { return ++heard, backend::HttpAnswer(); });
        platform::Settings::Current().production.webUrl = web.Url();
        std::optional<kStrings> error;
        WebAPI::self->PurchaseTicket([&](const WebRequest& reply) { error = reply.GetErrorText(kStrings::None); });
        game->WaitUntil([&] { return error.has_value(); }, 30);
        return *error;
    };

    for (const backend::Identity& identity : impostors) {
        backend::SocketServer server({.identity = identity, .onMessage = [&](auto, Message&) { ++heard; }});
        server.Start();
        platform::Settings::Current().production.messagePort = server.Port();
        // Each round expects the same text, so one left over from the round before would hide a
        // login that set none.
        LoginPanel::self->_ClearStatusText();
        EXPECT_EQ(StatusAfterLogin(), Say(kStrings::Message_BadAuth));
        EXPECT_EQ(askOverHttps(identity), kStrings::WebError_Unavailable);
    }
    EXPECT_EQ(heard, 0);
    // The counterpart: with a proper certificate the same request is heard, so the 0 above is not
    // due to a request that was never made.
    askOverHttps(trusted.Issue({"127.0.0.1"}));
    EXPECT_EQ(heard, 1);
}

TEST_F(Login, ADowntimeIsWaitedOutAndThenTheDoorOpens)
{
    Start([](backend::Backend& servers) {
        // The refusal carries the end of the downtime, 90 seconds from now.
        servers.AnswerHellosWith({{Message(1).WriteByte(9).WriteTimestamp(Time::UtcNow().UnixSeconds() + 90)}});
    });
    game->Wait("StatusText", 60);
    EXPECT_EQ(game->TextOf("StatusText"), Say(kStrings::Login_ServerDown));
    EXPECT_EQ(game->TextOf("Scene/Tip"), "");
    EXPECT_EQ(game->TextOf("Progress/Text"), "25%");

    // From here on the backend gives its own answers again, so only the announced time keeps the
    // client out.
    game->Backend().AnswerHellosWith(std::nullopt);
    AccountManager::self->Login();
    // At 30 of the 90 seconds the client must still be waiting; ExpectWorkingBattle then covers
    // the rest without another call to Login.
    game->Run(30);
    EXPECT_FALSE(Client().Connected());
    ExpectWorkingBattle();
}

TEST_F(Login, ARestartedBackendFindsNothingLost)
{
    StartBattle();
    Play();
    const auto before = Progress();
    const double gold = Account().Gold();
    const int round = Level::self->Round();

    game->StopBackend();
    Await([] { return !Client().Connected(); });
    // Sent while there is no server, so this check-in cannot get through before the restart.
    WebAPI::self->SendCheckin();
    game->Run(20);
    game->StartBackend();
    Await([] { return Client().Connected() && !LoginOperation::InProgress(); }, 120);

    EXPECT_EQ(Progress(), before);
    // Gold and round may go on rising during the outage, so they are only held to a minimum,
    // unlike the progress above.
    EXPECT_GE(Account().Gold(), gold);
    EXPECT_GE(Level::self->Round(), round);
    bool checkedIn = false;
    // Either no reply object or one that is OK counts as done; an error leaves checkedIn false and
    // the wait runs out.
    WebAPI::self->SendCheckin([&](const WebRequest* checkin) { checkedIn = !checkin || checkin->IsOK(); });
    // One that went out before may still be on its way with the news.
    game->WaitUntil([&] { return checkedIn && WebAPI::self->IsIdle(); }, 30, "the check-in");
    const backend::Account stored = game->Backend().GetAccount(kSelf);
    EXPECT_EQ(stored.heroes.at(1).level, 4);
    EXPECT_EQ(stored.achievements.at(kTapAchievement).quantity, std::get<1>(before));
    ExpectWorkingBattle();
}

TEST_F(Login, TheBackOffGrowsAndIsForgotten)
{
    StartBattle();
    // Each pair bounds the delay after one more drop. The ranges allow for chance, and the first
    // is the quick retry after a connection that had lasted.
    for (const auto& [least, most] : {std::pair{0.5f, 1.f}, {4.f, 5.f}, {5.f, 7.f}, {7.f, 11.f}}) {
        Client().Disconnect(false);
        const float delay = Client().GetReconnectDelay();
        EXPECT_THAT(delay, testing::AllOf(testing::Ge(least), testing::Le(most)));
        // Until a tenth of a second before the delay is over no login may begin; after that it has
        // two seconds to finish.
        game->Run(delay - 0.1);
        EXPECT_FALSE(LoginOperation::InProgress());
        Await([] { return Client().Connected() && !LoginOperation::InProgress(); }, 2);
    }
    // Seven times 50 seconds are enough connected time to bring back the short delay. Each sleep
    // stays below the 61 seconds that lead to a new login in ALongPauseRelogsIntoTheSameBattle.
    for (int i = 0; i < 7; ++i) {
        game->Sleep(50);
        game->Step();
    }
    Client().Disconnect(false);
    EXPECT_LE(Client().GetReconnectDelay(), 1);

    // With true instead of false the client stays away; 3 seconds would have been ample for the
    // short delay of at most 1.
    Client().Disconnect(true);
    game->Run(3);
    EXPECT_FALSE(Client().Connected());
}

TEST_F(Login, LoginsGiveWayToEachOtherWithoutHarm)
{
    StartBattle();
    // One that is checking the bundles is replaced, which must leave the manager free.
    AccountManager::self->Login();
    // A transfer under way is the sign that the login has come to the bundles and not yet to the
    // connection.
    game->WaitUntil([] { return platform::HttpTransfer::InFlight() > 0; }, 2);
    OperationsManager::self->Enqueue<LoginOperation>(nullptr, std::nullopt, false, false);
    EXPECT_TRUE(IsIdle());

    // One that is connecting stays, and keeps its connection.
    const LogCapture log;
    game->WaitUntil([&] { return log.Count("Connecting") > 0; }, 2);
    AccountManager::self->Login();
    EXPECT_EQ(log.Count("Another LoginOperation is already in progress"), 1);
    EXPECT_TRUE(IsIdle());
    game->Run(0.3);
    EXPECT_TRUE(Client().Connected());
    // Two logins were begun after the first and one gave way, so exactly one may report success.
    EXPECT_EQ(log.Count("LoginOperation::Update\nLoginResponse Success:True"), 1);
}

TEST_F(Login, ALongPauseRelogsIntoTheSameBattle)
{
    StartBattle();
    Play();
    const auto before = Progress();
    game->Sleep(61);
    game->Wait("StatusText");
    ExpectWorkingBattle();
    // Only the level is compared, because the taps in ExpectWorkingBattle have raised the
    // achievement's count by now.
    EXPECT_EQ(std::get<0>(Progress()), std::get<0>(before));
    EXPECT_EQ(GameValues::self->m_UserID, kSelf);
}

TEST_F(Login, AnAnnouncedDowntimeLetsThePlayerPlayOnUntilShortlyBefore)
{
    StartBattle();
    const std::int64_t now = Time::UtcNow().UnixSeconds();
    // Check-ins fail for the rest of the test, so the last one before the downtime has to be
    // repeated until the tries run out.
    game->Backend().AnswerRequestsWith("user-checkin", 500, "", 1000);
    // The two times are the beginning and the end of the downtime, here one and two hours ahead.
    game->Backend().Push(Message(38).WriteTimestamp(now + 3600).WriteTimestamp(now + 7200));
    Await([] { return AccountManager::IsWaitPending(); });
    game->Run(20);
    EXPECT_FALSE(RelogOperation::InProgress());
    EXPECT_TRUE(Client().Connected());

    // One that has already begun gets four tries at a last check-in.
    Play();
    // Forgets the requests made so far, so that only the last tries are counted.
    game->Backend().TakeRequests();
    game->Backend().Push(Message(38).WriteTimestamp(now).WriteTimestamp(now + 60));
    Await([&] { return game->IsShown("StatusText"); });
    game->Run(0.2);
    EXPECT_EQ(game->Backend().TakeRequests().size(), 4u);
    EXPECT_EQ(game->TextOf("StatusText"), Say(kStrings::Login_ServerDown));
    ExpectWorkingBattle();
}

TEST_F(Login, ABanEndsTheSessionForGood)
{
    StartBattle();
    game->Backend().Push(Message(36));
    Await([&] { return game->IsShown("StatusText"); });
    game->Run(10);
    EXPECT_EQ(game->TextOf("StatusText"), Say(kStrings::API_ERROR_68));
    // The longest wait that a float can hold, so no new login comes due.
    EXPECT_EQ(GameValues::self->m_LoginWait, std::numeric_limits<float>::max());
    EXPECT_FALSE(Client().Connected());
}

TEST_F(Login, NewsRightBehindTheLoginOutlastItsData)
{
    // A season that ends as the player logs in: the login's data still tells of the old season, the news behind it
    // of the next. Both a first login and a reconnect must end with the news.
    const auto seasonEndingIn = [](int days) {
        // The extra 1000 seconds keep the remaining time above the full number of days while the
        // test runs.
        return Message(Protocols::MessageServer::SV_BRACKETS)
            .WriteTimestamp(Time::UtcNow().UnixSeconds() + days * 86400 + 1000);
    };
    Start([&](backend::Backend& servers) {
        servers.OnNewAccount(
            [](backend::Account& account, backend::Clubs& clubs) { JoinClub(clubs, account, "Larks"); });
        // Goes out right behind the answer to the login, so the client may get it while it is
        // still handling the login's data.
        servers.FollowLoginsWith({{seasonEndingIn(20)}});
    });
    game->WaitForBattle();
    const auto loggedIn = [] { return Client().Connected() && !LoginOperation::InProgress(); };
    Await(loggedIn);
    game->Run(1);
    const std::int64_t firstEnd = Account().GuildSeasonTimer();
    EXPECT_GT(firstEnd, Time::UtcNow().UnixSeconds() + 19 * 86400) << "the login's own season ends within a week";

    game->Backend().FollowLoginsWith({{seasonEndingIn(30)}});
    game->Backend().DropConnections();
    Await([] { return !Client().Connected(); });
    Await(loggedIn, 60);
    game->Run(1);
    // The second season ends 30 days ahead and the first 20, so the timer must move by about 10
    // days; 9 leaves room for the time in between.
    EXPECT_GT(Account().GuildSeasonTimer(), firstEnd + 9 * 86400);
}

/// Serves a copy of the content, whose list the test can change.
class ContentReload : public Login, public testing::WithParamInterface<bool> {
protected:
    void PublishNewContent()
    {
        std::filesystem::copy(Resources::ContentFolder() / "server", mCopy.Path(),
                              std::filesystem::copy_options::recursive);
        const auto list = mCopy.Path() / "Prod/01.02.16/AssetBundles/Android/BundleInfo.txt";
        std::string lines = ReadFile(list).value();
        // The search text is 8 characters long with its line break, so this is where the version
        // begins; it ends at the next comma and becomes 7.
        const std::size_t version = lines.find("\ndesign=") + 8;
        lines.replace(version, lines.find(',', version) - version, "7");
        ASSERT_TRUE(ReplaceFile(list, lines));
        mServer.emplace(backend::Authority(game->Home() / "backend").Issue({"127.0.0.1"}), 0, mCopy.Path());
        platform::Settings::Current().contentUrl = mServer->Url();
    }

private:
    TempFolder mCopy;
    // Declared after the folder and so destroyed before it, which keeps the files in place as long
    // as they are served.
    std::optional<backend::HttpsServer> mServer;
};

TEST_P(ContentReload, ReturnsToAWorkingBattleWithNothingLost)
{
    StartBattle();
    Play();
    const auto before = Progress();
    const double gold = Account().Gold();
    const int round = Level::self->Round();
    // This reference turns false once the old player is destroyed, which shows that the game was
    // really built anew.
    const Ref<Player> oldPlayer = Game::self->GetPlayer();

    PublishNewContent();
    // Both ways must lead to the new content: a message from the server, or the login that follows
    // a dropped connection.
    if (GetParam())
        game->Backend().Push(Message(40));
    else
        game->Backend().DropConnections();
    Await([&] { return !oldPlayer; }, 320);
    game->WaitForBattle();

    EXPECT_EQ(Progress(), before);
    EXPECT_GE(Account().Gold(), gold);
    // A battle beyond round 8 may resume at an earlier round, but not below 8; up to 8 nothing may
    // be lost.
    EXPECT_GE(Level::self->Round(), std::min(round, 8));
    ExpectWorkingBattle();
}

INSTANTIATE_TEST_SUITE_P(Login, ContentReload, testing::Bool(),
                         [](const auto& info) { return info.param ? "AskedForByTheServer" : "AfterADrop"; });

} // namespace
