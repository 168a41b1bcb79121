#pragma once

#include "backend/net/Authority.h"
#include "platform/Http.h"

#include <functional>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace backend {

struct HttpCall {
    std::string method;
    /// Path and query, as they were sent.
    std::string target;
    /// Decoded, without the leading slash and the query.
    std::string path;
    platform::HttpFields query;
    platform::HttpFields form;
    std::string authorization;
};

/// A request as it came over the wire, its target still percent-encoded, read for the API.
HttpCall ReadCall(std::string method, std::string target, std::string_view body, std::string authorization);

struct HttpAnswer {
    int status = 200;
    std::string body;
};

/// Serves HTTPS on loopback, on threads of its own, until it is destroyed.
/// Another port is taken when the wanted one is 0 or in use.
class HttpsServer {
public:
    using Handler = std::function<HttpAnswer(const HttpCall&)>;

    /// Answers each request with JSON.
    HttpsServer(const Identity& identity, std::uint16_t port, Handler handler);
    /// Serves the files of a folder.
    HttpsServer(const Identity& identity, std::uint16_t port, const std::filesystem::path& root);
    ~HttpsServer();

    std::uint16_t Port() const { return mPort; }
    std::string Url() const;

private:
    void Listen(std::uint16_t port);

    std::unique_ptr<httplib::SSLServer> mServer;
    std::uint16_t mPort = 0;
    std::jthread mThread;
};

} // namespace backend
