#pragma once

#include "backend/net/Authority.h"
#include "platform/Http.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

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

struct HttpLimits {
    /// From the connection to the end of the request's head, the handshake included.
    std::chrono::milliseconds head = std::chrono::seconds(5);
    /// For the body, and for the answer to go out.
    std::chrono::milliseconds body = std::chrono::seconds(10);
    /// Past this many, further connections wait in the queue of the listening socket.
    std::size_t connections = 256;
};

/// Serves HTTPS on loopback, one request for each connection, until it is destroyed. Connections are read and written
/// on a thread of their own, and only a request that has arrived whole takes one of the workers that answer them, so
/// that slow peers hold up nobody else; a peer too slow to send its request's head in time is dropped.
/// Another port is taken when the wanted one is 0 or in use.
class HttpsServer {
public:
    using Handler = std::function<HttpAnswer(const HttpCall&)>;

    /// Answers each request with JSON.
    HttpsServer(const Identity& identity, std::uint16_t port, Handler handler, HttpLimits limits = {});
    /// Serves the files of a folder.
    HttpsServer(const Identity& identity, std::uint16_t port, const std::filesystem::path& root);
    ~HttpsServer();

    std::uint16_t Port() const;
    std::string Url() const;

private:
    struct State;
    class Connection;
    std::unique_ptr<State> mState;
};

} // namespace backend
