#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Message;

namespace backend {

struct Realm;

struct Account;
class Clubs;
struct Realm;

struct Options {
    /// Where the accounts, the certificates and the ports are kept. Made when missing.
    std::filesystem::path folder;
    /// The root of the content server: the baker's output.
    std::filesystem::path content;
    /// Whether the resident players live by the wall clock, as on a real backend. Otherwise they act only in
    /// StepResidents, so that a test decides when.
    bool residentsOnTheirOwn = true;
};

/// A request to the web API, as it arrived.
struct RecordedRequest {
    std::string method;
    /// Path and query, still percent-encoded.
    std::string target;
    std::vector<std::pair<std::string, std::string>> form;
    std::string authorization;
};

/// The local stand-in for the game's servers: the content server, the web API, the message server, the matchmaker and
/// the match manager. It serves on its own threads, on loopback only, until it is destroyed. A folder keeps its ports
/// from one start to the next while they are free. Every method may be called from any thread.
class Backend {
public:
    /// Throws std::runtime_error when it cannot start.
    explicit Backend(Options options);
    ~Backend();

    /// Writes the "settings.json" that leads a client with this home folder here.
    void WriteClientSettings(const std::filesystem::path& home) const;

    // What follows lets a test arrange the accounts and make the servers misbehave.

    /// Changes the account of a device, which is made when there is none, and returns the account's id.
    std::uint32_t EditAccount(const std::string& deviceId, const std::function<void(Account&)>& edit);
    void EditAccount(std::uint32_t id, const std::function<void(Account&)>& edit);
    /// The edit is applied to each account made from now on.
    void OnNewAccount(std::function<void(Account&)> edit);
    /// Throws for an unknown id. The first account has id 1.
    Account GetAccount(std::uint32_t id) const;
    /// Changes what the servers share, such as the clubs, the ladder or auctions, under their lock and in one
    /// transaction of the accounts' database.
    void EditRealm(const std::function<void(Realm&)>& edit);

    /// The same, with the club model at hand, to put each new account into a club.
    void OnNewAccount(std::function<void(Account&, Clubs&)> edit);
    /// Asks the web API as the account of a device would, and gives the status and the body.
    std::pair<int, std::string> AskAs(const std::string& deviceId, const std::string& path,
                                      const std::vector<std::pair<std::string, std::string>>& form = {});

    /// Lets the residents take a step of their lives if two seconds have passed on the clock since their last.
    void StepResidents();

    /// The process ids of the game servers that are running.
    std::vector<int> MatchServerProcesses() const;
    /// The matches that have been started and not yet ended, whether or not their game server runs yet.
    std::size_t MatchesUnderWay() const;

    /// Sends a message to every logged-in client, and returns how many there are.
    int Push(const Message& message);
    /// The same for bytes that need not form a frame.
    int PushBytes(const std::vector<std::uint8_t>& bytes);
    /// Closes every connection to the message server.
    void DropConnections();
    /// Answers each hello with these messages in place of a login; none restores the login.
    void AnswerHellosWith(std::optional<std::vector<Message>> messages);
    /// Sends these messages right behind the answer to each login that is accepted.
    void FollowLoginsWith(std::vector<Message> messages);
    /// The payloads that the message server has received, oldest first.
    std::vector<std::vector<std::uint8_t>> TakeMessages();

    /// Answers the next `times` requests whose path starts with `path` (no leading slash) with this status and body.
    void AnswerRequestsWith(std::string path, int status, std::string body = {}, int times = 1);
    /// Forgets the answers of AnswerRequestsWith that are still unused.
    void DropCannedAnswers();
    /// The latest requests to the web API since the last call, oldest first.
    std::vector<RecordedRequest> TakeRequests();
    /// Called with each request to the web API once it has been answered and what it changed is stored, on the
    /// server's thread, before the answer leaves.
    void WatchRequests(std::function<void(const RecordedRequest&)> watcher);

private:
    struct Servers;
    std::unique_ptr<Servers> mServers;
};

} // namespace backend
