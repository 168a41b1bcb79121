/*
 * Feeds raw bytes to the backend at three depths: over a live loopback socket, through in-process
 * API calls, and into the HTTP head parser with its file lookup. Each target builds its fixture
 * once in its constructor, then Feed runs per input against it. The socket target keeps one
 * backend across inputs, so what an input changes there stays, while the API target wraps each
 * request in Undoing. The parser target only reads its folder and states what must hold through
 * Require.
 */
#include "tests/fuzz/BackendTargets.h"

#include "backend/Account.h"
#include "backend/Api.h"
#include "backend/Backend.h"
#include "backend/net/HttpHead.h"
#include "backend/net/HttpsServer.h"
#include "engine/assets/Resources.h"
#include "engine/core/DateTime.h"
#include "engine/core/Files.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"
#include "engine/core/Time.h"
#include "platform/Folders.h"
#include "platform/Settings.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

/// The seeds' hellos carry this time, so that the servers take them.
const engine::DateTime kSeedTime = engine::DateTime::FromUnixSeconds(1'798'804'800);
/// The account that the seeds name.
constexpr const char* kDevice = "fuzz";

fs::path ServerContent()
{
    return engine::Resources::ContentFolder() / "server";
}

// Hands the folder back so that a member initialiser can create it and pass it on in one
// expression.
fs::path Made(fs::path folder)
{
    fs::create_directories(folder);
    return folder;
}

/// No connection could be made: the input never reached the server.
class Unreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What the system and TLS say of the last failure.
std::string Reason(SSL* tls, int result)
{
    // errno is read first, since the calls below may change it.
    std::string reason = std::strerror(errno);
    if (tls)
        reason += engine::Format(", TLS error {0}", SSL_get_error(tls, result));
    if (const unsigned long queued = ERR_get_error())
        reason += std::string(", ") + ERR_error_string(queued, nullptr);
    // OpenSSL's error queue belongs to the thread. An entry left here would colour the
    // SSL_get_error result of a later connection.
    ERR_clear_error();
    return reason;
}

/// One connection, closed with the object. Waits at most a few seconds for anything.
class Connection {
public:
    Connection(std::uint16_t port, SSL_CTX* tls) : mSocket(socket(AF_INET, SOCK_STREAM, 0))
    {
        const timeval patience{.tv_sec = 10, .tv_usec = 0};
        // These limits hold for each blocking call, the handshake's included, so a server that
        // goes quiet ends a read with an error instead of hanging the run.
        setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        if (connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // The destructor does not run for an object whose constructor throws, so each failing
            // path releases what it has opened.
            close(mSocket);
            throw Unreachable("the backend does not answer: " + Reason(nullptr, 0));
        }
        if (tls) {
            mTls = SSL_new(tls);
            SSL_set_fd(mTls, mSocket);
            if (const int result = SSL_connect(mTls); result != 1) {
                // The reason is taken while the session still exists and before close can
                // overwrite errno.
                const std::string reason = Reason(mTls, result);
                SSL_free(mTls);
                close(mSocket);
                throw Unreachable("no handshake with the backend: " + reason);
            }
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        // SSL_free accepts null, so a plain connection takes the same path. It leaves the
        // descriptor open, because SSL_set_fd does not hand over ownership.
        SSL_free(mTls);
        close(mSocket);
    }

    /// Sends the bytes, and waits until the server has read them all and hung up in turn.
    void Deliver(Input bytes)
    {
        // SSL_write has no defined behaviour for zero bytes, so an empty stream goes straight to
        // the hang-up.
        if (!bytes.empty())
            mTls ? SSL_write(mTls, bytes.data(), static_cast<int>(bytes.size()))
                 : send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (mTls)
            SSL_shutdown(mTls);
        // Closes the sending half only: the server sees the end of the stream, and its answer can
        // still be read.
        shutdown(mSocket, SHUT_WR);
        std::array<char, 4096> answer{};
        // The answer is thrown away. Zero, when the server closes, and a negative result, on an
        // error or a timeout, both end the loop.
        while ((mTls ? SSL_read(mTls, answer.data(), answer.size()) : recv(mSocket, answer.data(), answer.size(), 0)) >
               0)
            ;
    }

private:
    int mSocket;
    SSL* mTls = nullptr;
};

class BackendSockets : public Target {
public:
    BackendSockets()
    {
        // A server that hangs up while the rest of an input is still being written.
        std::signal(SIGPIPE, SIG_IGN);
        engine::Time::SetUtcNow(kSeedTime);
        // The token is set to a fixed word because a generated one could not be written into a
        // seed.
        mBackend.EditAccount(kDevice, [](backend::Account& account) { account.token = kDevice; });
        mBackend.WriteClientSettings(mHome);
        // The ports are read back from the settings that the backend has just written.
        mSettings = platform::Settings::Load(mHome / platform::Settings::kFileName);
        SSL_CTX_set_verify(mTls, SSL_VERIFY_NONE, nullptr);
    }
    ~BackendSockets() override { SSL_CTX_free(mTls); }

    void Feed(Input input) override
    {
        if (input.empty())
            return;
        const std::uint16_t ports[] = {mSettings.production.messagePort, mSettings.production.matchmakerPort,
                                       mSettings.managerPort};
        // A first byte of 4 gives 4 % 3 = 1, the matchmaker, over TLS as for index 0; 5 gives 2,
        // the plain one. A lone byte connects and hangs up without sending anything.
        const std::size_t server = input[0] % std::size(ports);
        // The match manager speaks plain TCP, as the game servers on the same machine do.
        Connect(ports[server], server < 2 ? mTls : nullptr).Deliver(input.subspan(1));
    }

private:
    /// A busy machine can keep the server's thread from a handshake for longer than the client waits, which says
    /// nothing of how the server reads. A server that stays out of reach is a finding all the same.
    static Connection Connect(std::uint16_t port, SSL_CTX* tls)
    {
        constexpr int kAttempts = 4;
        for (int attempt = 1;; ++attempt) {
            try {
                // Returned as a temporary, the connection is built directly in the caller's
                // object, which the deleted copy constructor requires.
                return Connection(port, tls);
            } catch (const Unreachable& error) {
                // Failures 1 to 3 are printed and tried again; the fourth leaves Feed as an
                // exception.
                if (attempt == kAttempts)
                    throw;
                std::fprintf(stderr, "Attempt %d of %d: %s\n", attempt, kAttempts, error.what());
            }
        }
    }

    // Members are initialised in this order, and the backend's folder is derived from mHome.
    fs::path mHome = platform::Folders::Home();
    backend::Backend mBackend{{mHome / "backend", ServerContent()}};
    platform::Settings mSettings;
    SSL_CTX* mTls = SSL_CTX_new(TLS_client_method());
};

class WebRequests : public Target {
public:
    WebRequests()
    {
        engine::Time::SetUtcNow(kSeedTime);
        // No socket server runs here, so messages pushed to players are dropped.
        mRealm.push = [](std::uint32_t, const Message&) {};
    }

    void Feed(Input input) override
    {
        if (input.empty())
            return;
        // A first byte of 1 followed by "/a", a line break and "b" becomes a POST to /a with the
        // body "b".
        const auto call = engine::SplitOnce(AsText(input.subspan(1)), '\n');
        Undoing(mRealm, [&] {
            mApi.Handle(backend::ReadCall(input[0] % 2 ? "POST" : "GET", std::string(call.first), call.second,
                                          "Bearer " + mToken));
        });
    }

private:
    // The order matters: the API needs the realm, and the token needs the API. The account is
    // created outside Undoing, so no rollback removes it.
    backend::Realm mRealm{Made(platform::Folders::Home() / "web"), ServerContent()};
    backend::Api mApi{mRealm};
    std::string mToken = mApi.FindOrCreateAccount(kDevice).token;
};

class HttpHeads : public Target {
public:
    HttpHeads()
    {
        const fs::path folder = platform::Folders::Home() / "http";
        // Links left by an earlier run would make create_symlink throw.
        fs::remove_all(folder);
        Require(engine::ReplaceFile(folder / "root/index.html", "<p>home</p>") &&
                    engine::ReplaceFile(folder / "root/pages/news.html", "<p>news</p>") &&
                    engine::ReplaceFile(folder / "secret/key.txt", "key"),
                "the files are written");
        // Two ways out of the root, one through a linked file and one through a linked folder, for
        // CheckFile to catch if either is followed.
        fs::create_symlink(folder / "secret/key.txt", folder / "root/key.txt");
        fs::create_directory_symlink(folder / "secret", folder / "root/pages/secret");
        // Resolved here because CheckFile compares it with resolved paths; a link above the folder
        // would otherwise break the prefix test.
        mRoot = fs::canonical(folder / "root");
    }

    void Feed(Input input) override
    {
        const std::string_view text = AsText(input);
        const auto head = backend::ParseHttpHead(text);
        if (const auto* request = std::get_if<backend::HttpRequest>(&head)) {
            Require(request->bodyLength <= backend::kLargestHttpBody, "a body's length is bounded");
            const auto named = [&](std::string_view name) {
                return std::ranges::count(request->fields, name, &std::pair<std::string, std::string>::first);
            };
            Require(named("content-length") <= 1 && named("host") <= 1, "a length and a host are given once");
            for (const auto& field : request->fields)
                Require(std::ranges::none_of(field.first + field.second, IsControl), "no field holds a control");
            CheckFile(request->target);
        } else {
            const int status = std::get<backend::HttpRefusal>(head).status;
            Require(status == 400 || status == 411 || status == 413 || status == 505, "a refusal says why");
        }
        // The lookup also gets the raw bytes, including those that the parser refuses as a head.
        CheckFile(text);
        const int status = backend::RefuseLongHead(text).status;
        Require(status == 414 || status == 431, "a long head is refused");
    }

private:
    static bool IsControl(char letter)
    {
        // Where char is signed, a byte such as 0xE9 is negative and would pass for a control below
        // 0x20.
        const auto byte = static_cast<unsigned char>(letter);
        return (byte < 0x20 && letter != '\t') || byte == 0x7f;
    }

    void CheckFile(std::string_view target) const
    {
        const std::optional<fs::path> file = backend::FileForTarget(mRoot, target);
        if (!file)
            return;
        std::error_code error;
        const std::string real = fs::canonical(*file, error).string();
        // root/key.txt resolves to secret/key.txt and fails here. The added slash keeps a sibling
        // whose name merely starts like the root from matching.
        Require(!error && real.starts_with(mRoot.string() + "/") && fs::is_regular_file(real),
                "only a file inside the folder is served");
    }

    fs::path mRoot;
};

} // namespace

void Undoing(backend::Realm& realm, const std::function<void()>& request)
{
    auto& database = realm.accounts.Database();
    database.Execute("SAVEPOINT fuzz;");
    request();
    // Rolling back to a savepoint leaves it open, so the release must follow or savepoints would
    // pile up with each input. Only the database goes back; what the realm holds in memory stays.
    database.Execute("ROLLBACK TO fuzz;");
    database.Execute("RELEASE fuzz;");
}

// Making this target ignores SIGPIPE for the whole process, and that outlasts the target.
std::unique_ptr<Target> MakeBackendSockets()
{
    return std::make_unique<BackendSockets>();
}

std::unique_ptr<Target> MakeWebRequests()
{
    return std::make_unique<WebRequests>();
}

std::unique_ptr<Target> MakeHttpHeads()
{
    return std::make_unique<HttpHeads>();
}

} // namespace fuzz
