// The readers inside the running game, and the list of all targets.

#include "backend/Account.h"
#include "backend/Backend.h"
#include "backend/net/SocketServer.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "content/FileMan.h"
#include "engine/net/InProcessTransport.h"
#include "guided/tutorial/TutorialManager.h"
#include "multiplayer/HelloMsg.h"
#include "multiplayer/ManagerClient.h"
#include "multiplayer/MatchmakerClient.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "online/LoginResponse.h"
#include "online/MessageClient.h"
#include "online/wire/ManagerProtocol.h"
#include "online/wire/Session.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "profile/UserData.h"
#include "tests/fuzz/BackendTargets.h"
#include "tests/fuzz/ClubTargets.h"
#include "tests/fuzz/InGame.h"
#include "tests/fuzz/ParserTargets.h"
#include "tools/script/Driver.h"
#include "ui/UIMan.h"

#include <thread>

namespace fuzz {
namespace {

using namespace std::chrono_literals;

// Plays the server's side towards the game's message client. Each input gets a connection of its
// own, but the game behind it stays the same.
class MessageServer : public InGame {
public:
    // Hellos get an empty list of answers, so the backend adds nothing in reply to them and the
    // input's frames come first.
    MessageServer() { mGame.Backend().AnswerHellosWith(std::vector<Message>()); }

    void Feed(Input input) override
    {
        MessageClient& client = *MessageClient::self;
        // The connection must be under way before DeliverAll, which waits up to 30 seconds for an
        // open session and then throws.
        client.Connect([](const LoginResponse&) {});
        Socket::DeliverAll(client, input);
        client.Disconnect(true);
        // The result is dropped; the call is there to empty what the backend has gathered, which
        // would otherwise grow with each input.
        mGame.Backend().TakeMessages();
        Settle();
    }
};

// Drives the matchmaker client against a server whose message handler does nothing, so the frames
// that the client has to deal with are those of the input.
class Matchmaker : public InGame {
public:
    Matchmaker()
    {
        // The server's options name no port, so it is started first and its port is then copied
        // into the settings, before the first Feed connects.
        mSilentServer.Start();
        platform::Settings::Current().production.matchmakerPort = mSilentServer.Port();
    }

    void Feed(Input input) override
    {
        MatchmakerClient& client = *MatchmakerClient::self;
        // The length picks the way in: an even one, 0 included, creates a lobby, and an odd one
        // joins number 8. One byte more or less switches between the two.
        input.size() % 2 == 0 ? client.ConnectAndCreateLobby() : client.ConnectAndJoin(8);
        Socket::DeliverAll(client, input);
        client.Disconnect(true);
        Settle();
    }

private:
    // The base class is built first, so mGame is already running when this initialiser asks for
    // its home folder. The server is also destroyed before the game.
    backend::SocketServer mSilentServer{{.identity = backend::Authority(mGame.Home() / "backend").Issue({"127.0.0.1"}),
                                         .onMessage = [](auto, Message&) {}}};
};

/// The game as the server of matches.
class InGameServer : public InGame {
protected:
    InGameServer()
    {
        // The base has waited for a battle. The bundles are then loaded, the game's own connection
        // is dropped and the level is set to Wait, before the game takes the server's part.
        FileMan::self->LoadBundlesFromInfo();
        mGame.WaitUntil([] { return FileMan::self->AllBundlesDownloaded(); }, 60, "the bundles");
        NetMan::self->Disconnect();
        Level::self->SetState(Level::kState::Wait);
        mSilentManager.Start();
        platform::Settings::Current().managerHost = backend::kLoopback;
        platform::Settings::Current().managerPort = mSilentManager.Port();
    }

    /// Ends the match, if there is one, and gives the server a new link.
    void Reconnect()
    {
        NetMan::self->CancelMatch();
        Settle();
        // emplace destroys the old link before it builds the new one, so self is pointed at the
        // new object in the same statement. The match is cancelled and a frame run before that,
        // while the old link still exists.
        ManagerClient::self = &mLink.emplace();
        mLink->Connect();
        Socket::AwaitOpen(*mLink);
    }

    backend::SocketServer mSilentManager{{.onMessage = [](auto, Message&) {}}};
    // Empty until the first Reconnect. It is declared after the manager's server, so it is
    // destroyed before it.
    std::optional<ManagerClient> mLink;
};

// Feeds a manager's messages to a link that is new for each input, so a request left open by one
// input does not meet the frames of the next.
class ManagerLink : public InGameServer {
public:
    void Feed(Input input) override
    {
        Reconnect();
        // Leaves a request with a callback open before the frames arrive, so that an answer among
        // them can find it.
        mLink->ProxyMultiplayerComplete(19, true, 1, 1, [](const WebRequest&) {});
        Socket::DeliverAll(*mLink, input);
        Settle();
    }
};

/// An admitted player's packets. Each is sent as it is, and again as a call on the sender's own object.
class PacketsToServer : public InGameServer {
public:
    void Feed(Input input) override
    {
        // The match and its player are kept from input to input. Both are set up for the first
        // one, and again once the server has no player left.
        if (NetMan::self->NumPlayers() == 0) {
            PrepareMatch();
            Join();
        }
        for (Message& message : MessagesOf(input)) {
            const NetBytes packet = message.ReadBuffer(message.Length());
            NetWriter call;
            call.Write(kCallPacket);
            // front needs an admitted player. The check above has seen to that, and no frame runs
            // inside this loop that could remove one.
            call.Write(NetMan::self->NetPlayers().front()->NetId());
            call.WriteRaw(packet);
            mPlayer->Send(mServer, NetChannel::Reliable, packet);
            mPlayer->Send(mServer, NetChannel::Reliable, call.Bytes());
        }
        // The packets sent above are handled in this frame. The server's replies are then polled
        // away unread, or they would pile up over the inputs.
        Settle();
        while (mPlayer->Poll()) {
        }
    }

private:
    // Kinds of packet, written as a packet's first byte.
    static constexpr std::uint8_t kAddPlayerPacket = 0;
    static constexpr std::uint8_t kCallPacket = 6;

    void PrepareMatch()
    {
        Reconnect();
        Message prepare(Protocols::Manager::SV_PREPARE);
        // The server learns mKey here, and Join puts the same key into its hello. The two must
        // agree for the player to be admitted.
        prepare.WriteBuffer(NetBytes{3, 19, 50, 1, 7}).WriteBuffer(mKey).WriteBuffer(NetBytes{0, 1, 9, 19, 11, 14, 0});
        Socket::Deliver(*mLink, prepare);
        // Replaces the factory that InGame set, and must be in place before the updates below, in
        // which the server opens its transport. Listener still wraps an in-process transport, and
        // leaves the port in mPort for Join.
        NetMan::self->MakeMatchTransport = [this] { return std::make_unique<Listener>(mPort); };
        mLink->FrameUpdate();
        Settle();
    }

    void Join()
    {
        mPlayer.emplace().Connect("", mPort);
        // The first event on the player's side carries the server's peer id, which the later sends
        // need. Polling at once works because both ends are in this process.
        mServer = mPlayer->Poll()->peer;
        NetWriter request;
        request.Write(kAddPlayerPacket);
        HelloMsg(mKey).Serialize(request);
        mPlayer->Send(mServer, NetChannel::Reliable, request.Bytes());
        Settle();
        // Settle has run the frame in which the hello is read. Without a player, Feed would have
        // no sender's object to name in its call packets.
        if (NetMan::self->NumPlayers() != 1)
            throw std::runtime_error("the player is not admitted");
    }

    /// Tells which port the server has taken.
    class Listener : public Transport {
    public:
        explicit Listener(std::uint16_t& port) : mPort(port) {}
        // The port is noted before the inner transport answers, so mPort holds the last port asked
        // for even when Listen returns false.
        bool Listen(std::uint16_t port) override { return mInner.Listen(mPort = port); }
        void Connect(const std::string& address, std::uint16_t port) override { mInner.Connect(address, port); }
        void Send(PeerId peer, NetChannel channel, Input packet) override { mInner.Send(peer, channel, packet); }
        void Close(PeerId peer) override { mInner.Close(peer); }
        std::optional<TransportEvent> Poll() override { return mInner.Poll(); }

    private:
        std::uint16_t& mPort;
        InProcessTransport mInner;
    };

    // The round brackets matter: they make MATCH_KEY_SIZE bytes of value 7, where braces would
    // make a list of two values.
    const NetBytes mKey = NetBytes(Protocols::Common::MATCH_KEY_SIZE, 7);
    std::uint16_t mPort = 0;
    std::optional<InProcessTransport> mPlayer;
    PeerId mServer = 0;
};

/// A game server's packets. One of a single byte lets a frame pass.
class PacketsToClient : public InGame {
public:
    void Feed(Input input) override
    {
        // Lives for one call, so that the next input can listen on the same port. It must listen
        // before the client connects.
        InProcessTransport server;
        if (!server.Listen(kPort))
            throw std::runtime_error("the port is taken");
        NetMan::self->Connect("127.0.0.1", "", kPort, NetBytes(Protocols::Common::MATCH_KEY_SIZE, 7));
        const PeerId client = server.Poll()->peer;
        // Caps the frames within one input at three, so a long row of short messages stays quick.
        // A fourth one is passed over. An empty message counts as short too.
        int framesLeft = 3;
        for (Message& message : MessagesOf(input)) {
            if (message.Length() > 1)
                server.Send(client, NetChannel::Reliable, message.ReadBuffer(message.Length()));
            else if (framesLeft-- > 0)
                Settle();
        }
        Settle();
    }

private:
    static constexpr std::uint16_t kPort = 9;
};

/// Logs in as a new run would.
void LogIn(const Json& data)
{
    // The profile is emptied before the new data is taken in, so that fields missing from it are
    // not filled by what the last input left.
    TutorialManager::self->SetOldUserData(nullptr);
    ThePlayer().ClearUserData();
    TheAccount().SetFullData(data, false);
}

const Json& PlainLogin()
{
    // Parsed on the first call and kept for the life of the process, so the reference stays valid.
    static const Json login = Json::parse(R"({
        "gems": 40, "gold": 12.5, "round": 5, "highest_round": 12, "tickets": 1, "auction_points": 100,
        "prestige_count": 2, "vip_points": 160, "icon_id": 1,
        "heroes": {"data": [{"id": 1, "star_level": 1, "current_level": 3, "highest_level": 9, "tier_id": 1}]},
        "teams": {"data": {"current": 0, "teams": [[1]]}}})");
    return login;
}

class LoginData : public InGame {
public:
    void Feed(Input input) override
    {
        // Text that is not JSON is passed over without a login.
        if (const auto data = json::Parse(AsText(input)))
            LogIn(*data);
    }
};

/// The length of the text picks where the reward comes from.
class Rewards : public InGame {
public:
    void Feed(Input input) override
    {
        // Takes DailyLogin to be the last source; one added behind it would not be picked. A text
        // of kSources + 1 bytes gives source 1.
        constexpr std::size_t kSources = ToUnderlying(RewardSource::DailyLogin) + 1;
        if (const auto reward = json::Parse(AsText(input))) {
            TheAccount().SetRewardData(*reward, static_cast<RewardSource>(input.size() % kSources), "chest_7", true);
            Settle();
        }
    }
};

class StatusSave : public InGame {
public:
    void Feed(Input input) override
    {
        // The text must be stored before the login and the check for a saved match, so that they
        // meet it as the status of an earlier run. SaveStatus then writes the status anew from
        // what they made of it.
        platform::Preferences::SetString("Status1", std::string(AsText(input)));
        LogIn(PlainLogin());
        MatchmakerClient::CheckForSavedMatch();
        TheAccount().SaveStatus();
    }
};

// Gives the different classes one function type, which the table below needs.
template <class T>
std::unique_ptr<Target> Make()
{
    return std::make_unique<T>();
}

// Holds functions, not objects: a target is built only when its name is asked for, as some start
// the game. The names also become test names, where gtest takes letters, digits and underscores.
constexpr std::pair<std::string_view, std::unique_ptr<Target> (*)()> kTargets[] = {
    {"frames", Make<Frames>},
    {"message_server", Make<MessageServer>},
    {"matchmaker", Make<Matchmaker>},
    {"manager_link", Make<ManagerLink>},
    {"packets_to_server", Make<PacketsToServer>},
    {"packets_to_client", Make<PacketsToClient>},
    {"login_data", Make<LoginData>},
    {"rewards", Make<Rewards>},
    {"status_save", Make<StatusSave>},
    {"bundle_list", Make<BundleInfo>},
    {"bundle", Make<Bundle>},
    {"bundle_content", Make<BundleContent>},
    {"rich_text", Make<TaggedText>},
    {"backend_sockets", MakeBackendSockets},
    {"web_requests", MakeWebRequests},
    {"http_heads", MakeHttpHeads},
    {"club_pushes", MakeClubPushes},
    {"screen_answers", MakeScreenAnswers},
    {"club_requests", MakeClubRequests},
    {"club_answers", MakeClubAnswers},
    {"auction_requests", MakeAuctionRequests},
};

} // namespace

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const auto& target : kTargets)
        names.emplace_back(target.first);
    return names;
}

// The name must match in full, so an empty one throws as well.
std::unique_ptr<Target> MakeTarget(const std::string& name)
{
    for (const auto& [known, make] : kTargets) {
        if (known == name)
            return make();
    }
    throw std::invalid_argument("there is no fuzz target " + name);
}

} // namespace fuzz
