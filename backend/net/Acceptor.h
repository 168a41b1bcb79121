#pragma once

#include <asio.hpp>

#include <cstdint>
#include <functional>

namespace backend {

/// Takes connections on a listening socket for as long as its owner has room for them, on the thread that runs the
/// context. It stops while the process has few descriptors to spare or the system refuses a connection, and tries
/// again in a while.
class Acceptor {
public:
    /// Whether another connection may be taken now; asked before each accept and after a connection has left.
    using HasRoom = std::function<bool()>;
    using Take = std::function<void(asio::ip::tcp::socket)>;

    /// Listens on the address, on the wanted port or another when that is 0 or in use; throws asio::system_error when
    /// it can listen on none.
    Acceptor(asio::io_context& context, const asio::ip::address& address, std::uint16_t wanted, HasRoom hasRoom,
             Take take);
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    /// Begins to accept. Until then nothing is taken, so that the owner can finish building itself.
    void Start();
    /// After a connection has ended, accepting may go on.
    void OnLeft();
    std::uint16_t Port() const;

private:
    void Accept();
    void OnAccepted(asio::error_code error, asio::ip::tcp::socket socket);
    void PauseAccepting();

    asio::ip::tcp::acceptor mAcceptor;
    asio::steady_timer mPause;
    HasRoom mHasRoom;
    Take mTake;
    /// An accept or a pause before the next one is pending.
    bool mIsAccepting = false;
    const std::uint16_t mPort;
};

} // namespace backend
