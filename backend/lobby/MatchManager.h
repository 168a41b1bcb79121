#pragma once

#include "backend/Process.h"
#include "backend/lobby/Match.h"
#include "backend/net/SocketServer.h"
#include "online/wire/ManagerProtocol.h"

#include <list>
#include <thread>

namespace backend {

/// Runs one game server for each match, tells it whom to expect, and takes its report of the result. Callers hold the
/// realm's lock.
class MatchManager {
public:
    /// Gets the port on which the game server listens, or none when it did not come up. Runs under the realm's lock.
    using OnReady = std::function<void(const Match&, std::optional<std::uint16_t> port)>;

    struct Config {
        /// Another is taken when this one is 0 or in use.
        std::uint16_t port = 0;
        /// Holds the game servers' home folders while they run, and their common log.
        std::filesystem::path folder;
        /// Writes the settings that lead a game server to this backend. Called without the realm's lock.
        std::function<void(const std::filesystem::path& home)> writeSettings;
    };

    static constexpr const char* kLogName = "servers.log";

    MatchManager(Realm& realm, Config config);

    std::uint16_t Port() const { return mSockets.Port(); }
    /// False when too many matches are running.
    [[nodiscard]] bool Launch(Match match, OnReady onReady);
    std::vector<pid_t> ServerProcesses() const;
    /// Launched and not yet over, with or without a process.
    std::size_t Matches() const { return mServers.size(); }

private:
    using PeerId = SocketServer::PeerId;

    struct Server {
        Match match;
        /// Empty once it has been called.
        OnReady onReady;
        std::string matchId;
        std::chrono::steady_clock::time_point startDeadline;
        std::optional<Process> process;
        std::optional<PeerId> link;
        bool isPrepared = false;
        bool isSettled = false;
    };

    void Supervise(const std::stop_token& stop);
    void StartProcess(Server& server, std::unique_lock<std::mutex>& lock);
    static bool IsOver(Server& server);

    void OnMessage(PeerId peer, Message& message);
    void OnClose(PeerId peer);
    void OnHello(PeerId peer, Message& hello);
    void OnUpdate(Server& server, Message& update);
    void OnListening(Server& server, Message& message);
    void OnProxy(Server& server, Message& request);
    void Refuse(PeerId peer, Protocols::Manager::Error error);

    Realm& mRealm;
    const Config mConfig;
    /// Only the supervisor removes entries.
    std::list<Server> mServers;
    SocketServer mSockets;
    std::jthread mSupervisor;
};

} // namespace backend
