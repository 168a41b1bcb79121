// Players who try to break the club rules from outside the game: they speak to a running backend over its own sockets,
// with their own accounts' tokens, and send what the game never would. Each attempt must be refused and leave the
// clubs, the accounts and the chat exactly as they were.

#include "backend/MessageServer.h"
#include "backend/Shared.h"
#include "backend/clubs/Chat.h"
#include "engine/core/Strings.h"
#include "online/wire/Protocols.h"
#include "online/wire/ServiceClient.h"
#include "online/wire/Session.h"
#include "platform/Http.h"
#include "platform/desktop/TestStore.h"
#include "tests/backend/BackendRules.h"

#include <condition_variable>
#include <thread>

namespace backend {
namespace {

using namespace Protocols::MessageServer;
using namespace std::chrono_literals;

/// A connection to the message server that logs in as a device and keeps every message that comes back.
class Peer final : public ServiceClient {
public:
    /// Without a hello it says nothing of itself.
    explicit Peer(std::uint16_t port, std::optional<Message> hello = std::nullopt) : mHello(std::move(hello))
    {
        const auto lock = Lock();
        InitSession(MakeSession(true), kLoopback, port);
    }

    /// The matchmaker's greeting, with the account's token.
    static Message PlayerHello(const std::string& token)
    {
        namespace Lobby = Protocols::Matchmaker;
        Message hello(Lobby::MMC_HELLO);
        hello.WriteByte(Lobby::VERSION).WriteBuffer(kGameId).WriteString(token).WriteByte(Lobby::MM_TYPE_PLAYER);
        return hello;
    }
    ~Peer() override { DropSession(); }

    /// Sends once the connection stands.
    void Post(Message message)
    {
        auto lock = Lock();
        mChanged.wait_for(lock, 20s, [this] { return mOpen; });
        Send(std::move(message));
    }

    /// Waits until a message with the code has come that `accept` takes, and gives it, positioned after the code.
    std::optional<Message> Await(std::uint8_t code, const std::function<bool(Message&)>& accept = {},
                                 std::chrono::milliseconds patience = 20s)
    {
        auto lock = Lock();
        std::optional<Message> found;
        mChanged.wait_for(lock, patience, [&] {
            for (std::size_t& i = mSeen; i < mReceived.size(); ++i) {
                Message message = mReceived[i];
                if (message.ReadByte() == code && (!accept || accept(message))) {
                    Message copy = mReceived[i++];
                    copy.ReadByte();
                    found = std::move(copy);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    /// Waits until the server has hung up.
    bool AwaitClosed()
    {
        auto lock = Lock();
        return mChanged.wait_for(lock, 20s, [this] { return mClosed; });
    }

    /// The texts of the club lines that have reached this player.
    std::vector<std::string> ClubLines()
    {
        const auto lock = Lock();
        std::vector<std::string> lines;
        for (Message message : mReceived) {
            if (message.ReadByte() != SV_GUILD_MSG)
                continue;
            message.ReadVarUlong();
            message.ReadTimestamp();
            lines.push_back(message.ReadString());
        }
        return lines;
    }

private:
    void OnConnect() override
    {
        mSession->Receive();
        mOpen = true;
        mChanged.notify_all();
        if (mHello)
            Send(*mHello);
    }
    void OnDisconnect() override
    {
        mClosed = true;
        mChanged.notify_all();
    }
    void OnError() override {}
    void OnReceive(Message& message) override
    {
        mReceived.push_back(message);
        message.SetReadPos(message.Data().size());
        mChanged.notify_all();
    }

    std::optional<Message> mHello;
    std::vector<Message> mReceived;
    std::size_t mSeen = 0;
    bool mOpen = false;
    bool mClosed = false;
    std::condition_variable_any mChanged;
};

struct Answer {
    int status = 0;
    std::string body;
};

/// A backend on its sockets, the players who use it and what an attempt may have changed.
class ClubAttacks : public testing::Test, protected RunningBackend {
protected:
    struct Player {
        std::string device;
        std::uint32_t id = 0;
        std::string token;
    };

    Player Make(const std::string& device, int gems = 200, std::map<int, int> soulstones = {})
    {
        const std::uint32_t id = servers.EditAccount(device, [&](Account& account) {
            PastTheTutorial(account);
            account.gems = gems;
            account.soulstones = soulstones;
            account.vipPoints = 5000;
        });
        return {device, id, servers.GetAccount(id).token};
    }

    /// An HTTPS request with the player's token, as any program could send it.
    Answer Ask(const Player& player, const std::string& path, std::optional<platform::HttpFields> form = {})
    {
        platform::HttpTransfer request({.url = settings.production.webUrl + "/" + path,
                                        .form = std::move(form),
                                        .headers = {{"Authorization", "Bearer " + player.token}}});
        while (!request.IsDone()) {
            platform::HttpTransfer::PollAll();
            std::this_thread::sleep_for(1ms);
        }
        const std::string status = request.Header("STATUS").value_or("");
        const auto code = status.size() > 12 ? engine::ParseNumber<int>(status.substr(9, 3)) : std::nullopt;
        return {code.value_or(0), request.Body()};
    }

    Json Does(const Player& player, const std::string& path, std::optional<platform::HttpFields> form = {})
    {
        const Answer answer = Ask(player, path, std::move(form));
        EXPECT_EQ(answer.status, 200) << player.device << " " << path << " " << answer.body;
        return json::Member(json::Parse(answer.body).value_or(Json::object()), "data");
    }

    std::string Found(const Player& owner, const std::string& name, int joinMode = 1)
    {
        const Json club = Does(
            owner, "guild-create",
            platform::HttpFields{
                {"name", name}, {"language_id", "1"}, {"playtime", "20"}, {"join_mode", std::to_string(joinMode)}});
        return json::String(club, "id");
    }

    /// Everything that an attempt on these clubs could change: the clubs with their members, ranks, applicants,
    /// invitations and chat, and the accounts of the players.
    Json State(const std::vector<std::string>& clubs, const std::vector<Player>& players)
    {
        Json state = Json::object();
        servers.EditRealm([&](Realm& realm) {
            for (const std::string& id : clubs) {
                const int club = std::stoi(id);
                const auto found = realm.clubs.Find(club);
                Json& record = state["clubs"][id];
                record["club"] = found ? realm.clubs.ClubObject(*found, 0) : Json();
                record["applicants"] = realm.clubs.Applicants(club);
                record["chat"] = ClubChat::History(realm, club);
            }
            state["auctions"] = *Shared(realm, "auctions");
            for (const Player& player : players) {
                Json account = ToJson(realm.accounts.Find(player.id).value());
                // Only the message server's presence moves these, and no attempt is a check-in.
                for (const char* passing : {"last_checkin", "logins"})
                    account.erase(passing);
                state["accounts"][player.device] = std::move(account);
                state["invites"][player.device] = realm.clubs.InvitesOf(player.id).size();
            }
        });
        return state;
    }

    /// The attempt is refused with the error, and changes nothing of `State`.
    void Refused(ApiError error, const Player& attacker, const std::string& path,
                 std::optional<platform::HttpFields> form = {})
    {
        const Json before = State(watchedClubs, watchedPlayers);
        const Answer answer = Ask(attacker, path, std::move(form));
        EXPECT_EQ(answer.status, 422) << path;
        EXPECT_EQ(answer.body, Format(R"({{"e":[{0}]}})", static_cast<int>(error))) << path;
        EXPECT_EQ(State(watchedClubs, watchedPlayers), before) << path;
    }

    /// A player's line to the matchmaker, greeted and with their team given.
    std::unique_ptr<Peer> AtMatchmaker(const Player& player)
    {
        namespace Lobby = Protocols::Matchmaker;
        auto peer = std::make_unique<Peer>(settings.production.matchmakerPort, Peer::PlayerHello(player.token));
        EXPECT_TRUE(peer->Await(Lobby::MMS_AUTH_RESULT));
        const Account account = servers.GetAccount(player.id);
        Message heroes(Lobby::MMC_SETHEROES);
        for (int slot = 0; slot < Account::kTeamSize; ++slot)
            heroes.WriteVarUlong(static_cast<std::uint64_t>(account.teams.at(0).at(static_cast<std::size_t>(slot))));
        peer->Post(heroes);
        EXPECT_TRUE(peer->Await(Lobby::MMS_HERO_RESULT));
        return peer;
    }

    /// The matchmaker's next error for the line, or -1.
    static int Refusal(Peer& peer)
    {
        auto error = peer.Await(Protocols::Matchmaker::MMS_ERROR);
        return error ? static_cast<int>(error->ReadByte()) : -1;
    }

    std::optional<ClubRank> RankOf(const Player& player)
    {
        std::optional<ClubRank> rank;
        servers.EditRealm([&](Realm& realm) {
            if (const auto membership = realm.clubs.MembershipOf(player.id))
                rank = membership->rank;
        });
        return rank;
    }

    std::vector<std::string> watchedClubs;
    std::vector<Player> watchedPlayers;
};

TEST_F(ClubAttacks, NoMemberRaisesTheirOwnRankOrPutsTheOwnerOut)
{
    const Player owner = Make("owner"), officer = Make("officer"), member = Make("member"), outsider = Make("outsider");
    const Player rival = Make("rival");
    const std::string club = Found(owner, "Guarded Hall");
    const std::string rivals = Found(rival, "Rival Hall");
    Does(officer, "guild-apply/" + club);
    Does(member, "guild-apply/" + club);
    Does(owner, Format("guild-promote/{0}", officer.id));
    watchedClubs = {club, rivals};
    watchedPlayers = {owner, officer, member, outsider, rival};

    for (const Player& climber : {member, officer}) {
        Refused(ApiError::RankTooLow, climber, Format("guild-promote/{0}", climber.id));
        Refused(ApiError::RankTooLow, climber, Format("guild-demote/{0}", owner.id));
        Refused(ApiError::RankTooLow, climber, Format("guild-kick/{0}", owner.id));
        // The owner's settings, and the form of the owner's request with a rank added.
        Refused(ApiError::RankTooLow, climber, "guild-update",
                platform::HttpFields{{"playtime", "1"}, {"join_mode", "3"}, {"language_id", "2"}, {"rank", "3"}});
    }
    Refused(ApiError::RankTooLow, member, Format("guild-kick/{0}", officer.id));
    Refused(ApiError::RankTooLow, member, "guild-update", platform::HttpFields{{"motd", "Mine now"}});
    Refused(ApiError::RankTooLow, officer, Format("guild-kick/{0}", officer.id));
    Refused(ApiError::RankTooLow, owner, Format("guild-demote/{0}", owner.id));
    Refused(ApiError::OwnerCannotLeave, owner, "guild-quit");

    // From outside the club, and from the owner's chair of another one.
    Refused(ApiError::NotInClub, outsider, Format("guild-promote/{0}", outsider.id));
    Refused(ApiError::NotInClub, outsider, Format("guild-kick/{0}", owner.id));
    Refused(ApiError::NotInClub, outsider, "guild-update", platform::HttpFields{{"motd", "Hello from outside"}});
    Refused(ApiError::NotInYourClub, rival, Format("guild-kick/{0}", owner.id));
    Refused(ApiError::NotInYourClub, rival, Format("guild-demote/{0}", officer.id));
    Refused(ApiError::NotInYourClub, rival, Format("guild-promote/{0}", member.id));

    // Ids that are no number, or that wrap around to another player's.
    for (const std::string id : {"-1", "4294967297", "1e3", "0x1", "", "%31"}) {
        const Answer answer = Ask(officer, "guild-kick/" + id);
        EXPECT_NE(answer.status, 200) << id;
    }
    EXPECT_EQ(RankOf(owner), ClubRank::Owner);
    EXPECT_EQ(RankOf(officer), ClubRank::Officer);
    EXPECT_EQ(RankOf(member), ClubRank::Member);
}

TEST_F(ClubAttacks, NobodyLetsThemselvesIntoAClubThatHasNotLetThemIn)
{
    const Player owner = Make("owner"), officer = Make("officer"), intruder = Make("intruder"), other = Make("other");
    const Player rival = Make("rival");
    const std::string club = Found(owner, "Closed Hall", 3);
    const std::string picky = Found(rival, "Picky Hall", 2);
    Does(owner, "guild-update", platform::HttpFields{{"playtime", "20"}, {"join_mode", "1"}, {"language_id", "1"}});
    Does(officer, "guild-apply/" + club);
    Does(owner, Format("guild-promote/{0}", officer.id));
    Does(owner, "guild-update", platform::HttpFields{{"playtime", "20"}, {"join_mode", "3"}, {"language_id", "1"}});
    Does(other, "guild-apply/" + picky);
    watchedClubs = {club, picky};
    watchedPlayers = {owner, officer, intruder, other, rival};

    Refused(ApiError::ClubClosed, intruder, "guild-apply/" + club);
    Refused(ApiError::NotAvailable, intruder, "guild-invite-accept/" + club);
    Refused(ApiError::NoSuchClub, intruder, "guild-invite-accept/0");
    // An officer of one club cannot take in those who applied to another, nor accept on the applicant's behalf.
    Refused(ApiError::NotAvailable, officer, Format("guild-application-accept/{0}", other.id));
    Refused(ApiError::NotInClub, other, Format("guild-application-accept/{0}", other.id));
    // An invitation goes to the player it names, and only an officer sends one.
    Does(owner, "guild-invite", platform::HttpFields{{"username", servers.GetAccount(other.id).username}});
    watchedPlayers.push_back(other);
    Refused(ApiError::NotAvailable, intruder, "guild-invite-accept/" + club);
    Refused(ApiError::NotInClub, intruder, "guild-invite",
            platform::HttpFields{{"username", servers.GetAccount(intruder.id).username}});
    Refused(ApiError::AlreadyInClub, officer, "guild-invite-accept/" + picky);
    EXPECT_FALSE(RankOf(intruder));
}

TEST_F(ClubAttacks, AGiftReachesOnlyTheBuyersClubmates)
{
    const Player buyer = Make("buyer"), mate = Make("mate"), stranger = Make("stranger"), loner = Make("loner");
    const std::string club = Found(buyer, "Giving Hall");
    const std::string strangers = Found(stranger, "Far Hall");
    Does(mate, "guild-apply/" + club);

    // A bundle that may be given, bought with a receipt of the desktop store.
    std::string product;
    servers.EditRealm([&](Realm& realm) {
        const auto rows =
            realm.design.Query<SQL::Purchasables>("SELECT * FROM purchasables WHERE gifting_allowed != 0 LIMIT 1;");
        ASSERT_FALSE(rows.empty());
        product = rows.front().BundleID();
    });
    const auto buy = [&](const Player& who, const std::string& transaction, const std::vector<Player>& to) {
        platform::HttpFields form{{"transaction_id", transaction},
                                  {"product_id", product},
                                  {"store", "Fake"},
                                  {"payload", platform::test_store::Payload(product, transaction)}};
        for (const Player& recipient : to)
            form.emplace_back("users[]", std::to_string(recipient.id));
        Does(who, "validate-transaction", form);
    };
    const auto gemsOf = [&](const Player& player) { return servers.GetAccount(player.id).gems; };

    const Json outsiders = State({strangers}, {stranger, loner});
    const int mateGems = gemsOf(mate);
    // The buyer, a player of another club, one of none and the clubmate twice.
    buy(buyer, "t-1", {stranger, loner, buyer, mate, mate});
    const int mateGift = gemsOf(mate) - mateGems;
    EXPECT_GT(mateGift, 0);
    // A buyer without a club gives to nobody, whoever the list names; the same receipt grants nothing twice.
    buy(loner, "t-2", {mate, stranger});
    buy(buyer, "t-1", {mate, stranger});
    EXPECT_EQ(gemsOf(mate) - mateGems, mateGift);
    Json after = State({strangers}, {stranger, loner});
    // The loner has bought a bundle of their own.
    after["accounts"]["loner"] = outsiders["accounts"]["loner"];
    EXPECT_EQ(after, outsiders);
    EXPECT_EQ(json::Object(servers.GetAccount(loner.id).topics, "gifts"), Json::object());
}

TEST_F(ClubAttacks, ALineReachesOnlyTheSendersOwnClub)
{
    const Player owner = Make("owner"), mate = Make("mate"), rival = Make("rival"), loner = Make("loner");
    const std::string club = Found(owner, "Quiet Hall");
    const std::string rivals = Found(rival, "Loud Hall");
    Does(mate, "guild-apply/" + club);
    watchedClubs = {club, rivals};

    const std::uint16_t port = settings.production.messagePort;
    Peer ownerLine(port, DeviceHello(owner.device)), mateLine(port, DeviceHello(mate.device));
    Peer rivalLine(port, DeviceHello(rival.device)), lonerLine(port, DeviceHello(loner.device));
    for (Peer* peer : {&ownerLine, &mateLine, &rivalLine, &lonerLine})
        ASSERT_TRUE(peer->Await(SV_AUTH));
    const Json before = State(watchedClubs, {});

    // A line before the login is no line at all, nor one from a player without a club.
    Peer stranger(settings.production.messagePort);
    stranger.Post(Message(CL_GUILD_MSG).WriteString("before my hello"));
    auto refusal = stranger.Await(SV_ERROR);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->ReadByte(), ERROR_AUTH);
    lonerLine.Post(Message(CL_GUILD_MSG).WriteString("from nowhere"));
    refusal = lonerLine.Await(SV_ERROR);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->ReadByte(), ERROR_NOGUILD);

    // The frame names no club. Whatever a sender adds after the text ends the connection, and no line; the sender
    // comes back on a new one.
    rivalLine.Post(Message(CL_GUILD_MSG).WriteString("into your hall").WriteString(club).WriteVarUlong(owner.id));
    EXPECT_TRUE(rivalLine.AwaitClosed());
    Peer rivalAgain(port, DeviceHello(rival.device));
    ASSERT_TRUE(rivalAgain.Await(SV_AUTH));
    rivalAgain.Post(Message(CL_GUILD_MSG).WriteString("to my own"));
    ASSERT_TRUE(rivalAgain.Await(SV_OK));
    EXPECT_EQ(State(watchedClubs, {}).at("clubs").at(club), before.at("clubs").at(club));

    ownerLine.Post(Message(CL_GUILD_MSG).WriteString("only us"));
    ASSERT_TRUE(mateLine.Await(SV_GUILD_MSG, [](Message& line) {
        line.ReadVarUlong();
        line.ReadTimestamp();
        return line.ReadString() == "only us";
    }));
    EXPECT_THAT(mateLine.ClubLines(), testing::ElementsAre("only us"));
    EXPECT_THAT(rivalAgain.ClubLines(), testing::ElementsAre("to my own"));
    EXPECT_THAT(lonerLine.ClubLines(), testing::IsEmpty());

    // Nor does the history of another club open to a player who is not in it.
    EXPECT_EQ(Ask(loner, "guild-messages").status, 422);
    const Json theirs = Does(rival, "guild-messages");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(json::String(theirs[0], "message"), "to my own");
}

TEST_F(ClubAttacks, AnAgeRestrictedMemberNeitherPostsNorIsSentTheClubsLines)
{
    const Player owner = Make("owner"), child = Make("child");
    const std::string club = Found(owner, "Quiet Hall");
    Does(child, "guild-apply/" + club);
    servers.EditAccount(child.device, [](Account& account) { account.ageRestricted = true; });

    const std::uint16_t port = settings.production.messagePort;
    Peer ownerLine(port, DeviceHello(owner.device)), childLine(port, DeviceHello(child.device));
    for (Peer* peer : {&ownerLine, &childLine})
        ASSERT_TRUE(peer->Await(SV_AUTH));
    ownerLine.Post(Message(CL_GUILD_MSG).WriteString("welcome"));
    ASSERT_TRUE(ownerLine.Await(SV_OK));
    // The refusal comes after whatever the owner's line sent this connection.
    childLine.Post(Message(CL_GUILD_MSG).WriteString("hello"));
    auto refusal = childLine.Await(SV_ERROR);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->ReadByte(), ERROR_PERMISSION);
    EXPECT_THAT(childLine.ClubLines(), testing::IsEmpty());
    EXPECT_THAT(ownerLine.ClubLines(), testing::ElementsAre("welcome"));
    EXPECT_EQ(Does(child, "guild-messages"), Json::array());
    EXPECT_EQ(Does(owner, "guild-messages").size(), 1u);
}

TEST_F(ClubAttacks, NobodyBidsWithStonesTheyLackOrOnAnAuctionOutsideTheirClub)
{
    const Player owner = Make("owner", 200, {{1, 10}}), bidder = Make("bidder", 200, {{9, 5}, {12, 1}});
    const Player rival = Make("rival", 200, {{9, 50}}), loner = Make("loner", 200, {{9, 50}});
    const std::string club = Found(owner, "Market Hall");
    const std::string rivals = Found(rival, "Rival Market");
    Does(bidder, "guild-apply/" + club);
    // Club VIP level 5, from which its members may hold auctions.
    servers.EditRealm([&](Realm& realm) { realm.clubs.AddPoints(std::stoi(club), {}, 40000); });
    Does(owner, "create-auction/1/1");
    std::string auction;
    servers.EditRealm(
        [&](Realm& realm) { auction = json::String(Shared(realm, "auctions")->at("running").at(0), "id"); });
    watchedClubs = {club, rivals};
    watchedPlayers = {owner, bidder, rival, loner};
    const auto bid = [&](const platform::HttpFields& stones, const std::string& on = {}) {
        platform::HttpFields form{{"auction_id", on.empty() ? auction : on}};
        form.insert(form.end(), stones.begin(), stones.end());
        return form;
    };

    Refused(ApiError::NotEnoughSoulstones, bidder, "bid-auction", bid({{"soulstones[9]", "6"}}));
    Refused(ApiError::NotEnoughSoulstones, bidder, "bid-auction",
            bid({{"soulstones[9]", "5"}, {"soulstones[12]", "2"}}));
    Refused(ApiError::NotEnoughSoulstones, bidder, "bid-auction", bid({{"soulstones[15]", "1"}}));
    for (const char* count : {"0", "-3", "2.5", "1e1", "", "99999999999"})
        Refused(ApiError::Invalid, bidder, "bid-auction", bid({{"soulstones[9]", count}}));
    // Past the buyout, and a sum that would wrap around to a small bid.
    Refused(ApiError::Invalid, bidder, "bid-auction", bid({{"soulstones[9]", "11"}}));
    Refused(ApiError::Invalid, bidder, "bid-auction",
            bid({{"soulstones[9]", "2147483647"}, {"soulstones[12]", "2147483647"}, {"soulstones[15]", "4"}}));
    Refused(ApiError::Invalid, owner, "bid-auction", bid({{"soulstones[1]", "2"}}));
    Refused(ApiError::NotAvailable, rival, "bid-auction", bid({{"soulstones[9]", "2"}}));
    Refused(ApiError::NotAvailable, loner, "bid-auction", bid({{"soulstones[9]", "2"}}));
    Refused(ApiError::NotAvailable, bidder, "bid-auction", bid({{"soulstones[9]", "2"}}, "A999"));
    // Nor does anyone put up stones they lack.
    Refused(ApiError::NotEnoughSoulstones, bidder, "create-auction/1/1");
    Refused(ApiError::NotAvailable, loner, "create-auction/9/1");

    Does(bidder, "bid-auction", bid({{"soulstones[9]", "2"}}));
    EXPECT_EQ(servers.GetAccount(bidder.id).soulstones.at(9), 3);
}

TEST_F(ClubAttacks, NobodyClaimsARewardThatIsNotTheirs)
{
    const Player owner = Make("owner"), member = Make("member"), rival = Make("rival");
    const std::string club = Found(owner, "Winning Hall");
    const std::string rivals = Found(rival, "Losing Hall");
    Does(member, "guild-apply/" + club);
    // The season has ended for the member's club, and owes its members a reward.
    const Json reward = {
        {"rewards", {{"gems", 300}, {"soulstones", {{"9", 20}}}}}, {"bonus", Json::object()}, {"rank", 1}};
    for (const Player& winner : {owner, member})
        servers.EditAccount(winner.id, [&](Account& account) { account.topics["ladder"]["reward"] = reward; });
    watchedClubs = {club, rivals};
    watchedPlayers = {owner, member, rival};

    Refused(ApiError::NotAvailable, rival, "ladder-redeem-reward");
    Refused(ApiError::NotAvailable, rival, "ladder-redeem-reward?user_id=" + std::to_string(member.id));
    Refused(ApiError::NotEnoughCurrency, rival, "auction-chest");
    // A quest is claimed from one's own list only, whoever else has finished it.
    servers.EditAccount(member.id, [](Account& account) { account.quests[1] = 1e9; });
    const Json before = State(watchedClubs, watchedPlayers);
    EXPECT_EQ(Ask(rival, "complete-quest/1").status, 422);
    EXPECT_EQ(State(watchedClubs, watchedPlayers), before);

    const int gems = servers.GetAccount(member.id).gems;
    Does(member, "ladder-redeem-reward");
    EXPECT_EQ(servers.GetAccount(member.id).gems, gems + 300);
    Refused(ApiError::NotAvailable, member, "ladder-redeem-reward");
}

TEST_F(ClubAttacks, NobodyEntersOrStartsAnotherClubsLobby)
{
    namespace Lobby = Protocols::Matchmaker;
    const Player host = Make("host"), mate = Make("mate"), rival = Make("rival"), loner = Make("loner");
    for (const Player& player : {host, mate, rival, loner})
        servers.EditAccount(player.id, [](Account& account) { account.tickets = 2; });
    const std::string club = Found(host, "Boss Hall");
    Found(rival, "Other Bosses");
    Does(mate, "guild-apply/" + club);

    const std::uint16_t port = settings.production.matchmakerPort;
    auto hostLine = AtMatchmaker(host);
    hostLine->Post(Message(Lobby::MMC_LOBBY_CREATE).WriteByte(0));
    ASSERT_TRUE(hostLine->Await(Lobby::MMS_OK));
    auto rivalLine = AtMatchmaker(rival), lonerLine = AtMatchmaker(loner), mateLine = AtMatchmaker(mate);

    rivalLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    EXPECT_EQ(Refusal(*rivalLine), Lobby::MM_ERR_NOLOBBY);
    lonerLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    EXPECT_EQ(Refusal(*lonerLine), Lobby::MM_ERR_NOGUILD);
    // A member who is seated in the lobby still cannot start it, nor set its slots: only its host can.
    mateLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    ASSERT_TRUE(mateLine->Await(Lobby::MMS_OK));
    mateLine->Post(Message(Lobby::MMC_LOBBY_START));
    EXPECT_EQ(Refusal(*mateLine), Lobby::MM_ERR_NOTLOBBYOWNER);
    mateLine->Post(Message(Lobby::MMC_LOBBY_SLOTFLAGS).WriteByte(15));
    EXPECT_EQ(Refusal(*mateLine), Lobby::MM_ERR_NOTLOBBYOWNER);
    rivalLine->Post(Message(Lobby::MMC_LOBBY_START));
    EXPECT_EQ(Refusal(*rivalLine), Lobby::MM_ERR_NOTLOBBYOWNER);
    // A forged token is no player at all.
    Peer forger(port, Peer::PlayerHello("forged"));
    EXPECT_EQ(Refusal(forger), Lobby::MM_ERR_AUTH);
    EXPECT_EQ(servers.GetAccount(host.id).tickets, 2);

    // A member who is put out of the club after taking a seat loses it, and with nobody else seated the start is
    // refused.
    Does(host, Format("guild-kick/{0}", mate.id));
    hostLine->Post(Message(Lobby::MMC_LOBBY_START));
    EXPECT_EQ(Refusal(*hostLine), Lobby::MM_ERR_LOBBYNOTFULL);
    EXPECT_TRUE(mateLine->Await(Lobby::MMS_LOBBY_KICKED));
    mateLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    EXPECT_EQ(Refusal(*mateLine), Lobby::MM_ERR_NOGUILD);
    EXPECT_EQ(servers.GetAccount(host.id).tickets, 2);
    EXPECT_EQ(servers.GetAccount(mate.id).tickets, 2);
}

TEST_F(ClubAttacks, AMemberPutOutOfTheClubLosesTheirSeatAndTheLobbyTheyHostAtOnce)
{
    namespace Lobby = Protocols::Matchmaker;
    const Player host = Make("host"), mate = Make("mate"), cy = Make("cy"), dee = Make("dee"), eve = Make("eve");
    for (const Player& player : {host, mate, cy, dee, eve})
        servers.EditAccount(player.id, [](Account& account) { account.tickets = 2; });
    const std::string club = Found(host, "Boss Hall");
    for (const Player& player : {mate, cy, dee, eve})
        Does(player, "guild-apply/" + club);
    auto hostLine = AtMatchmaker(host), mateLine = AtMatchmaker(mate), cyLine = AtMatchmaker(cy);
    auto deeLine = AtMatchmaker(dee), eveLine = AtMatchmaker(eve);
    const auto open = [](Peer& owner) {
        owner.Post(Message(Lobby::MMC_LOBBY_CREATE).WriteByte(15));
        ASSERT_TRUE(owner.Await(Lobby::MMS_OK));
    };
    const auto join = [](Peer& line, const Player& owner) {
        line.Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(owner.id));
        ASSERT_TRUE(line.Await(Lobby::MMS_OK));
    };
    /// The club's listing of the lobby, as its members at the matchmaker see it, with so many seated.
    const auto listed = [](Peer& line, const Player& owner, int seated) {
        return line
            .Await(Lobby::MMS_LOBBY_PUBLISH,
                   [&](Message& listing) {
                       const bool isIt = listing.ReadVarUlong() == owner.id;
                       listing.ReadString();
                       return isIt && listing.ReadByte() == seated;
                   })
            .has_value();
    };
    open(*hostLine);
    join(*mateLine, host);
    join(*cyLine, host);
    ASSERT_TRUE(listed(*hostLine, host, 3));

    // A seated member who is kicked stands up at the kick, before any start.
    Does(host, Format("guild-kick/{0}", mate.id));
    EXPECT_TRUE(mateLine->Await(Lobby::MMS_LOBBY_KICKED));
    EXPECT_TRUE(listed(*hostLine, host, 2));
    mateLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    EXPECT_EQ(Refusal(*mateLine), Lobby::MM_ERR_NOGUILD);

    // A kicked host takes their lobby along, as leaving it would, and the one seated in it is told.
    open(*deeLine);
    join(*eveLine, dee);
    ASSERT_TRUE(listed(*hostLine, dee, 2));
    Does(host, Format("guild-kick/{0}", dee.id));
    EXPECT_TRUE(deeLine->Await(Lobby::MMS_LOBBY_KICKED));
    EXPECT_TRUE(eveLine->Await(Lobby::MMS_LOBBY_KICKED,
                               [](Message& kick) { return kick.ReadByte() == Lobby::LOBBY_KICKED_DISBANDED; }));
    EXPECT_TRUE(listed(*hostLine, dee, 0));
    join(*eveLine, host);

    // The lobby starts with those who are still members.
    hostLine->Post(Message(Lobby::MMC_LOBBY_START));
    for (Peer* line : {hostLine.get(), cyLine.get(), eveLine.get()})
        EXPECT_TRUE(line->Await(Lobby::MMS_LOBBY_START));
    EXPECT_FALSE(mateLine->Await(Lobby::MMS_LOBBY_START, {}, 1s));
    EXPECT_FALSE(deeLine->Await(Lobby::MMS_LOBBY_START, {}, 1s));
}

TEST_F(ClubAttacks, AMemberWhoseAccountIsGoneIsPutOutAtTheStartAndTheMatchmakerGoesOn)
{
    namespace Lobby = Protocols::Matchmaker;
    const Player host = Make("host"), mate = Make("mate");
    for (const Player& player : {host, mate})
        servers.EditAccount(player.id, [](Account& account) { account.tickets = 2; });
    Does(mate, "guild-apply/" + Found(host, "Boss Hall"));
    auto hostLine = AtMatchmaker(host), mateLine = AtMatchmaker(mate);
    hostLine->Post(Message(Lobby::MMC_LOBBY_CREATE).WriteByte(15));
    ASSERT_TRUE(hostLine->Await(Lobby::MMS_OK));
    mateLine->Post(Message(Lobby::MMC_LOBBY_JOIN).WriteVarUlong(host.id));
    ASSERT_TRUE(mateLine->Await(Lobby::MMS_OK));

    servers.EditRealm(
        [&](Realm& realm) { realm.accounts.Database().Execute("DELETE FROM accounts WHERE id = ?;", {mate.id}); });
    hostLine->Post(Message(Lobby::MMC_LOBBY_START));
    EXPECT_EQ(Refusal(*hostLine), Lobby::MM_ERR_LOBBYNOTFULL);
    EXPECT_TRUE(mateLine->Await(Lobby::MMS_LOBBY_KICKED));
    hostLine->Post(Message(Lobby::MMC_LOBBY_PART));
    EXPECT_TRUE(hostLine->Await(Lobby::MMS_OK)) << "the host's connection stands";
}

} // namespace
} // namespace backend
