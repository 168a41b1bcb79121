#include "backend/net/SocketServer.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <deque>
#include <map>
#include <thread>

namespace backend {

using asio::ip::tcp;

struct SocketServer::State {
    explicit State(Config settings);
    void Accept();
    /// Runs the action on the server's thread, if the peer is still there by then.
    void WithPeer(PeerId id, std::function<void(Peer&)> action);

    Config config;
    asio::io_context context;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{context};
    std::uint16_t port = 0;
    std::map<PeerId, std::shared_ptr<Peer>> peers;
    PeerId lastPeer = 0;
    std::jthread thread;
};

/// One accepted connection. It lives on the server's thread.
class SocketServer::Peer : public std::enable_shared_from_this<Peer> {
public:
    Peer(State& server, PeerId id, tcp::socket socket)
        : mServer(server), mId(id), mStream(std::move(socket), server.tls)
    {
    }

    void Start()
    {
        asio::error_code ignored;
        mStream.next_layer().set_option(tcp::no_delay(true), ignored);
        if (!mServer.config.identity)
            return Read();
        mStream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](asio::error_code error) {
            error ? self->Drop() : self->Read();
        });
    }

    void Send(Message::Bytes bytes)
    {
        mOutgoing.push_back(std::move(bytes));
        if (mOutgoing.size() == 1)
            WriteOldest();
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

    void OnRead(std::size_t count)
    {
        if (mClosing)
            return;
        mIncoming.insert(mIncoming.end(), mBuffer.begin(), mBuffer.begin() + count);
        try {
            while (std::optional<Message> message = Message::CutFrame(mIncoming))
                mServer.config.onMessage(mId, *message);
            Read();
        } catch (const std::exception& error) {
            engine::Log::Warning(engine::Format("Backend: dropping a connection: {0}", error.what()));
            Drop();
        }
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
        asio::error_code ignored;
        mStream.next_layer().close(ignored);
        if (mServer.peers.erase(mId) != 0 && mServer.config.onClose)
            engine::Contained([this] { mServer.config.onClose(mId); });
    }

    State& mServer;
    PeerId mId;
    asio::ssl::stream<tcp::socket> mStream;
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
    try {
        acceptor = tcp::acceptor(context, {address, config.port});
    } catch (const asio::system_error&) {
        acceptor = tcp::acceptor(context, {address, 0});
    }
    port = acceptor.local_endpoint().port();
}

void SocketServer::State::Accept()
{
    acceptor.async_accept([this](asio::error_code error, tcp::socket socket) {
        if (!error) {
            const PeerId id = ++lastPeer;
            (peers[id] = std::make_shared<Peer>(*this, id, std::move(socket)))->Start();
        }
        Accept();
    });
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
