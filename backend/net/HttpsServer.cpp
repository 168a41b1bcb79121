#include "backend/net/HttpsServer.h"

#include "backend/net/Acceptor.h"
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
constexpr std::size_t kLargestHead = 16 << 10;
constexpr std::size_t kLargestBody = 1 << 20;

struct Request {
    std::string method;
    std::string target;
    /// Their names in lower case.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;

    std::optional<std::string_view> Field(std::string_view name) const
    {
        const auto found = std::ranges::find(fields, name, &std::pair<std::string, std::string>::first);
        return found == fields.end() ? std::nullopt : std::optional<std::string_view>(found->second);
    }
};

struct Response {
    int status = 200;
    std::string type;
    std::string body;
};

using Answerer = std::function<Response(const Request&)>;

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

/// The request line and the header fields, up to the empty line; none when they are malformed.
std::optional<Request> ParseHead(std::string_view head)
{
    std::vector<std::string> lines = engine::Split(head, '\n');
    for (std::string& line : lines) {
        if (line.ends_with('\r'))
            line.pop_back();
    }
    const std::vector<std::string> words = engine::Split(lines.front(), ' ');
    if (words.size() != 3 || words[0].empty() || !words[1].starts_with('/') || !words[2].starts_with("HTTP/1."))
        return std::nullopt;
    Request request{.method = words[0], .target = words[1]};
    for (auto line = lines.begin() + 1; line != lines.end() && !line->empty(); ++line) {
        const auto [name, value] = engine::SplitOnce(*line, ':');
        if (name.empty() || name.size() == line->size() || engine::Trim(name) != name)
            return std::nullopt;
        request.fields.emplace_back(engine::ToLower(name), engine::Trim(value));
    }
    return request;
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
                                                          {422, "Unprocessable Entity"},
                                                          {429, "Too Many Requests"},
                                                          {500, "Internal Server Error"},
                                                          {503, "Service Unavailable"}};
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

/// The file below the root that the target names, and nothing outside the root, not even through a link.
Response ServeFile(const fs::path& root, const Request& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return {.status = 405};
    std::string path = httplib::detail::decode_url(std::string(engine::SplitOnce(request.target, '?').first), false);
    if (path.ends_with('/'))
        path += "index.html";
    const fs::path relative = fs::path(path).relative_path().lexically_normal();
    std::error_code error;
    const fs::path file = fs::weakly_canonical(root / relative, error);
    const bool isInside = std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
    if (path.find('\0') != std::string::npos || error || !isInside || !fs::is_regular_file(file, error))
        return {.status = 404};
    std::optional<std::string> bytes = engine::ReadFile(file);
    return bytes ? Response{.type = ContentType(file), .body = std::move(*bytes)} : Response{.status = 404};
}

Answerer AnswerWithJson(HttpsServer::Handler handler)
{
    return [handler = std::move(handler)](const Request& request) {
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
        asio::async_read_until(mStream, asio::dynamic_buffer(mBuffer, kLargestHead), "\r\n\r\n",
                               [self = shared_from_this()](asio::error_code error, std::size_t length) {
                                   error ? self->Finish() : self->OnHead(length);
                               });
    }

    void OnHead(std::size_t length)
    {
        if (mIsFinished)
            return;
        std::optional<Request> request = ParseHead(std::string_view(mBuffer).substr(0, length));
        mBuffer.erase(0, length);
        if (!request)
            return Write({.status = 400});
        mRequest = std::move(*request);
        if (mRequest.Field("transfer-encoding"))
            return Write({.status = 411});
        const auto bodyLength = engine::ParseNumber<std::size_t>(mRequest.Field("content-length").value_or("0"));
        if (!bodyLength)
            return Write({.status = 400});
        if (*bodyLength > kLargestBody)
            return Write({.status = 413});
        mBodyLength = *bodyLength;
        Arm(mServer.limits.body);
        const bool waitsToSend = engine::EqualsIgnoreCase(mRequest.Field("expect").value_or(""), "100-continue");
        if (waitsToSend && mBuffer.size() < mBodyLength) {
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
        if (mBuffer.size() >= mBodyLength) {
            mRequest.body = mBuffer.substr(0, mBodyLength);
            return Answer();
        }
        asio::async_read(mStream, asio::dynamic_buffer(mBuffer), asio::transfer_exactly(mBodyLength - mBuffer.size()),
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
    Request mRequest;
    std::size_t mBodyLength = 0;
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
                                     [folder](const Request& request) { return ServeFile(folder, request); });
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
