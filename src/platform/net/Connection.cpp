/*
 * Carries out TCP and TLS operations on one background thread. Public calls post a bound method of
 * the shared Socket to the io_context, so calls from one thread run in order and Socket needs no
 * locks. Each asynchronous operation holds a shared pointer to the Socket until it completes,
 * which is why destroying the owner only posts a close. Connect has to complete before StartTls,
 * since the handshake uses the connected socket; after that, reads and writes go through the TLS
 * stream.
 */
#include "platform/net/Connection.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <array>
#include <deque>
#include <thread>

namespace platform {
namespace {

using asio::ip::tcp;

/// How long a connect or a handshake may take, so that a silent server cannot hold a login for ever.
constexpr auto kSetupTimeout = std::chrono::seconds(20);

/// Runs the sockets' completions until the process ends.
class SocketThread {
public:
    explicit SocketThread(asio::io_context& context) : mContext(context)
    {
        // Registers OpenSSL's exit handler first, so that it runs after this thread has ended.
        OPENSSL_init_ssl(0, nullptr);
        mThread = std::jthread([&context] {
            // Without the guard, run would return as soon as no operation is pending.
            const auto keepRunning = asio::make_work_guard(context);
            context.run();
        });
    }
    // Stopping makes run return; the jthread member joins afterwards, in its own destructor, and
    // would otherwise wait for ever.
    ~SocketThread() { mContext.stop(); }

private:
    asio::io_context& mContext;
    std::jthread mThread;
};

asio::io_context& Context()
{
    // The context is never freed: connections held by other statics post to it while the process ends.
    static auto* const context = new asio::io_context;
    static const SocketThread thread(*context);
    return *context;
}

Connection::Failure ToFailure(const asio::error_code& error)
{
    return error ? Connection::Failure(error.message()) : std::nullopt;
}

std::string NameText(const X509_NAME* name)
{
    std::array<char, 256> text{};
    X509_NAME_oneline(name, text.data(), static_cast<int>(text.size()));
    return text.data();
}

RejectedChain DescribeRejection(X509_STORE_CTX* check)
{
    const int code = X509_STORE_CTX_get_error(check);
    RejectedChain rejected;
    rejected.statuses.push_back({code, X509_verify_cert_error_string(code)});

    // The chain is borrowed from the check. If there is none, sk_X509_num gives -1 and the loop is
    // skipped.
    const STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(check);
    for (int depth = 0; depth < sk_X509_num(chain); ++depth) {
        const X509* certificate = sk_X509_value(chain, depth);
        const bool atFault = depth == X509_STORE_CTX_get_error_depth(check);
        rejected.elements.push_back({NameText(X509_get_subject_name(certificate)),
                                     NameText(X509_get_issuer_name(certificate)),
                                     atFault ? rejected.statuses : std::vector<CertificateStatus>{}});
    }
    return rejected;
}

// Only the given anchors can end a chain, as the system's own store is not loaded; with an empty
// list no server passes.
asio::ssl::context MakeTlsContext(const std::string& host, const std::vector<Certificate>& anchors)
{
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.set_verify_mode(asio::ssl::verify_peer);
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    for (const Certificate& anchor : anchors)
        X509_STORE_add_cert(SSL_CTX_get_cert_store(tls.native_handle()), anchor.Native());

    X509_VERIFY_PARAM* rules = SSL_CTX_get0_param(tls.native_handle());
    X509_VERIFY_PARAM_set_flags(rules, X509_V_FLAG_PARTIAL_CHAIN); // An anchor need not be a root.
    // The address form is tried first and fails for a name, which then goes to the host check. An
    // empty name is refused because OpenSSL would take it as a request to check no name.
    if (!X509_VERIFY_PARAM_set1_ip_asc(rules, host.c_str()) &&
        (host.empty() || !X509_VERIFY_PARAM_set1_host(rules, host.c_str(), host.size())))
        throw std::runtime_error("Unusable host name");
    return tls;
}

} // namespace

/// The state of a connection. It is touched on the socket thread only, and pending operations keep it alive.
class Connection::Socket : public std::enable_shared_from_this<Socket> {
public:
    void Connect(const std::string& host, std::uint16_t port, Family family, Completion done)
    {
        StartDeadline();
        // Serves both a failed lookup and the connect itself. Its self keeps the Socket alive,
        // which makes the bare this in the resolver's lambda valid.
        auto connected = [self = shared_from_this(), done = std::move(done)](const asio::error_code& error, auto&&...) {
            self->mDeadline.cancel();
            asio::error_code ignored;
            self->mTcp.set_option(tcp::no_delay(true), ignored);
            done(ToFailure(error));
        };
        mResolver.async_resolve(family == Family::IPv6 ? tcp::v6() : tcp::v4(), host, std::to_string(port),
                                tcp::resolver::numeric_service,
                                [this, connected](const asio::error_code& error, const auto& endpoints) {
                                    // A Close may come after the lookup has finished but before
                                    // this runs; connecting then would open the socket again.
                                    if (error || mClosed)
                                        connected(error ? error : asio::error::operation_aborted);
                                    else
                                        asio::async_connect(mTcp, endpoints, connected);
                                });
    }

    void StartTls(const std::string& host, const std::vector<Certificate>& anchors, HandshakeCompletion done)
    {
        try {
            asio::ssl::context tls = MakeTlsContext(host, anchors);
            mTls.emplace(mTcp, tls);
        } catch (const std::exception& error) {
            return done(error.what(), std::nullopt);
        }
        // Server name indication takes host names only, so it is left out when the host parses as
        // an address.
        if (asio::error_code notAnAddress; asio::ip::make_address(host, notAnAddress), notAnAddress)
            SSL_set_tlsext_host_name(mTls->native_handle(), host.c_str());
        // Records the reason but passes the verdict on unchanged. The bare this is enough, as the
        // handshake's handler holds the Socket.
        mTls->set_verify_callback([this](bool accepted, asio::ssl::verify_context& check) {
            if (!accepted)
                mRejected = DescribeRejection(check.native_handle());
            return accepted;
        });
        StartDeadline();
        mTls->async_handshake(asio::ssl::stream_base::client,
                              [self = shared_from_this(), done = std::move(done)](const asio::error_code& error) {
                                  self->mDeadline.cancel();
                                  done(ToFailure(error), self->mRejected);
                              });
    }

    void Read(ReadCompletion done)
    {
        auto finished = [self = shared_from_this(), done = std::move(done)](const asio::error_code& error,
                                                                            std::size_t count) {
            // A peer may end TLS without its closing message, which arrives as stream_truncated;
            // it is reported like a plain end of stream.
            const bool peerClosed = error == asio::error::eof || error == asio::ssl::error::stream_truncated;
            // The span points into mBuffer, so its bytes last only until the next read.
            done(peerClosed ? std::nullopt : ToFailure(error), std::span(self->mBuffer).first(count));
        };
        if (mTls)
            mTls->async_read_some(asio::buffer(mBuffer), std::move(finished));
        else
            mTcp.async_read_some(asio::buffer(mBuffer), std::move(finished));
    }

    void Write(std::vector<std::uint8_t> bytes, Completion done)
    {
        mWrites.push_back({std::move(bytes), std::move(done)});
        // With others queued, a write is already under way and its completion will reach this one.
        // Two at once could mix their bytes.
        if (mWrites.size() == 1)
            WriteOldest();
    }

    void Close()
    {
        // Closing aborts pending operations, whose completions then run with an error. A second
        // call does no harm: the deadline and the owner's destructor may both close.
        mClosed = true;
        mDeadline.cancel();
        mResolver.cancel();
        asio::error_code ignored;
        mTcp.close(ignored);
    }

private:
    struct PendingWrite {
        std::vector<std::uint8_t> bytes;
        Completion done;
    };

    void WriteOldest()
    {
        auto finished = [self = shared_from_this()](const asio::error_code& error, std::size_t) {
            // Taken out first, because pop_front destroys the entry. After an error the remaining
            // writes are still tried, so each gets its own completion.
            const Completion done = std::move(self->mWrites.front().done);
            self->mWrites.pop_front();
            if (!self->mWrites.empty())
                self->WriteOldest();
            done(ToFailure(error));
        };
        if (mTls)
            asio::async_write(*mTls, asio::buffer(mWrites.front().bytes), std::move(finished));
        else
            asio::async_write(mTcp, asio::buffer(mWrites.front().bytes), std::move(finished));
    }

    void StartDeadline()
    {
        mDeadline.expires_after(kSetupTimeout);
        mDeadline.async_wait([self = shared_from_this()](const asio::error_code& cancelled) {
            // Cancelling or rearming the timer also ends the wait, with an error; only a real
            // expiry closes.
            if (!cancelled)
                self->Close();
        });
    }

    tcp::resolver mResolver{Context()};
    tcp::socket mTcp{Context()};
    asio::steady_timer mDeadline{Context()};
    // Refers to mTcp, so it is declared after it and destroyed before it.
    std::optional<asio::ssl::stream<tcp::socket&>> mTls;
    std::optional<RejectedChain> mRejected;
    std::array<std::uint8_t, kReadSize> mBuffer{};
    std::deque<PendingWrite> mWrites;
    bool mClosed = false;
};

Connection::Connection() : mSocket(std::make_shared<Socket>()) {}

Connection::~Connection()
{
    // The handler takes over the pointer, so the last reference is not dropped here ahead of the
    // close on the socket thread.
    asio::post(Context(), std::bind_front(&Socket::Close, std::move(mSocket)));
}

void Connection::Connect(std::string host, std::uint16_t port, Family family, Completion done)
{
    asio::post(Context(), std::bind_front(&Socket::Connect, mSocket, std::move(host), port, family, std::move(done)));
}

void Connection::StartTls(std::string host, std::vector<Certificate> anchors, HandshakeCompletion done)
{
    asio::post(Context(),
               std::bind_front(&Socket::StartTls, mSocket, std::move(host), std::move(anchors), std::move(done)));
}

void Connection::Read(ReadCompletion done)
{
    asio::post(Context(), std::bind_front(&Socket::Read, mSocket, std::move(done)));
}

void Connection::Write(std::vector<std::uint8_t> bytes, Completion done)
{
    asio::post(Context(), std::bind_front(&Socket::Write, mSocket, std::move(bytes), std::move(done)));
}

} // namespace platform
