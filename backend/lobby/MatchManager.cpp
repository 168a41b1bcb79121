/*
 * Runs each started match in a server process of its own and talks to it over a socket. Launch
 * only records the match; the Supervise thread starts its process, watches it, and clears away the
 * record and folder when it is over. The process connects back and says hello, asks for its match
 * when idle, names the port it listens on, and finally sends the result, which SettleMatch pays
 * out. Socket callbacks and supervisor share the records under the realm's lock, which callers of
 * Launch and ServerProcesses must hold themselves.
 */
#include "backend/lobby/MatchManager.h"

#include "backend/MessageServer.h"
#include "backend/net/PeerProcess.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "platform/net/Crypto.h"

#include <condition_variable>

namespace backend {
namespace {

namespace fs = std::filesystem;
using namespace Protocols::Manager;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts every record, including servers that are still starting.
constexpr std::size_t kMaxServers = 8;
// Runs from Launch until the server reports its port; a match under way has no time limit here.
constexpr auto kLongestStart = 180s;

fs::path ServerProgram()
{
    // The match program is expected in the same folder as the backend's own executable, whatever
    // the working directory is.
    return fs::canonical("/proc/self/exe").parent_path() / "pelorin-match";
}

std::string NewMatchId()
{
    std::string id;
    // Eight bytes give 16 hex digits; the fixed width keeps leading zeros, so 10 becomes 0A. The
    // id also names the match's folder.
    for (const std::uint8_t byte : platform::SecureRandomBytes(8))
        id += engine::Format("{0:X2}", byte);
    return id;
}

/// How strong the team's heroes are, in team order; the match server reads it back.
std::string DescribeTeam(const Account& account, const Match::Team& team)
{
    Json heroes = Json::array();
    for (const int id : team) {
        // Throws if the account does not have the hero, so a team must consist of heroes its
        // player owns.
        const Account::Hero& hero = account.heroes.at(id);
        // The higher of the two levels counts: a hero now at level 5 that once reached 80 is
        // described as level 80.
        heroes.push_back({{"id", id},
                          {"stars", hero.stars},
                          {"level", std::max(hero.level, hero.highestLevel)},
                          {"gearTier", hero.gearTier},
                          {"gear", std::vector<int>(hero.gear.begin(), hero.gear.end())}});
    }
    return engine::json::Dump(heroes);
}

Message PrepareRequest(Accounts& accounts, const Match& match)
{
    std::uint64_t totalHeroLevels = 0;
    const Account owner = accounts.Find(match.participants.front().account).value();
    // Sums over all of the owner's heroes, not just the team that fights.
    for (const auto& [id, hero] : owner.heroes)
        totalHeroLevels += std::max(hero.level, hero.highestLevel);

    Message request(SV_PREPARE);
    // The message carries no field names, so the order of these writes is part of the protocol and
    // must match what the server reads.
    request.WriteVarUlong(match.level).WriteVarUlong(match.bossId).WriteVarUlong(totalHeroLevels);
    request.WriteByte(static_cast<std::uint8_t>(match.participants.size()));
    for (const Match::Participant& participant : match.participants) {
        request.WriteVarUlong(participant.account).WriteBuffer(participant.key);
        // Accounts are looked up when the server asks for its match, so heroes improved since the
        // launch count as they are now.
        request.WriteString(DescribeTeam(accounts.Find(participant.account).value(), participant.heroes));
        for (const int hero : participant.heroes)
            request.WriteVarUlong(hero);
    }
    return request.WriteByte(0);
}

} // namespace

MatchManager::MatchManager(Realm& realm, Config config)
    : mRealm(realm), mConfig(std::move(config)), mSockets({.port = mConfig.port,
                                                           .onMessage = std::bind_front(&MatchManager::OnMessage, this),
                                                           .onClose = std::bind_front(&MatchManager::OnClose, this),
                                                           .limits = {.admission = SocketServer::kLoginTime}})
{
    // What is there was left by matches that an earlier backend took down with it.
    std::error_code ignored;
    // Done before the sockets start and any new match gets a folder. The error code keeps a
    // missing folder from throwing.
    fs::remove_all(mConfig.folder, ignored);
    mSockets.Start();
}

bool MatchManager::Launch(Match match, OnReady onReady)
{
    // A full house is the only refusal. The callback is then dropped without being called, so the
    // caller must act on the false.
    if (mServers.size() >= kMaxServers)
        return false;
    Server& server = mServers.emplace_back();
    server.match = std::move(match);
    server.onReady = std::move(onReady);
    server.matchId = NewMatchId();
    server.startDeadline = Clock::now() + kLongestStart;
    // The first launch starts the thread and later ones share it. The process itself is started by
    // the supervisor's next round, so true means only that the match is queued.
    if (!mSupervisor.joinable())
        mSupervisor = std::jthread(std::bind_front(&MatchManager::Supervise, this));
    return true;
}

std::vector<pid_t> MatchManager::ServerProcesses() const
{
    std::vector<pid_t> ids;
    for (const Server& server : mServers) {
        // A record waiting for the supervisor has no process yet and is left out.
        if (server.process)
            ids.push_back(server.process->Id());
    }
    return ids;
}

// The processes

void MatchManager::Supervise(const std::stop_token& stop)
{
    // The plain condition variable cannot wait on a stop token; this one can, so a stop request
    // ends the pause at once.
    std::condition_variable_any pause;
    // Held for the whole loop, except while pausing and while StartProcess writes the settings.
    std::unique_lock lock(mRealm.mutex);
    while (!stop.stop_requested()) {
        for (auto server = mServers.begin(); server != mServers.end();) {
            // There is one attempt only: a record that still has no process after this counts as
            // over just below and is removed.
            if (!server->process)
                engine::Contained([&] { StartProcess(*server, lock); });
            if (!IsOver(*server)) {
                ++server;
                continue;
            }
            // A callback still in place means that the server never listened; no port tells the
            // lobby that the start failed. It runs under the realm's lock, which it must not take
            // again.
            if (server->onReady)
                server->onReady(server->match, std::nullopt);
            // Built before the erase, which destroys the record along with its match id.
            const fs::path home = mConfig.folder / server->matchId;
            server = mServers.erase(server);
            std::error_code ignored;
            fs::remove_all(home, ignored);
        }
        // The predicate never holds, so this is a plain pause of 100 ms that frees the realm's
        // lock for everyone else.
        pause.wait_for(lock, stop, 100ms, [] { return false; });
    }
}

void MatchManager::StartProcess(Server& server, std::unique_lock<std::mutex>& lock)
{
    const fs::path home = mConfig.folder / server.matchId;
    // Writing files can take a while, and the whole realm would wait for it. The record outlives
    // the gap because only this thread erases records.
    lock.unlock();
    // Contained so that a failed write cannot skip the locking below; Supervise goes on using the
    // records and expects to hold the lock.
    engine::Contained([&] { mConfig.writeSettings(home); });
    lock.lock();
    server.process.emplace(ServerProgram(), home, mConfig.folder / kLogName);
}

bool MatchManager::IsOver(Server& server)
{
    // Over when the process never started, has ended, or missed its deadline. The deadline applies
    // only while onReady is set, and OnListening clears it.
    return !server.process || server.process->HasEnded() || (server.onReady && Clock::now() > server.startDeadline);
}

// The link

void MatchManager::Refuse(PeerId peer, Error error)
{
    mSockets.Send(peer, Message(SV_ERROR).WriteByte(error));
}

void MatchManager::OnClose(PeerId peer)
{
    const std::scoped_lock lock(mRealm.mutex);
    // Only the link is forgotten. Whether the match is over depends on its process, which may
    // connect and say hello again.
    if (const auto server = std::ranges::find(mServers, std::optional(peer), &Server::link); server != mServers.end())
        server->link.reset();
}

void MatchManager::OnMessage(PeerId peer, Message& message)
{
    const std::scoped_lock lock(mRealm.mutex);
    const std::uint8_t code = message.ReadByte();
    // Servers without a link hold an empty optional, which equals no peer, so an unknown peer
    // finds none of them.
    const auto server = std::ranges::find(mServers, std::optional(peer), &Server::link);
    // Until its hello is accepted, a peer can send nothing else; a second hello on an accepted
    // link falls to the default case below.
    if (server == mServers.end())
        return code == CL_HELLO ? OnHello(peer, message) : Refuse(peer, ERROR_INVALID);
    switch (code) {
    case CL_UPDATE: return OnUpdate(*server, message);
    case CL_MATCH: return OnListening(*server, message);
    case CL_PROXY: return OnProxy(*server, message);
    default: return Refuse(peer, ERROR_INVALID);
    }
}

void MatchManager::OnHello(PeerId peer, Message& hello)
{
    if (hello.ReadByte() != VERSION)
        return Refuse(peer, ERROR_VERSION);
    if (!std::ranges::equal(hello.ReadBuffer(kGameId.size()), kGameId))
        return Refuse(peer, ERROR_GAMEID);
    const std::uint16_t processId = hello.ReadUshort();
    // The hello names the process only by the low bits of its id, which any local process can send: the link must
    // also come from the process itself.
    const std::uint16_t peerPort = mSockets.RemotePort(peer);
    // The id is cut to 16 bits on both sides: process 70000 announces itself as 4464. Servers that
    // already have a link are passed over, so a second connection cannot take over a match.
    const auto server = std::ranges::find_if(mServers, [&](const Server& candidate) {
        return candidate.process && !candidate.link &&
               static_cast<std::uint16_t>(candidate.process->Id()) == processId &&
               HoldsConnection(candidate.process->Id(), mSockets.Port(), peerPort);
    });
    if (server == mServers.end())
        return Refuse(peer, ERROR_INVALID);
    // From here on OnMessage finds the server by this peer and accepts its other messages.
    server->link = peer;
    mSockets.Admit(peer);
    mSockets.Send(peer, Message(SV_OK).WriteString(server->matchId));
}

// A server's first update says that it has loaded the game.
void MatchManager::OnUpdate(Server& server, Message& update)
{
    const bool isIdle = update.ReadByte() == SS_IDLE;
    mSockets.Send(*server.link, Message(SV_OK));
    // The exchange yields the old flag: the first idle update gets the match to prepare, and a
    // later one, after the match, gets the shutdown. The flag survives a lost link, so a server
    // that reconnects is not given its match twice.
    if (isIdle)
        mSockets.Send(*server.link, std::exchange(server.isPrepared, true)
                                        ? Message(SV_SHUTDOWN)
                                        : PrepareRequest(mRealm.accounts, server.match));
}

void MatchManager::OnListening(Server& server, Message& message)
{
    const std::uint16_t port = message.ReadUshort();
    // An empty callback means that a port was already reported, so a second report is refused like
    // one outside the port range.
    if (!server.onReady || port < FIRST_SERVER_PORT || port > LAST_SERVER_PORT)
        return Refuse(*server.link, ERROR_INVALID);
    mSockets.Send(*server.link, Message(SV_OK));
    // Clears the callback before calling it, which also lifts the start deadline and keeps
    // Supervise from later reporting a failed start.
    std::exchange(server.onReady, nullptr)(server.match, port);
}

// The report reaches the accounts through here alone, so no player can send one, and no match is paid twice.
void MatchManager::OnProxy(Server& server, Message& request)
{
    HttpCall call{.method = "POST", .path = request.ReadString()};
    const std::uint8_t flags = request.ReadByte();
    request.ReadByte();
    for (int fields = request.ReadByte(); fields > 0; --fields) {
        // The name is read in a statement of its own because the order in which arguments are
        // evaluated is not fixed; two reads in one call could swap name and value.
        std::string name = request.ReadString();
        call.form.emplace_back(std::move(name), request.ReadString());
    }
    request.FinishReading();
    // The flag is set last, so a request with a wrong path or flags does not use up the one
    // report. A report that SettleMatch then refuses does use it up.
    if (call.path != "multiplayer-complete" || flags != (PROXYFLAG_POST | PROXYFLAG_ADDUSERS) ||
        std::exchange(server.isSettled, true))
        return Refuse(*server.link, ERROR_INVALID);

    // One fixed key is enough, as a server has only one request answered. The acknowledgement
    // names it and the reply repeats it, so the server can match the two.
    constexpr std::uint64_t kRequestKey = 1;
    const HttpAnswer answer = SettleMatch(mRealm, server.match, call);
    mSockets.Send(*server.link, Message(SV_OK).WriteVarUlong(kRequestKey));
    mSockets.Send(*server.link,
                  Message(SV_PROXY).WriteVarUlong(kRequestKey).WriteVarLong(answer.status).WriteString(answer.body));
}

} // namespace backend
