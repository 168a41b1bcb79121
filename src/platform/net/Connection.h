#pragma once

#include "platform/net/Certificate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// An outgoing TCP connection, optionally under TLS. Every call returns at once and may be made from any thread;
/// completions run on the one socket thread. Destroying the connection closes it, but a completion that was already
/// on its way may still run.
class Connection {
public:
    enum class Family { IPv6, IPv4 };

    /// What went wrong, or nothing.
    using Failure = std::optional<std::string>;
    using Completion = std::function<void(const Failure&)>;
    using HandshakeCompletion = std::function<void(const Failure&, const std::optional<RejectedChain>&)>;
    /// No failure and no bytes: the peer has closed the connection.
    using ReadCompletion = std::function<void(const Failure&, std::span<const std::uint8_t>)>;

    static constexpr std::size_t kReadSize = 256;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Connect(std::string host, std::uint16_t port, Family family, Completion done);

    /// Succeeds only when the server's certificate is valid for `host` and chains to one of `anchors`.
    void StartTls(std::string host, std::vector<Certificate> anchors, HandshakeCompletion done);

    /// Reads up to kReadSize bytes. One read at a time.
    void Read(ReadCompletion done);

    /// Writes go out whole and in the order of the calls.
    void Write(std::vector<std::uint8_t> bytes, Completion done);

private:
    class Socket;
    std::shared_ptr<Socket> mSocket;
};

} // namespace platform
