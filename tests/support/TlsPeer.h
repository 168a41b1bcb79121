#pragma once

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <poll.h>

/// A TLS client on loopback that takes the server's certificate unchecked, driven step by step from the test's own
/// thread, as a peer that misbehaves on purpose would be.
class TlsPeer {
public:
    using Clock = std::chrono::steady_clock;

    /// Connects and shakes hands; throws when either fails. A small receive buffer keeps what the server sends in its
    /// own queue rather than in the system's.
    explicit TlsPeer(std::uint16_t port, std::optional<int> receiveBuffer = std::nullopt) : mStream(Context(), Tls())
    {
        mStream.next_layer().open(asio::ip::tcp::v4());
        if (receiveBuffer)
            mStream.next_layer().set_option(asio::socket_base::receive_buffer_size(*receiveBuffer));
        mStream.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
        mStream.next_layer().set_option(asio::ip::tcp::no_delay(true));
        mStream.handshake(asio::ssl::stream_base::client);
    }

    /// False once the server has gone.
    bool Send(std::span<const std::uint8_t> bytes)
    {
        asio::error_code error;
        asio::write(mStream, asio::buffer(bytes.data(), bytes.size()), error);
        return !error;
    }
    bool Send(std::string_view text)
    {
        return Send(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    /// Everything until the server closes, or none when that takes longer than `wait`.
    std::optional<std::string> ReadToEnd(Clock::duration wait)
    {
        std::string text;
        for (const auto end = Clock::now() + wait;;) {
            asio::error_code error;
            text += ReadUntil(end, error);
            if (error == asio::error::timed_out)
                return std::nullopt;
            if (error)
                return text;
        }
    }

    /// What has arrived by then, at least a byte unless the wait runs out or the server has gone.
    std::string ReadSome(Clock::duration wait)
    {
        asio::error_code ignored;
        return ReadUntil(Clock::now() + wait, ignored);
    }

    /// Whether the server has closed the connection by then, without reading what it sent.
    bool IsClosedWithin(Clock::duration wait)
    {
        pollfd closed{.fd = mStream.next_layer().native_handle(), .events = POLLRDHUP};
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
        return poll(&closed, 1, static_cast<int>(std::max<std::int64_t>(milliseconds, 0))) > 0;
    }

private:
    static asio::io_context& Context()
    {
        static asio::io_context context;
        return context;
    }

    static asio::ssl::context& Tls()
    {
        static asio::ssl::context tls{asio::ssl::context::tls_client};
        return tls;
    }

    /// Counts what the TLS engine already holds as readable.
    bool IsReadableWithin(Clock::duration wait)
    {
        if (SSL_pending(mStream.native_handle()) > 0)
            return true;
        pollfd readable{.fd = mStream.next_layer().native_handle(), .events = POLLIN};
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
        return milliseconds > 0 && poll(&readable, 1, static_cast<int>(milliseconds)) > 0;
    }

    /// Some bytes, or the error that ends them, timed_out once the end has passed. The stream is read without blocking
    /// before each wait: the TLS stream may already hold whole records that it took from the socket with an earlier
    /// read, which the socket no longer shows, and records that carry no data, such as a session ticket, make the
    /// socket readable and then give nothing.
    std::string ReadUntil(Clock::time_point end, asio::error_code& error)
    {
        do {
            std::array<char, 4096> buffer{};
            mStream.next_layer().non_blocking(true);
            const std::size_t count = mStream.read_some(asio::buffer(buffer), error);
            mStream.next_layer().non_blocking(false);
            if (error != asio::error::would_block)
                return std::string(buffer.data(), count);
        } while (IsReadableWithin(end - Clock::now()));
        error = asio::error::timed_out;
        return {};
    }

    asio::ssl::stream<asio::ip::tcp::socket> mStream;
};
