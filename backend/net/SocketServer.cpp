#include "backend/net/SocketServer.h"

#include "backend/net/Ports.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <deque>
#include <map>
#include <thread>

namespace backend {

using asio::ip::tcp;
using namespace std::chrono_literals;

struct SocketServer::State {
    explicit State(Config settings);
    /// Takes the next connection while there is room for one.
    void Accept();
    void OnAccepted(asio::error_code error, tcp::socket socket);
    /// After a peer has left, accepting may go on.
    void OnLeft();
    /// Runs the action on the server's thread, if the peer is still there by then.
    void WithPeer(PeerId id, std::function<void(Peer&)> action);

    Config config;
    asio::io_context context;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{context};
    asio::steady_timer acceptPause{context};
    /// An accept or a pause before the next one is pending.
    bool isAccepting = false;
    std::uint16_t port = 0;
    std::map<PeerId, std::shared_ptr<Peer>> peers;
    PeerId lastPeer = 0;
    std::jthread thread;
};

/// One accepted connection. It lives on the server's thread.
class SocketServer::Peer : public std::enable_shared_from_this<Peer> {
public:
    Peer(State& server, PeerId id, tcp::socket socket)
        : mServer(server), mId(id), mStream(std::move(socket), server.tls), mDeadline(server.context)
    {
    }

    void Start()
    {
        asio::error_code ignored;
        mStream.next_layer().set_option(tcp::no_delay(true), ignored);
        if (!mServer.config.identity) {
            Arm(mServer.config.limits.idle);
            return Read();
        }
        Arm(mServer.config.limits.handshake);
        mStream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](asio::error_code error) {
            if (error)
                return self->Drop();
            self->Arm(self->mServer.config.limits.idle);
            self->Read();
        });
    }

    void Send(Message::Bytes bytes)
    {
        mOutgoing.push_back(std::move(bytes));
        if (mOutgoing.size() == 1)
            WriteOldest();
    }

    std::uint16_t RemotePort()
    {
        asio::error_code error;
        const tcp::endpoint remote = mStream.next_layer().remote_endpoint(error);
        return error ? 0 : remote.port();
    }

    void CloseWhenSent()
    {
        mClosing = true;
        if (mOutgoing.empty())
            Drop();
    }

private:
    void Read()
    {
        auto finished = [self = shared_from_this()](asio::error_code error, std::size_t count) {
            error ? self->Drop() : self->OnRead(count);
        };
        if (mServer.config.identity)
            mStream.async_read_some(asio::buffer(mBuffer), finished);
        else
            mStream.next_layer().async_read_some(asio::buffer(mBuffer), finished);
    }

    /// Drops the peer unless something happens before then that arms the deadline anew.
    void Arm(std::chrono::milliseconds limit)
    {
        mDeadline.expires_after(limit);
        mDeadline.async_wait([self = shared_from_this()](asio::error_code error) {
            if (!error)
                self->Drop();
        });
    }

    void OnRead(std::size_t count)
    {
        if (mClosing)
            return;
        const bool wasInFrame = !mIncoming.empty();
        mIncoming.insert(mIncoming.end(), mBuffer.begin(), mBuffer.begin() + count);
        try {
            bool hasCut = false;
            while (std::optional<Message> message = Message::CutFrame(mIncoming)) {
                hasCut = true;
                mServer.config.onMessage(mId, *message);
            }
            Limit();
            // A frame's deadline starts with its first byte, so that trickling it in buys no time.
            if (mIncoming.empty())
                Arm(mServer.config.limits.idle);
            else if (hasCut || !wasInFrame)
                Arm(mServer.config.limits.frame);
            Read();
        } catch (const std::exception& error) {
            engine::Log::Warning(engine::Format("Backend: dropping a connection: {0}", error.what()));
            Drop();
        }
    }

    void Limit() const
    {
        if (const auto size = Message::FrameSize(mIncoming); size && *size > mServer.config.limits.largestFrame)
            throw std::length_error(engine::Format("a frame of {0} bytes", *size));
    }

    void WriteOldest()
    {
        auto finished = [self = shared_from_this()](asio::error_code error, std::size_t) {
            self->mOutgoing.pop_front();
            if (error || (self->mClosing && self->mOutgoing.empty()))
                self->Drop();
            else if (!self->mOutgoing.empty())
                self->WriteOldest();
        };
        if (mServer.config.identity)
            asio::async_write(mStream, asio::buffer(mOutgoing.front()), finished);
        else
            asio::async_write(mStream.next_layer(), asio::buffer(mOutgoing.front()), finished);
    }

    void Drop()
    {
        const auto keepAlive = shared_from_this();
        mClosing = true;
        mDeadline.cancel();
        asio::error_code ignored;
        mStream.next_layer().close(ignored);
        if (mServer.peers.erase(mId) == 0)
            return;
        if (mServer.config.onClose)
            engine::Contained([this] { mServer.config.onClose(mId); });
        mServer.OnLeft();
    }

    State& mServer;
    PeerId mId;
    asio::ssl::stream<tcp::socket> mStream;
    asio::steady_timer mDeadline;
    std::array<std::uint8_t, 4096> mBuffer{};
    Message::Bytes mIncoming;
    std::deque<Message::Bytes> mOutgoing;
    bool mClosing = false;
};

SocketServer::State::State(Config settings) : config(std::move(settings))
{
    if (config.identity) {
        SSL_CTX_use_certificate(tls.native_handle(), config.identity->certificate.get());
        SSL_CTX_use_PrivateKey(tls.native_handle(), config.identity->key.get());
    }
    const asio::ip::address address = asio::ip::make_address(config.ipv6 ? "::1" : kLoopback);
    for (const std::uint16_t candidate : PortsToTry(config.port)) {
        try {
            acceptor = tcp::acceptor(context, {address, candidate});
            break;
        } catch (const asio::system_error&) {
            if (candidate == 0)
                throw;
        }
    }
    port = acceptor.local_endpoint().port();
}

void SocketServer::State::Accept()
{
    isAccepting = peers.size() < config.limits.peers;
    if (isAccepting)
        acceptor.async_accept(std::bind_front(&State::OnAccepted, this));
}

void SocketServer::State::OnAccepted(asio::error_code error, tcp::socket socket)
{
    if (error == asio::error::operation_aborted)
        return;
    if (!error) {
        const PeerId id = ++lastPeer;
        (peers[id] = std::make_shared<Peer>(*this, id, std::move(socket)))->Start();
        return Accept();
    }
    // Out of file descriptors, most likely: trying again at once would only spin.
    // By number: naming it calls into the category, which a sanitizer cannot check without a descriptor to spare.
    engine::Log::Warning(engine::Format("Backend: cannot accept, error {0}", error.value()));
    constexpr auto kPause = 100ms;
    acceptPause.expires_after(kPause);
    acceptPause.async_wait([this](asio::error_code waited) {
        if (!waited)
            Accept();
    });
}

void SocketServer::State::OnLeft()
{
    if (!isAccepting)
        Accept();
}

void SocketServer::State::WithPeer(PeerId id, std::function<void(Peer&)> action)
{
    asio::post(context, [this, id, action = std::move(action)] {
        if (const auto peer = peers.find(id); peer != peers.end())
            action(*peer->second);
    });
}

SocketServer::SocketServer(Config config) : mState(std::make_unique<State>(std::move(config))) {}

SocketServer::~SocketServer()
{
    // Joined here, while the callbacks can still reach the state through this object.
    mState->context.stop();
    mState->thread = {};
}

void SocketServer::Start()
{
    mState->Accept();
    mState->thread = std::jthread([&context = mState->context] { context.run(); });
}

std::uint16_t SocketServer::Port() const
{
    return mState->port;
}

std::uint16_t SocketServer::RemotePort(PeerId peer) const
{
    const auto found = mState->peers.find(peer);
    return found == mState->peers.end() ? 0 : found->second->RemotePort();
}

void SocketServer::Send(PeerId peer, Message message)
{
    message.Seal();
    SendBytes(peer, message.Frame());
}

void SocketServer::SendBytes(PeerId peer, Message::Bytes bytes)
{
    mState->WithPeer(peer, [bytes = std::move(bytes)](Peer& found) { found.Send(bytes); });
}

void SocketServer::Close(PeerId peer)
{
    mState->WithPeer(peer, &Peer::CloseWhenSent);
}

void SocketServer::CloseAll()
{
    asio::post(mState->context, [&peers = mState->peers] {
        for (const auto& [id, peer] : std::map(peers))
            peer->CloseWhenSent();
    });
}

} // namespace backend
