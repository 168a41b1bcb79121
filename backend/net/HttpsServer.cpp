#include "backend/net/HttpsServer.h"

#include "backend/net/Ports.h"
#include "backend/net/SocketServer.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>

namespace backend {
namespace {

constexpr std::size_t kWorkers = 16;
/// Connections being served or waiting for a worker; past that, the next wait in the listening socket's queue.
constexpr std::size_t kMostConnections = 64;
constexpr std::size_t kLargestRequest = 1 << 20;
constexpr time_t kReadSeconds = 2;
constexpr time_t kWriteSeconds = 5;

/// Workers for the connections, with a bound on how many are taken in: the listener waits for room rather than
/// taking in every connection that a flood brings, and a few slow peers hold only a few of the workers.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool()
    {
        for (std::size_t worker = 0; worker < kWorkers; ++worker)
            mWorkers.emplace_back([this] { Work(); });
    }

    void enqueue(std::function<void()> job) override
    {
        std::unique_lock lock(mMutex);
        mRoom.wait(lock, [this] { return mInHand < kMostConnections || mIsShutDown; });
        ++mInHand;
        mJobs.push_back(std::move(job));
        mWork.notify_one();
    }

    void shutdown() override
    {
        {
            const std::scoped_lock lock(mMutex);
            mIsShutDown = true;
        }
        mWork.notify_all();
        mRoom.notify_all();
        mWorkers.clear();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mMutex);
                mWork.wait(lock, [this] { return !mJobs.empty() || mIsShutDown; });
                if (mJobs.empty())
                    return;
                job = std::move(mJobs.front());
                mJobs.pop_front();
            }
            job();
            const std::scoped_lock lock(mMutex);
            --mInHand;
            mRoom.notify_one();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mRoom;
    std::deque<std::function<void()>> mJobs;
    std::size_t mInHand = 0;
    bool mIsShutDown = false;
    std::vector<std::jthread> mWorkers;
};

/// Field by field, because the library's own map would lose their order and their repeats.
platform::HttpFields DecodeFields(std::string_view text)
{
    platform::HttpFields fields;
    for (const std::string& pair : engine::Split(text, '&')) {
        httplib::Params decoded;
        httplib::detail::parse_query_text(pair, decoded);
        fields.insert(fields.end(), decoded.begin(), decoded.end());
    }
    return fields;
}

std::unique_ptr<httplib::SSLServer> MakeServer(const Identity& identity)
{
    auto server = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
    server->new_task_queue = [] { return new BoundedPool; };
    // An idle connection would hold a worker, and the server's end, until it timed out.
    server->set_keep_alive_max_count(1);
    server->set_read_timeout(kReadSeconds);
    server->set_write_timeout(kWriteSeconds);
    server->set_tcp_nodelay(true);
    server->set_payload_max_length(kLargestRequest);
    // The library's default would let a second backend share the port.
    server->set_socket_options([](socket_t socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    return server;
}

} // namespace

HttpCall ReadCall(std::string method, std::string target, std::string_view body, std::string authorization)
{
    HttpCall call{.method = std::move(method), .form = DecodeFields(body), .authorization = std::move(authorization)};
    const auto [path, query] = engine::SplitOnce(target, '?');
    const std::string decoded = httplib::detail::decode_url(std::string(path), false);
    call.path = decoded.substr(decoded.starts_with('/') ? 1 : 0);
    call.query = DecodeFields(query);
    call.target = std::move(target);
    return call;
}

HttpsServer::HttpsServer(const Identity& identity, std::uint16_t port, Handler handler) : mServer(MakeServer(identity))
{
    const auto serve = [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        const HttpAnswer answer =
            handler(ReadCall(request.method, request.target, request.body, request.get_header_value("Authorization")));
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    };
    mServer->Get(".*", serve).Post(".*", serve);
    Listen(port);
}

HttpsServer::HttpsServer(const Identity& identity, std::uint16_t port, const std::filesystem::path& root)
    : mServer(MakeServer(identity))
{
    if (!mServer->set_mount_point("/", root.string()))
        throw std::runtime_error("There is no content folder " + root.string());
    Listen(port);
}

HttpsServer::~HttpsServer()
{
    mServer->stop();
}

void HttpsServer::Listen(std::uint16_t port)
{
    int bound = 0;
    for (const std::uint16_t candidate : PortsToTry(port)) {
        bound = candidate == 0 ? mServer->bind_to_any_port(kLoopback)
                               : (mServer->bind_to_port(kLoopback, candidate) ? candidate : 0);
        if (bound > 0)
            break;
    }
    if (bound <= 0)
        throw std::runtime_error("Cannot listen on loopback");
    mPort = static_cast<std::uint16_t>(bound);
    mThread = std::jthread([this] { mServer->listen_after_bind(); });
    // The library ignores a stop that comes before it is running.
    while (!mServer->is_running())
        std::this_thread::yield();
}

std::string HttpsServer::Url() const
{
    return engine::Format("https://{0}:{1}", kLoopback, mPort);
}

} // namespace backend
