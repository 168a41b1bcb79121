#include "backend/net/HttpsServer.h"

#include "backend/net/Acceptor.h"
#include "backend/net/HttpHead.h"
#include "backend/net/SocketServer.h"
#include "engine/core/Files.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <httplib.h>

#include <thread>

namespace backend {
namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;
using namespace std::chrono_literals;

/// They answer whole requests only, which wait for none of their peers.
constexpr std::size_t kWorkers = 8;

struct Response {
    int status = 200;
    std::string type;
    std::string body;
};

using Answerer = std::function<Response(const HttpRequest&)>;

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

std::string_view Reason(int status)
{
    static const std::map<int, std::string_view> kReasons{{100, "Continue"},
                                                          {200, "OK"},
                                                          {400, "Bad Request"},
                                                          {401, "Unauthorized"},
                                                          {403, "Forbidden"},
                                                          {404, "Not Found"},
                                                          {405, "Method Not Allowed"},
                                                          {409, "Conflict"},
                                                          {411, "Length Required"},
                                                          {413, "Content Too Large"},
                                                          {414, "URI Too Long"},
                                                          {422, "Unprocessable Entity"},
                                                          {429, "Too Many Requests"},
                                                          {431, "Request Header Fields Too Large"},
                                                          {500, "Internal Server Error"},
                                                          {503, "Service Unavailable"},
                                                          {505, "HTTP Version Not Supported"}};
    const auto found = kReasons.find(status);
    return found == kReasons.end() ? "Status" : found->second;
}

std::string ContentType(const fs::path& file)
{
    static const std::map<std::string, std::string, std::less<>> kTypes{
        {".css", "text/css"},      {".gif", "image/gif"},      {".html", "text/html"},        {".jpeg", "image/jpeg"},
        {".jpg", "image/jpeg"},    {".js", "text/javascript"}, {".json", "application/json"}, {".png", "image/png"},
        {".svg", "image/svg+xml"}, {".txt", "text/plain"},     {".xml", "application/xml"}};
    const auto found = kTypes.find(engine::ToLower(file.extension().string()));
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

Response ServeFile(const fs::path& root, const HttpRequest& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return {.status = 405};
    const std::optional<fs::path> file = FileForTarget(root, request.target);
    std::optional<std::string> bytes = file ? engine::ReadFile(*file) : std::nullopt;
    return bytes ? Response{.type = ContentType(*file), .body = std::move(*bytes)} : Response{.status = 404};
}

Response Refuse(const HttpRefusal& refusal)
{
    return {.status = refusal.status, .type = "text/plain; charset=utf-8", .body = std::string(refusal.reason)};
}

Answerer AnswerWithJson(HttpsServer::Handler handler)
{
    return [handler = std::move(handler)](const HttpRequest& request) {
        if (request.method != "GET" && request.method != "POST")
            return Response{.status = 405};
        const HttpAnswer answer = handler(ReadCall(request.method, request.target, request.body,
                                                   std::string(request.Field("authorization").value_or(""))));
        return Response{.status = answer.status, .type = "application/json", .body = answer.body};
    };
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

struct HttpsServer::State {
    State(const Identity& identity, std::uint16_t port, HttpLimits settings, Answerer answerer);

    void Take(tcp::socket socket);

    const HttpLimits limits;
    const Answerer answer;
    asio::io_context context;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    std::size_t connections = 0;
    Acceptor acceptor;
    asio::thread_pool workers{kWorkers};
    std::jthread thread;
};

/// One request and its answer. It lives on the server's thread, but for the answer's making.
class HttpsServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(State& server, tcp::socket socket)
        : mServer(server), mStream(std::move(socket), server.tls), mDeadline(server.context)
    {
    }

    void Start()
    {
        asio::error_code ignored;
        mStream.next_layer().set_option(tcp::no_delay(true), ignored);
        // Counted from here, so that neither a slow handshake nor a head that trickles in buys more time.
        Arm(mServer.limits.head);
        mStream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](asio::error_code error) {
            error ? self->Finish() : self->ReadHead();
        });
    }

private:
    void Arm(std::chrono::milliseconds limit)
    {
        mDeadline.expires_after(limit);
        mDeadline.async_wait([self = shared_from_this()](asio::error_code error) {
            if (!error)
                self->Finish();
        });
    }

    void ReadHead()
    {
        asio::async_read_until(mStream, asio::dynamic_buffer(mBuffer, kLargestHttpHead), "\r\n\r\n",
                               [self = shared_from_this()](asio::error_code error, std::size_t length) {
                                   if (error == asio::error::not_found)
                                       return self->Write(Refuse(RefuseLongHead(self->mBuffer)));
                                   error ? self->Finish() : self->OnHead(length);
                               });
    }

    void OnHead(std::size_t length)
    {
        if (mIsFinished)
            return;
        std::variant<HttpRequest, HttpRefusal> head = ParseHttpHead(std::string_view(mBuffer).substr(0, length));
        mBuffer.erase(0, length);
        if (const auto* refusal = std::get_if<HttpRefusal>(&head))
            return Write(Refuse(*refusal));
        mRequest = std::move(std::get<HttpRequest>(head));
        Arm(mServer.limits.body);
        const bool waitsToSend = engine::EqualsIgnoreCase(mRequest.Field("expect").value_or(""), "100-continue");
        if (waitsToSend && mBuffer.size() < mRequest.bodyLength) {
            mReply = engine::Format("HTTP/1.1 100 {0}\r\n\r\n", Reason(100));
            asio::async_write(mStream, asio::buffer(mReply), [self = shared_from_this()](asio::error_code error, auto) {
                error ? self->Finish() : self->ReadBody();
            });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        if (mIsFinished)
            return;
        if (mBuffer.size() >= mRequest.bodyLength) {
            mRequest.body = mBuffer.substr(0, mRequest.bodyLength);
            return Answer();
        }
        asio::async_read(mStream, asio::dynamic_buffer(mBuffer),
                         asio::transfer_exactly(mRequest.bodyLength - mBuffer.size()),
                         [self = shared_from_this()](asio::error_code error, std::size_t) {
                             error ? self->Finish() : self->ReadBody();
                         });
    }

    /// On a worker, then back to the server's thread with the answer. The request has come whole, so however long its
    /// answer takes is none of the peer's doing.
    void Answer()
    {
        mDeadline.cancel();
        asio::post(mServer.workers, [self = shared_from_this()] {
            Response response{.status = 500};
            engine::Contained([&] { response = self->mServer.answer(self->mRequest); });
            asio::post(self->mServer.context,
                       [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
        });
    }

    void Write(Response response)
    {
        if (mIsFinished)
            return;
        mReply = engine::Format("HTTP/1.1 {0} {1}\r\nContent-Length: {2}\r\nConnection: close\r\n", response.status,
                                Reason(response.status), response.body.size());
        if (!response.type.empty())
            mReply += engine::Format("Content-Type: {0}\r\n", response.type);
        mReply += "\r\n";
        if (mRequest.method != "HEAD")
            mReply += response.body;
        Arm(mServer.limits.body);
        asio::async_write(mStream, asio::buffer(mReply), [self = shared_from_this()](asio::error_code error, auto) {
            if (error)
                return self->Finish();
            // The peer is told that the answer is whole, but not waited for long: it may simply close.
            constexpr auto kFarewell = 250ms;
            self->Arm(kFarewell);
            self->mStream.async_shutdown([self](asio::error_code) { self->Finish(); });
        });
    }

    void Finish()
    {
        if (std::exchange(mIsFinished, true))
            return;
        mDeadline.cancel();
        asio::error_code ignored;
        mStream.next_layer().close(ignored);
        --mServer.connections;
        mServer.acceptor.OnLeft();
    }

    State& mServer;
    asio::ssl::stream<tcp::socket> mStream;
    asio::steady_timer mDeadline;
    std::string mBuffer;
    HttpRequest mRequest;
    std::string mReply;
    bool mIsFinished = false;
};

HttpsServer::State::State(const Identity& identity, std::uint16_t wanted, HttpLimits settings, Answerer answerer)
    : limits(settings), answer(std::move(answerer)),
      acceptor(
          context, asio::ip::make_address(kLoopback), wanted, [this] { return connections < limits.connections; },
          std::bind_front(&State::Take, this))
{
    Present(identity, tls.native_handle());
    AllowOnlyCheapKeyExchanges(tls.native_handle());
    acceptor.Start();
    thread = std::jthread([this] { context.run(); });
}

void HttpsServer::State::Take(tcp::socket socket)
{
    ++connections;
    std::make_shared<Connection>(*this, std::move(socket))->Start();
}

HttpsServer::HttpsServer(const Identity& identity, std::uint16_t port, Handler handler, HttpLimits limits)
    : mState(std::make_unique<State>(identity, port, limits, AnswerWithJson(std::move(handler))))
{
}

HttpsServer::HttpsServer(const Identity& identity, std::uint16_t port, const fs::path& root)
{
    std::error_code error;
    const fs::path folder = fs::canonical(root, error);
    if (error || !fs::is_directory(folder))
        throw std::runtime_error("There is no content folder " + root.string());
    mState = std::make_unique<State>(identity, port, HttpLimits{},
                                     [folder](const HttpRequest& request) { return ServeFile(folder, request); });
}

HttpsServer::~HttpsServer()
{
    // The workers may still hand answers to the context, which outlives them.
    mState->context.stop();
    mState->thread = {};
    mState->workers.stop();
    mState->workers.join();
}

std::uint16_t HttpsServer::Port() const
{
    return mState->acceptor.Port();
}

std::string HttpsServer::Url() const
{
    return engine::Format("https://{0}:{1}", kLoopback, mState->acceptor.Port());
}

} // namespace backend
