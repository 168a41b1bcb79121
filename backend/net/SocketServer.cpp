#include "backend/net/SocketServer.h"

#include "backend/net/Acceptor.h"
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
    /// Whether there is room for another peer, or a peer that has not been admitted could make it.
    bool HasRoom() const;
    /// A newcomer, for whom a full server makes room; it is refused when nobody can.
    void Take(tcp::socket socket);
    /// Whether a peer that has not been admitted could make room for a newcomer.
    bool CanMakeRoom() const;
    /// Drops the oldest peer that has not been admitted; false when every peer has been.
    bool MakeRoom();
    /// Admits the peer, and drops an earlier peer of the same owner.
    void Admit(PeerId id, std::optional<std::uint64_t> owner);
    /// Runs the action on the server's thread, if the peer is still there by then.
    void WithPeer(PeerId id, std::function<void(Peer&)> action);

    Config config;
    asio::io_context context;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    Acceptor acceptor;
    std::map<PeerId, std::shared_ptr<Peer>> peers;
    PeerId lastPeer = 0;
    std::jthread thread;
};

/// One accepted connection. It lives on the server's thread.
class SocketServer::Peer : public std::enable_shared_from_this<Peer> {
public:
    Peer(State& server, PeerId id, tcp::socket socket)
        : mServer(server), mLimits(server.config.limits), mId(id), mStream(std::move(socket), server.tls),
          mDeadline(server.context), mWriteDeadline(server.context), mAdmissionDeadline(server.context)
    {
    }

    void Start()
    {
        asio::error_code ignored;
        mStream.next_layer().set_option(tcp::no_delay(true), ignored);
        if (!mServer.config.identity)
            return OnConnected();
        Arm(mDeadline, mLimits.handshake);
        mStream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](asio::error_code error) {
            error ? self->Drop() : self->OnConnected();
        });
    }

    bool IsAdmitted() const { return mIsAdmitted; }
    const std::optional<std::uint64_t>& Owner() const { return mOwner; }

    void Admit(std::optional<std::uint64_t> owner)
    {
        mIsAdmitted = true;
        mOwner = owner;
        mAdmissionDeadline.cancel();
    }

    void Send(Message::Bytes bytes)
    {
        if (Queued() + bytes.size() > mLimits.queued) {
            engine::Log::Warning(
                engine::Format("Backend: dropping a connection that lets more than {0} bytes wait", mLimits.queued));
            return Drop();
        }
        if (mWaiting.empty())
            mWaiting = std::move(bytes);
        else
            mWaiting.insert(mWaiting.end(), bytes.begin(), bytes.end());
        if (!mIsWriting)
            WriteNext();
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
        if (!mIsWriting)
            Drop();
    }

    void Drop()
    {
        const auto keepAlive = shared_from_this();
        mClosing = true;
        for (asio::steady_timer* deadline : {&mDeadline, &mWriteDeadline, &mAdmissionDeadline})
            deadline->cancel();
        asio::error_code ignored;
        mStream.next_layer().close(ignored);
        if (mServer.peers.erase(mId) == 0)
            return;
        // What still waits goes now rather than when the last handler lets go of the peer.
        mWaiting = {};
        if (mServer.config.onClose)
            engine::Contained([this] { mServer.config.onClose(mId); });
        mServer.acceptor.OnLeft();
    }

private:
    /// A write goes out in pieces of at most this size, each of which shows that the peer is still reading.
    static constexpr std::size_t kPiece = 64 << 10;

    void OnConnected()
    {
        if (mLimits.admission && !mIsAdmitted) {
            mAdmissionDeadline.expires_after(*mLimits.admission);
            mAdmissionDeadline.async_wait([self = shared_from_this()](asio::error_code error) {
                if (!error && !self->mIsAdmitted)
                    self->Drop();
            });
        }
        Arm(mDeadline, mLimits.idle);
        Read();
    }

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
    void Arm(asio::steady_timer& deadline, std::chrono::milliseconds limit)
    {
        deadline.expires_after(limit);
        deadline.async_wait([self = shared_from_this()](asio::error_code error) {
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
                Arm(mDeadline, mLimits.idle);
            else if (hasCut || !wasInFrame)
                Arm(mDeadline, mLimits.frame);
            Read();
        } catch (const std::exception& error) {
            engine::Log::Warning(engine::Format("Backend: dropping a connection: {0}", error.what()));
            Drop();
        }
    }

    void Limit() const
    {
        if (const auto size = Message::FrameSize(mIncoming); size && *size > mLimits.largestFrame)
            throw std::length_error(engine::Format("a frame of {0} bytes", *size));
    }

    std::size_t Queued() const { return mWriting.size() - mWritten + mWaiting.size(); }

    /// Writes the next piece of what waits, if anything does.
    void WriteNext()
    {
        if (mWritten == mWriting.size()) {
            mWriting = std::exchange(mWaiting, {});
            mWritten = 0;
        }
        mIsWriting = !mWriting.empty();
        if (!mIsWriting) {
            mWriteDeadline.cancel();
            if (mClosing)
                Drop();
            return;
        }
        Arm(mWriteDeadline, mLimits.write);
        auto finished = [self = shared_from_this()](asio::error_code error, std::size_t count) {
            if (error)
                return self->Drop();
            self->mWritten += count;
            self->WriteNext();
        };
        const auto piece = asio::buffer(mWriting.data() + mWritten, std::min(kPiece, mWriting.size() - mWritten));
        if (mServer.config.identity)
            asio::async_write(mStream, piece, finished);
        else
            asio::async_write(mStream.next_layer(), piece, finished);
    }

    State& mServer;
    const Limits& mLimits;
    PeerId mId;
    asio::ssl::stream<tcp::socket> mStream;
    asio::steady_timer mDeadline;
    asio::steady_timer mWriteDeadline;
    asio::steady_timer mAdmissionDeadline;
    std::array<std::uint8_t, 4096> mBuffer{};
    Message::Bytes mIncoming;
    /// What is being written, from mWritten on, and what waits behind it.
    Message::Bytes mWriting;
    std::size_t mWritten = 0;
    Message::Bytes mWaiting;
    bool mIsWriting = false;
    bool mClosing = false;
    bool mIsAdmitted = false;
    std::optional<std::uint64_t> mOwner;
};

SocketServer::State::State(Config settings)
    : config(std::move(settings)),
      acceptor(context, asio::ip::make_address(config.ipv6 ? "::1" : kLoopback), config.port,
               std::bind_front(&State::HasRoom, this), std::bind_front(&State::Take, this))
{
    if (config.identity) {
        Present(*config.identity, tls.native_handle());
        AllowOnlyCheapKeyExchanges(tls.native_handle());
    }
}

bool SocketServer::State::HasRoom() const
{
    return peers.size() < config.limits.peers || CanMakeRoom();
}

void SocketServer::State::Take(tcp::socket socket)
{
    if (peers.size() >= config.limits.peers && !MakeRoom()) {
        // The last one that could have made room has been admitted since the accept began.
        engine::Log::Warning(engine::Format("Backend: refusing a connection, {0} peers have logged in", peers.size()));
        return;
    }
    const PeerId id = ++lastPeer;
    const std::shared_ptr<Peer> peer = peers[id] = std::make_shared<Peer>(*this, id, std::move(socket));
    peer->Start();
}

bool SocketServer::State::CanMakeRoom() const
{
    return config.limits.admission &&
           !std::ranges::all_of(peers, [](const auto& peer) { return peer.second->IsAdmitted(); });
}

bool SocketServer::State::MakeRoom()
{
    const auto oldest = std::ranges::find_if(peers, [](const auto& peer) { return !peer.second->IsAdmitted(); });
    if (!config.limits.admission || oldest == peers.end())
        return false;
    oldest->second->Drop();
    return true;
}

void SocketServer::State::Admit(PeerId id, std::optional<std::uint64_t> owner)
{
    const auto admitted = peers.find(id);
    if (admitted == peers.end())
        return;
    admitted->second->Admit(owner);
    if (!owner)
        return;
    for (const auto& [other, peer] : peers) {
        if (other == id || peer->Owner() != owner)
            continue;
        // Not at once: the callback that admits this one may be running, and the other's end calls on the owner.
        asio::post(context, [earlier = peer] { earlier->Drop(); });
    }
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
    mState->acceptor.Start();
    mState->thread = std::jthread([&context = mState->context] { context.run(); });
}

std::uint16_t SocketServer::Port() const
{
    return mState->acceptor.Port();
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

void SocketServer::Admit(PeerId peer, std::optional<std::uint64_t> owner)
{
    // At once when it comes from a callback, so that a deadline due meanwhile finds the peer admitted.
    asio::dispatch(mState->context, [&state = *mState, peer, owner] { state.Admit(peer, owner); });
}

void SocketServer::CloseAll()
{
    asio::post(mState->context, [&peers = mState->peers] {
        for (const auto& [id, peer] : std::map(peers))
            peer->CloseWhenSent();
    });
}

} // namespace backend
