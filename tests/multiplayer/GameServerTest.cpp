/*
 * Turns a running game into the server of a match and knocks at it through in-process connections.
 * The fixture ends the game's own session, puts the level in its waiting state and opens a port
 * with PrepareMatch; the tests then reserve player objects for one account, send requests from
 * Visitor clients, or drive the boss battle to its end. A Visitor pumps the server itself, so the
 * answer to its request can be read once its constructor returns.
 */
#include "engine/net/InProcessTransport.h"
#include "multiplayer/HelloMsg.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "multiplayer/NetState.h"
#include "tests/multiplayer/TestManager.h"
#include "tests/play/BattleTest.h"

namespace {

constexpr std::uint32_t kAccount = 77;
const NetBytes kKey(64, 1);

/// A client that only asks for admission and notes the ids of the calls that it gets.
class Visitor {
public:
    Visitor(std::uint16_t port, const std::optional<HelloMsg>& hello)
    {
        mLink.Connect("", port);
        NetWriter request;
        request.Write(kAddPlayerPacket);
        // Without a hello the request is the packet byte alone, while HelloMsg() adds one that was
        // not made from the expected key; the server has to drop both.
        if (hello)
            hello->Serialize(request);
        mLink.Send(mLink.Poll()->peer, NetChannel::Reliable, request.Bytes());
        NetMan::self->Pump();
        Listen();
    }

    void Listen()
    {
        while (const auto event = mLink.Poll()) {
            NetReader reader(event->packet);
            if (event->kind == TransportEvent::Kind::Disconnected) {
                dropped = true;
            } else if (reader.Read<std::uint8_t>() == kCallPacket) {
                // The id of the call lies behind four bytes that do not matter here.
                reader.Read<std::uint32_t>();
                calls.push_back(reader.ReadFixed32());
            }
        }
    }

    bool dropped = false;
    std::vector<std::uint32_t> calls;

private:
    static constexpr std::uint8_t kAddPlayerPacket = 0;
    static constexpr std::uint8_t kCallPacket = 6;

    InProcessTransport mLink;
};

/// Turns the running game into the server of a match that expects one player.
class GameServerTest : public BattleTest {
protected:
    void SetUp() override
    {
        Start();
        NetMan::self->Disconnect();
        Level::self->SetState(Level::kState::Wait);
        ManagerClient::self = &manager;
        // The expected player and the transport factory have to be in place before PrepareMatch,
        // which returns the port that the visitors connect to.
        manager.Expect(kAccount, kKey);
        NetMan::self->MakeMatchTransport = [] { return std::make_unique<InProcessTransport>(); };
        port = NetMan::self->PrepareMatch();
    }

    static NetPlayer& Reserve(int teamIndex)
    {
        NetPlayer& player = NetMan::CreateNetPlayer(teamIndex);
        player.SetUserId(kAccount);
        player.SetData(std::make_shared<PlayerData>());
        NetMan::self->Spawn(player);
        NetMan::self->AddNetPlayer(kAccount, &player);
        return player;
    }

    TestManager manager;
    std::uint16_t port = 0;
};

TEST_F(GameServerTest, AdmitsTheHolderOfAKeyAndLetsItComeBack)
{
    constexpr std::uint32_t kSetHeroes = 0x9A8721B6, kReconnected = 0x246E1983, kRewards = 0x44F2287D;
    const Ref<NetPlayer> player = &Reserve(2);
    game->Step();

    EXPECT_TRUE(Visitor(port, std::nullopt).dropped);
    EXPECT_TRUE(Visitor(port, HelloMsg()).dropped);
    const Visitor first(port, HelloMsg(kKey));
    EXPECT_FALSE(first.dropped);
    EXPECT_THAT(first.calls, testing::IsEmpty());
    EXPECT_EQ(PlayerMan::self->GetPlayerByConnection(*player->ConnectionToClient()),
              PlayerMan::self->GetPlayerWithServerTeamIndex(2));

    Visitor again(port, HelloMsg(kKey));
    // 77 is the account of the reserved player and 4040 belongs to nobody here. The 5 under "oc"
    // goes by its index, so it ends up in mRemoteCurrencyNetAmounts[2].
    NetState::self->SendMultiplayerRewards(R"({"data": {"oc": {"2": 5}, "4040": {}, "77": {"points": 3}}})", true);
    // The rewards were sent after the constructor had listened, so they need a second round.
    again.Listen();
    EXPECT_THAT(again.calls, testing::ElementsAre(kSetHeroes, kReconnected, kRewards));
    EXPECT_EQ(TheAccount().mRemoteCurrencyNetAmounts[2], 5);
}

TEST_F(GameServerTest, PlayerObjectsWithoutASlotOrAFirstFrameComeAndGoHarmlessly)
{
    // Despawned before any Step, so this object never had a frame.
    NetMan::self->Despawn(Reserve(1));
    NetPlayer& slotless = Reserve(4);
    game->Step();
    EXPECT_EQ(slotless.GetPlayer(), nullptr);
    slotless.ForceHeroes({1});
    NetMan::self->Despawn(slotless);

    NetPlayer& shortTeam = Reserve(3);
    game->Step();
    shortTeam.ForceHeroes({9, 999});
    game->Run(1);
    ASSERT_TRUE(shortTeam.GetPlayer()->IsLoaded());
    EXPECT_EQ(shortTeam.GetPlayer()->SpawnedHeroes().size(), 1u);

    // Moving to slot 1 must give up the slot held before, or 0 would not come back as unused.
    PlayerMan::self->SetTeamIndex(&ThePlayer(), 1);
    EXPECT_EQ(PlayerMan::self->FindUnusedTeamIndex(), 0) << "a player holds one slot only";
}

TEST_F(GameServerTest, AMatchWithAnUnknownBossAndNoOwnerStillEnds)
{
    manager.SetBoss(4040);
    Level::self->_InitRound();
    WaitForOpponent();
    EXPECT_EQ(Opponent()->DBId(), 19);

    Opponent()->SetHealth(0);
    game->WaitUntil([] { return Level::self->GetState() == Level::kState::EndMP; }, 3, "the pick to be skipped");

    int ends = 0;
    // Added after the first end, so the counter sees only the direct call below.
    Level::sOnEndRound.Add([&ends](Level*, bool) { ++ends; });
    Level::self->EndMPBossBattle(10, true);
    EXPECT_EQ(ends, 1) << "also without an opponent";
}

} // namespace
