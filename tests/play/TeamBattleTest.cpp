// Team battles between real processes, started and played through the matchmaker's client.

#include "backend/MessageServer.h"
#include "multiplayer/NetEnemy.h"
#include "online/wire/ManagerProtocol.h"
#include "platform/Settings.h"
#include "tests/play/TeamMatch.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace teamplay;
using testing::HasSubstr;

/// Whether the game server hangs up on this request for admission without having sent anything.
bool IsRefused(std::uint16_t port, const std::optional<HelloMsg>& hello)
{
    NetWriter request;
    request.Write(std::uint8_t{0});
    if (hello)
        hello->Serialize(request);

    EnetTransport stranger;
    stranger.Connect("127.0.0.1", port);
    std::optional<TransportEvent> event;
    const auto next = [&] {
        Await([&] { return (event = stranger.Poll()).has_value(); }, "the game server");
        return event->kind;
    };
    if (next() != TransportEvent::Kind::Connected)
        return false;
    stranger.Send(event->peer, NetChannel::Reliable, request.Bytes());
    return next() == TransportEvent::Kind::Disconnected;
}

/// Says hello to the match manager as the game server with this process id does, and gives the answer's code.
std::uint8_t ManagerAnswerToHello(std::uint16_t port, pid_t server)
{
    using namespace Protocols::Manager;
    Message hello(CL_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(backend::kGameId).WriteUshort(static_cast<std::uint16_t>(server));
    hello.Seal();
    const Message::Bytes frame = hello.Frame();

    const int link = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    std::optional<Message> answer;
    if (connect(link, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(link, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
        Message::Bytes stream;
        std::array<std::uint8_t, 256> buffer{};
        for (ssize_t count = 0; !answer && (count = recv(link, buffer.data(), buffer.size(), 0)) > 0;) {
            stream.insert(stream.end(), buffer.begin(), buffer.begin() + count);
            answer = Message::CutFrame(stream);
        }
    }
    close(link);
    return answer ? answer->ReadByte() : std::numeric_limits<std::uint8_t>::max();
}

void Misbehave(Transport& link)
{
    PlayerMan::self->GetLobbyOwner()->GetNetPlayer()->CallCmdTap(true);
    for (const int index : {-1, Player::kTeamSize, 1 << 30}) {
        NetMan::LocalPlayer()->CallCmdUseActiveAbility(index);
        NetMan::LocalPlayer()->CallCmdShotHitClient(index, true);
    }
    link.Send(1, NetChannel::Reliable, NetBytes{6, 0xFF});
}

/// A client's link to the match, which notes the boss's health before it hands over each event from the server: so it
/// notes every health that the server sends, however few frames the client draws between them.
class BossWatchingTransport : public EnetTransport {
public:
    explicit BossWatchingTransport(std::shared_ptr<std::string> healths) : mHealths(std::move(healths)) {}

    std::optional<TransportEvent> Poll() override
    {
        Note();
        return EnetTransport::Poll();
    }

private:
    /// Each health once, between the boss's full health and its fall. A boss that the server has just sent counts
    /// from then on, though the game may show it a frame later.
    void Note()
    {
        for (const Ref<NetEnemy>& boss : Node::FindAllInScene<NetEnemy>()) {
            const double health = boss->Health();
            if (boss->IsBoss() && health > 0 && health < boss->MaxHealth() && health != mLast)
                *mHealths += Format("{0} ", mLast = health);
        }
    }

    std::shared_ptr<std::string> mHealths;
    double mLast = 0;
};

/// What a client's link to the match has seen of the boss, as "health health ...", and the link once it is made.
struct BossWatch {
    /// From now on, the client's links to a match note the boss's healths here.
    explicit BossWatch(Client& client)
    {
        client.game.WaitForState(Game::kState::Game, kPatience);
        NetMan::self->MakeMatchTransport = [this] {
            auto transport = std::make_unique<BossWatchingTransport>(healths);
            link = transport.get();
            return transport;
        };
    }
    BossWatch(const BossWatch&) = delete;
    BossWatch& operator=(const BossWatch&) = delete;
    ~BossWatch()
    {
        NetMan::self->MakeMatchTransport = [] { return std::make_unique<EnetTransport>(); };
    }

    std::shared_ptr<std::string> healths = std::make_shared<std::string>();
    Transport* link = nullptr;
};

TEST_F(TeamBattle, TwoPlayersWinTogetherAndAreCreditedOnce)
{
    const auto fight = [&](Client& client, const std::string& name, const BossWatch& watch) {
        bool sawShot = false;
        client.Fight([&] {
            if (UnitMan::self->Count(Unit::kType::EnemyShot) > 0 && !std::exchange(sawShot, true)) {
                client.game.Run(0.3);
                client.Shot("battle");
            }
        });
        if (sawShot)
            notes.Write("shot");
        notes.Write(name + "-healths", *watch.healths);
        client.game.Run(1);
        client.Shot("pick");
    };
    AddClient("host", [&](Client& client) {
        const BossWatch watch(client);
        client.Host();
        client.AwaitBattle();
        notes.Write("port", std::to_string(TheAccount().mPort));
        const int tickets = TheAccount().Tickets();
        fight(client, "host", watch);
        client.Collect();
        EXPECT_EQ(TheAccount().Tickets(), tickets - 1);
        notes.Write("host-stones", ClientSoulstones());
    });
    AddClient("guest", [&](Client& client) {
        const BossWatch watch(client);
        client.Join();
        client.AwaitBattle();
        Misbehave(*watch.link);
        fight(client, "guest", watch);
        client.Collect();
        notes.Write("guest-stones", ClientSoulstones());
    });
    StartBackend(kEasyStart);
    // Before the game server can say hello itself, another process says it with the server's process id.
    Await([&] { return !servers->MatchServerProcesses().empty(); }, "the game server to start");
    const auto managerPort =
        platform::Settings::Load(notes.folder / "host" / platform::Settings::kFileName).managerPort;
    EXPECT_EQ(ManagerAnswerToHello(managerPort, servers->MatchServerProcesses().at(0)), Protocols::Manager::SV_ERROR);

    const auto port = ParseNumber<std::uint16_t>(notes.Read("port")).value();
    EXPECT_TRUE(IsRefused(port, HelloMsg(NetBytes(64, 1))));
    EXPECT_TRUE(IsRefused(port, std::nullopt));
    Finish();

    // Each client shows the last of the healths that reached it before a frame, so two clients under load may show
    // few of the same; but the server sends both every one, in the same order.
    const auto hostSaw = SplitWords(notes.Read("host-healths"));
    const auto guestSaw = SplitWords(notes.Read("guest-healths"));
    EXPECT_GE(hostSaw.size(), 5u);
    const auto [atHost, atGuest] = std::ranges::mismatch(hostSaw, guestSaw);
    const auto next = [](const auto& at, const auto& saw) { return at == saw.end() ? "none" : *at; };
    EXPECT_TRUE(atHost == hostSaw.end() && atGuest == guestSaw.end())
        << "after " << atHost - hostSaw.begin() << " healths in common, the host saw " << next(atHost, hostSaw)
        << " and the guest " << next(atGuest, guestSaw);
    EXPECT_TRUE(notes.Has("shot")) << "a client sees the shots at its own team, and the boss turns at random";
    EXPECT_THAT(ServerLog(), HasSubstr("the sender does not own the object"));
    EXPECT_THAT(ServerLog(), HasSubstr("message ends early"));

    const backend::Account host = servers->GetAccount(kHost);
    const backend::Account guest = servers->GetAccount(kGuest);
    EXPECT_NE(Soulstones(host.soulstones), "");
    EXPECT_EQ(Soulstones(host.soulstones), notes.Read("host-stones"));
    EXPECT_EQ(Soulstones(guest.soulstones), notes.Read("guest-stones"));
    EXPECT_EQ(guest.soulstones, host.soulstones);
    EXPECT_EQ(host.tickets, guest.tickets - 1);
}

TEST_F(TeamBattle, AKilledClientRejoinsAndADeadServerLeadsHome)
{
    AddClient("host", [&](Client& client) {
        client.Host();
        client.AwaitBattle();
        client.LeaveDeadServer();
    });
    const pid_t guest = AddClient("guest", [&](Client& client) {
        client.Join();
        client.AwaitBattle();
        notes.Write("fighting");
        client.UntilNote("never");
    });
    const auto comeBack = [&](Client& client) {
        client.AwaitStart();
        client.AwaitBattle();
        const double health = Client::Boss()->Health();
        client.Until([&] { return Client::Boss()->Health() != health; }, "the battle to go on");
        client.game.Run(3);
        client.Shot("rejoined");
        notes.Write("rejoined");
        client.LeaveDeadServer();
    };
    AddClient("guest", comeBack, "killed");
    StartBackend({.heroLevel = 20, .bossLevel = 25}); // Minutes from either end.

    notes.Read("fighting");
    Kill(guest);
    notes.Write("killed");
    notes.Read("rejoined");
    kill(servers->MatchServerProcesses().at(0), SIGKILL);
    Finish();
    EXPECT_EQ(servers->GetAccount(kHost).tickets, servers->GetAccount(kGuest).tickets);
}

TEST_F(TeamBattle, APlayerWhoStaysAwayStallsNobodyAndEarnsNothing)
{
    AddClient("host", [&](Client& client) {
        client.Host();
        client.AwaitBattle();
        client.Fight();
        client.Collect();
    });
    AddClient("guest", [](Client& client) { client.Join(); });
    StartBackend(kEasyStart);
    Finish();
    EXPECT_NE(Soulstones(servers->GetAccount(kHost).soulstones), "");
    EXPECT_EQ(Soulstones(servers->GetAccount(kGuest).soulstones), "");
    EXPECT_EQ(servers->GetAccount(kHost).tickets, servers->GetAccount(kGuest).tickets - 1);
}

// The owner's game takes its ticket as the result comes in. An owner who has left, or whose game was restarted, gets no
// result, and hears of the ticket from the message server.
TEST_F(TeamBattle, AnOwnerWhoLeavesTheMatchHearsOfTheTicketThatItsEndTakes)
{
    AddClient("host", [&](Client& client) {
        client.Host();
        client.AwaitBattle();
        const int tickets = TheAccount().Tickets();
        // As the button that a lost connection offers does: the team plays on without its player.
        Level::self->ReturnToSinglePlayer();
        client.ExpectBackHome();
        notes.Write("left");
        client.Until([&] { return TheAccount().Tickets() != tickets; }, "the news of the ticket");
        EXPECT_EQ(TheAccount().Tickets(), tickets - 1);
        notes.Write("host-tickets", std::to_string(TheAccount().Tickets()));
    });
    AddClient("guest", [&](Client& client) {
        client.Join();
        client.AwaitBattle();
        client.UntilNote("left");
        client.Fight();
        client.Collect();
    });
    StartBackend(kEasyStart);
    Finish();
    EXPECT_EQ(notes.Read("host-tickets"), std::to_string(servers->GetAccount(kHost).tickets));
    EXPECT_EQ(servers->GetAccount(kHost).tickets, servers->GetAccount(kGuest).tickets - 1);
}

TEST_F(TeamBattle, ALostMatchEndsOnTheLossScreenAndSettles)
{
    constexpr int kBrute = 62; // Its blows fall on whole teams, and none of them can be broken.
    constexpr int kBossLevel = 40;
    const auto play = [](void (Client::*enter)()) {
        return [enter](Client& client) {
            (client.*enter)();
            client.AwaitBattle(kBrute);
            client.Fight();
            client.game.Wait("MPLossFanfare", kPatience);
            EXPECT_EQ(client.game.TextOf("MPLossFanfare/PointsBG/TotalBG/Text"), "1") << "the points of a defeat";
            client.Close("MPLossFanfare");
        };
    };
    AddClient("host", play(&Client::Host));
    AddClient("guest", play(&Client::Join));
    StartBackend({.heroLevel = 1, .bossLevel = kBossLevel, .boss = kBrute});
    Finish();

    for (const std::uint32_t id : {kHost, kGuest}) {
        const backend::Account account = servers->GetAccount(id);
        EXPECT_EQ(Soulstones(account.soulstones), "");
        EXPECT_EQ(account.topics["bossLevels"][std::to_string(kBrute)], kBossLevel);
    }
    EXPECT_EQ(servers->GetAccount(kHost).tickets, servers->GetAccount(kGuest).tickets - 1);
}

TEST_F(TeamBattle, AMatchCompletesOverALossyLink)
{
    const auto play = [](void (Client::*enter)()) {
        return [enter](Client& client) {
            client.game.WaitForState(Game::kState::Game, kPatience);
            NetMan::self->MakeMatchTransport = [] { return std::make_unique<RelayedTransport>(); };
            (client.*enter)();
            client.AwaitBattle();
            client.Fight();
            client.Collect();
        };
    };
    AddClient("host", play(&Client::Host));
    AddClient("guest", play(&Client::Join));
    StartBackend(kEasyStart);
    Finish();
    EXPECT_NE(Soulstones(servers->GetAccount(kGuest).soulstones), "");
}

} // namespace
