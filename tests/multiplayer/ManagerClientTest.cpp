/*
 * Checks a game server's link to the match manager, with a scripted server in the manager's place.
 * SetUp ends the game's own session, points the settings at the scripted port, connects the link
 * and goes through the greeting; after that a test sends raw messages and compares the requests
 * that come back. Pump gives the link a frame before each check, whereas a plain Await lets
 * messages pile up unhandled.
 */
#include "multiplayer/ManagerClient.h"

#include "app/Application.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "content/FileMan.h"
#include "content/design/ConstValues.h"
#include "multiplayer/HelloMsg.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "online/wire/ManagerProtocol.h"
#include "platform/Settings.h"
#include "tests/online/OnlineGame.h"
#include "tests/online/ScriptedServer.h"

namespace {

using namespace Protocols::Manager;
using testing::ElementsAre;

/// Plays the match manager's side byte by byte, against a game whose own battle has been stopped.
class ManagerLink : public OnlineGame {
protected:
    void SetUp() override
    {
        StartBattle();
        FileMan::self->LoadBundlesFromInfo();
        game->WaitUntil([] { return FileMan::self->AllBundlesDownloaded(); }, 60, "the bundles");
        NetMan::self->Disconnect();
        Level::self->SetState(Level::kState::Wait);

        mServer.Start();
        platform::Settings::Current().managerHost = backend::kLoopback;
        platform::Settings::Current().managerPort = mServer.Port();
        ManagerClient::self = &link;
        link.Connect();
        Greet();
    }

    // Has to be repeated after DropLink, since a new connection starts with a hello again. The
    // status byte must tell whether a match is on at that moment.
    void Greet()
    {
        Next(CL_HELLO);
        Send(SV_OK, "m1");
        EXPECT_EQ(Next(CL_UPDATE).at(1), NetMan::self->IsMultiplayer() ? SS_ACTIVE : SS_IDLE);
        Send(SV_OK);
    }

    void Pump(const std::function<bool()>& condition)
    {
        Await([&] {
            link.FrameUpdate();
            return condition();
        });
    }

    /// Passes over the requests with other codes.
    Bytes Next(ClientCode code)
    {
        Bytes request;
        Pump([&] {
            request = mServer.Take([code](const Bytes& taken) { return taken[0] == code; });
            return !request.empty();
        });
        return request;
    }

    template <class... Parts>
    void Send(const Parts&... parts)
    {
        mServer.Send(parts...);
    }

    // The key is the account's number 64 times over, so Admits can make the matching hello from
    // the number alone.
    static Bytes Expected(int account) { return Wire(account, Bytes(64, account), "", 1, 9, 19, 11, 14); }

    bool Admits(int account)
    {
        const HelloMsg hello{Bytes(64, account)};
        return link.VerifyClient(hello.mHash, hello.mSeed) != nullptr;
    }

    void DropLink() { mServer.CloseAll(); }

    ManagerClient link;

private:
    ScriptedServer mServer;
};

TEST_F(ManagerLink, PreparesAndCancelsMatchesAndThenHonoursAShutdown)
{
    // The level 0xFF, 0x7F carries seven bits in each byte, 127 + 127 * 128 = 16383, and must come
    // out as MaxMp().
    Send(SV_PREPARE, 0xFF, 0x7F, 19, 50, 2, Expected(5), Expected(6), 1);
    Next(CL_MATCH);
    game->Step();
    EXPECT_EQ(link.MatchID(), "m1");
    EXPECT_EQ(link.GetLevel(), ConstValues::MaxMp());
    EXPECT_EQ(PlayerMan::self->GetLobbyOwner()->GetNetPlayer()->UserId(), 6u);
    int humans = 0, bots = 0;
    PlayerMan::self->GetPlayerStats(humans, bots);
    EXPECT_EQ(std::pair(humans, bots), std::pair(2, 2));

    // Both arrive before the link's next frame.
    const LogCapture log;
    Send(SV_CANCEL);
    Send(SV_PREPARE, 3, 19, 50, 1, Expected(7), 1);
    Await([&] { return log.Count("Received player 7") == 1; });
    Next(CL_MATCH);
    EXPECT_FALSE(Admits(5));
    EXPECT_TRUE(Admits(7));

    Send(SV_SHUTDOWN);
    Pump([&] { return log.Count("Received shutdown request") == 1; });
    // One more frame, to show that the request alone does not make the game quit while a match is
    // prepared.
    link.FrameUpdate();
    EXPECT_FALSE(Application::IsQuitRequested()) << "the match comes first";
    Send(SV_CANCEL);
    Pump(Application::IsQuitRequested);
    EXPECT_FALSE(Admits(7));

    // Five players are one more than the two humans and two bots that made up the first match, so
    // the link has to hang up without starting anything.
    Send(SV_PREPARE, 3, 19, 50, 5, Expected(1), Expected(2), Expected(3), Expected(4), Expected(5), 0);
    Pump([&] { return !link.IsConnected(); });
    EXPECT_FALSE(link.IsMatchActive());
}

TEST_F(ManagerLink, EachReportGetsItsOwnAnswerAlsoAfterADisconnect)
{
    std::vector<std::string> answers;
    // The callback keeps its own copy of the name, because the parameter is gone by the time the
    // answer comes.
    const auto report = [&](const std::string& name, bool victory, int progressionLevel) {
        EXPECT_TRUE(
            link.ProxyMultiplayerComplete(19, victory, progressionLevel, 4, [&, name](const WebRequest& answer) {
                answers.push_back(Format("{0} {1} {2}", name, answer.Code(), answer.TextData()));
            }));
        return Next(CL_PROXY);
    };
    // The field count includes boss_id and boss_level, so 4 means these two and two more pairs in
    // rest.
    const auto form = [](int fields, const auto&... rest) {
        return Wire(CL_PROXY, "multiplayer-complete", 3, 0, fields, "boss_id", "19", "boss_level", "4", rest...);
    };

    EXPECT_EQ(report("lost", false, -1), form(4, "outcome", "0", "defeated_progression", "0"));
    DropLink();
    Greet();
    EXPECT_EQ(report("first", true, -1), form(3, "outcome", "1"));
    // Level 5 goes out with outcome 1 although victory is false, while the -1 above adds no
    // progression_level.
    EXPECT_EQ(report("second", false, 5), form(4, "outcome", "1", "progression_level", "5"));
    report("refused", true, 0);
    // The two OKs hand the numbers 8 and 9 to the open reports in the order of sending, and the
    // error ends the third. SV_PROXY then finds its report by number, so 9 may come before 8, and
    // 77 reaches nobody. The report that was open when the link dropped has been answered with
    // code 0 and no text.
    Send(SV_OK, 8);
    Send(SV_OK, 9);
    Send(SV_ERROR, ERROR_INTERNAL);
    Send(SV_PROXY, 77, 1, "stray");
    Send(SV_PROXY, 9, 22, "b");
    Send(SV_PROXY, 8, 11, "a");
    Pump([&] { return answers.size() == 4; });
    EXPECT_THAT(answers, ElementsAre("lost 0 ", "refused 0 ", "second 22 b", "first 11 a"));
}

} // namespace
