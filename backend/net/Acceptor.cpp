/*
 * Listens on a port and hands each accepted socket to the owner's callback, one pending accept at
 * a time. Accept and OnAccepted call each other in a loop; it halts when there is no room, until
 * OnLeft, and waits on a timer when descriptors run short or an accept fails.
 */
#include "backend/net/Acceptor.h"

#include "backend/net/Ports.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace backend {

using asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

tcp::acceptor Listen(asio::io_context& context, const asio::ip::address& address, std::uint16_t wanted)
{
    tcp::acceptor acceptor(context);
    for (const std::uint16_t candidate : PortsToTry(wanted)) {
        try {
            acceptor = tcp::acceptor(context, {address, candidate});
            break;
        } catch (const asio::system_error& error) {
            // Port 0 lets the system choose, so its failure is final and thrown; failure on
            // another candidate moves on to the next.
            if (candidate == 0)
                throw asio::system_error(error.code(), "Cannot listen on " + address.to_string());
        }
    }
    return acceptor;
}

} // namespace

Acceptor::Acceptor(asio::io_context& context, const asio::ip::address& address, std::uint16_t wanted, HasRoom hasRoom,
                   Take take)
    : mAcceptor(Listen(context, address, wanted)), mPause(context), mHasRoom(std::move(hasRoom)),
      mTake(std::move(take)), mPort(mAcceptor.local_endpoint().port())
{
}

void Acceptor::Start()
{
    Accept();
}

void Acceptor::OnLeft()
{
    // mIsAccepting stays true during a pause, so a departure then does not start a second loop
    // beside the timer's.
    if (!mIsAccepting)
        Accept();
}

std::uint16_t Acceptor::Port() const
{
    return mPort;
}

void Acceptor::Accept()
{
    mIsAccepting = mHasRoom();
    if (!mIsAccepting)
        return;
    if (!HasDescriptorsToSpare(mAcceptor.native_handle()))
        return PauseAccepting();
    mAcceptor.async_accept(std::bind_front(&Acceptor::OnAccepted, this));
}

void Acceptor::OnAccepted(asio::error_code error, tcp::socket socket)
{
    if (error == asio::error::operation_aborted)
        return;
    if (error) {
        // Out of file descriptors, most likely: trying again at once would only spin.
        // By number: naming it calls into the category, which a sanitizer cannot check without a descriptor to spare.
        engine::Log::Warning(engine::Format("Backend: cannot accept, error {0}", error.value()));
        return PauseAccepting();
    }
    mTake(std::move(socket));
    Accept();
}

void Acceptor::PauseAccepting()
{
    constexpr auto kPause = 100ms;
    mPause.expires_after(kPause);
    // A cancelled timer arrives with an error and must not revive the loop.
    mPause.async_wait([this](asio::error_code waited) {
        if (!waited)
            Accept();
    });
}

} // namespace backend
