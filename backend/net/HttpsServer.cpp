#include "backend/net/HttpsServer.h"

#include "backend/net/SocketServer.h"
#include "engine/core/Format.h"
#include "engine/core/Strings.h"

#include <httplib.h>

namespace backend {
namespace {

constexpr std::size_t kWorkers = 3;
constexpr std::size_t kLargestRequest = 1 << 20;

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

HttpCall ToCall(const httplib::Request& request)
{
    return {.method = request.method,
            .target = request.target,
            .path = request.path.substr(request.path.starts_with('/') ? 1 : 0),
            .query = DecodeFields(engine::SplitOnce(request.target, '?').second),
            .form = DecodeFields(request.body),
            .authorization = request.get_header_value("Authorization")};
}

std::unique_ptr<httplib::SSLServer> MakeServer(const Identity& identity)
{
    auto server = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // An idle connection would hold a worker, and the server's end, until it timed out.
    server->set_keep_alive_max_count(1);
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

HttpsServer::HttpsServer(const Identity& identity, std::uint16_t port, Handler handler) : mServer(MakeServer(identity))
{
    const auto serve = [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        const HttpAnswer answer = handler(ToCall(request));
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
    const int bound = port != 0 && mServer->bind_to_port(kLoopback, port) ? port : mServer->bind_to_any_port(kLoopback);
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
