#pragma once

#include "engine/core/Log.h"
#include "online/wire/Message.h"
#include "platform/net/Connection.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

/// One connection that carries framed messages, made over IPv6 or else IPv4. It knows no protocol: it reports to four
/// callbacks and never closes or retries by itself after an error.
///
/// A session is owned through a shared_ptr and guarded by its client's lock: callers hold the lock, and completions
/// take it on the socket thread. Completions of a connection that has since been closed are dropped.
class Session : public std::enable_shared_from_this<Session> {
public:
    using ConnectDelegate = std::function<void()>;
    using DisconnectDelegate = std::function<void()>;
    using ReceiveDelegate = std::function<void(Message&)>;
    using ErrorDelegate = std::function<void()>;

    virtual ~Session() = default;

    void SetLock(std::shared_ptr<std::recursive_mutex> lock) { mLock = std::move(lock); }
    void SetConnectDelegate(ConnectDelegate callback) { mOnConnect = std::move(callback); }
    void SetDisconnectDelegate(DisconnectDelegate callback) { mOnDisconnect = std::move(callback); }
    void SetReceiveDelegate(ReceiveDelegate callback) { mOnReceive = std::move(callback); }
    void SetErrorDelegate(ErrorDelegate callback) { mOnError = std::move(callback); }

    void Connect(std::string host, std::uint16_t port);
    /// Seals, writes and clears the message. Does nothing before the connect callback and after a disconnect.
    void Send(Message& message);
    void Send(Message&& message) { Send(message); }
    /// Starts the read loop.
    void Receive();
    /// Closes the connection and calls the disconnect callback, also when there was none to close.
    void Disconnect();
    /// Closes the connection without telling anyone.
    void Abandon();

    bool CanSend() const { return mStreamReady; }
    /// Seconds of real time at the last send; -1 before the first.
    float LastSent() const { return mLastSent; }

protected:
    using Failure = platform::Connection::Failure;

    /// The TCP connection stands: make it usable, then call StreamReady or Fail.
    virtual void _StartStream() = 0;
    void StreamReady();
    void Fail() const;

    /// Wraps a completion so that it runs under the lock, and only while this connection is still the current one.
    template <typename Handler>
    auto WhileCurrent(Handler handler)
    {
        return [weak = weak_from_this(), lock = mLock, attempt = mAttempt, handler](const auto&... results) {
            const std::scoped_lock held(*lock);
            if (const auto session = weak.lock(); session && session->mAttempt == attempt)
                engine::Contained([&] { handler(results...); });
        };
    }

    std::unique_ptr<platform::Connection> mClient;
    std::string mHost;

private:
    void ConnectOver(platform::Connection::Family family);
    void ReadMore();
    void OnRead(const Failure& failure, std::span<const std::uint8_t> bytes);
    void ProcessStream(std::span<const std::uint8_t> bytes);
    std::optional<Message> NextFrame();

    std::shared_ptr<std::recursive_mutex> mLock = std::make_shared<std::recursive_mutex>();
    std::uint16_t mPort = 0;
    unsigned mAttempt = 0;
    bool mStreamReady = false;
    bool mReading = false;
    Message::Bytes mPendingMsg;
    float mLastSent = -1;

    ConnectDelegate mOnConnect;
    DisconnectDelegate mOnDisconnect;
    ReceiveDelegate mOnReceive;
    ErrorDelegate mOnError;
};

/// A session over bare TCP.
class PlainSession final : public Session {
    void _StartStream() override { StreamReady(); }
};

/// A session under TLS that trusts only the three authorities that the game carries.
class TlsSession final : public Session {
public:
    static constexpr const char* kCertificateNames[] = {"AddTrustCA.crt", "ComodoCA.crt", "ComodoDV.crt"};

    /// Reads the authorities from the folder. One that cannot be read is logged and trusts nobody.
    static void LoadCertificates(const std::filesystem::path& folder);

private:
    void _StartStream() override;
    static void LogChain(const platform::RejectedChain& chain, const std::string& policyErrors);

    static inline std::vector<platform::Certificate> sCertificates;
    const std::vector<platform::Certificate> mAnchors = sCertificates;
};
