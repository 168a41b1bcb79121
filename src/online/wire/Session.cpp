/*
 * Runs one framed connection from connecting to closing. Connect tries IPv6 and then IPv4,
 * _StartStream makes the stream usable, and StreamReady reports it, after which Receive can start
 * the read loop. Each successful read cuts whole frames from mPendingMsg, delivers them and asks
 * for the next read. Completions are bound to the mAttempt they were made under, so Abandon
 * silences them by raising it.
 */
#include "online/wire/Session.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using engine::Format;
using engine::Log;
using platform::Connection;

void Session::Connect(std::string host, std::uint16_t port)
{
    Abandon();
    mHost = std::move(host);
    mPort = port;
    ConnectOver(Connection::Family::IPv6);
}

void Session::ConnectOver(Connection::Family family)
{
    // Both families share one mAttempt, as only Abandon raises it. IPv4 follows a failed IPv6
    // connect alone: a failed TLS handshake goes straight to Fail.
    mClient = std::make_unique<Connection>();
    mClient->Connect(mHost, mPort, family, WhileCurrent([this, family](const Failure& failure) {
                         if (!failure)
                             _StartStream();
                         else if (family == Connection::Family::IPv6)
                             ConnectOver(Connection::Family::IPv4);
                         else
                             Fail();
                     }));
}

void Session::StreamReady()
{
    mStreamReady = true;
    if (mOnConnect)
        mOnConnect();
}

void Session::Fail() const
{
    if (mOnError)
        mOnError();
}

void Session::Send(Message& message)
{
    // Also guards mClient, which is null after Abandon. A message refused here is not cleared.
    if (!mStreamReady)
        return;
    message.Seal();
    mClient->Write(message.Frame(), WhileCurrent([this](const Failure& failure) {
                       if (failure)
                           Fail();
                   }));
    mLastSent = static_cast<float>(engine::Time::Real());
    message.Clear();
}

void Session::Receive()
{
    if (mStreamReady && !std::exchange(mReading, true))
        ReadMore();
}

void Session::ReadMore()
{
    mClient->Read(WhileCurrent(std::bind_front(&Session::OnRead, this)));
}

void Session::OnRead(const Failure& failure, std::span<const std::uint8_t> bytes)
{
    // A read that succeeds with no bytes is the end of the stream, so it takes the disconnect path
    // rather than the error path.
    if (!failure && bytes.empty())
        return Disconnect();
    try {
        if (failure)
            throw ClientException(*failure);
        ProcessStream(bytes);
    } catch (const std::exception& error) {
        Log::Warning(Format("ServiceClient error on read: {0}", error.what()));
        // The connection stays open; clearing the flag lets Receive start a new loop.
        mReading = false;
        Fail();
    }
}

void Session::ProcessStream(std::span<const std::uint8_t> bytes)
{
    // A read may end inside a frame: after one and a half frames the loop delivers one, and the
    // half waits here for the next bytes.
    mPendingMsg.insert(mPendingMsg.end(), bytes.begin(), bytes.end());
    // A callback that disconnects also empties the pending bytes, which ends this loop.
    while (std::optional<Message> message = NextFrame()) {
        if (mOnReceive)
            mOnReceive(*message);
    }
    // A callback that disconnected has cleared mReading and mClient, so no read may follow.
    if (mReading)
        ReadMore();
}

std::optional<Message> Session::NextFrame()
{
    try {
        return Message::CutFrame(mPendingMsg);
    } catch (const ClientException&) {
        Log::Warning(Format("Bad header {0} ({1})", mPendingMsg.front(), mPendingMsg.size()));
        throw;
    }
}

void Session::Disconnect()
{
    const auto keepAlive = shared_from_this(); // The callback may drop the session.
    // Closing comes first so that the callback can call Connect again without its new connection
    // being torn down.
    Abandon();
    if (mOnDisconnect)
        mOnDisconnect();
}

void Session::Abandon()
{
    ++mAttempt;
    mClient.reset();
    mStreamReady = false;
    mReading = false;
    mPendingMsg.clear();
}

void TlsSession::LoadCertificates(const std::filesystem::path& folder)
{
    // Sessions copy this list when they are made, so a reload affects later ones only.
    sCertificates.clear();
    for (const char* name : kCertificateNames) {
        try {
            sCertificates.push_back(platform::Certificate::Load(folder / name));
        } catch (const std::runtime_error& error) {
            Log::Error(error.what());
        }
    }
}

void TlsSession::_StartStream()
{
    mClient->StartTls(mHost, mAnchors,
                      WhileCurrent([this](const Failure& failure, const std::optional<platform::RejectedChain>& chain) {
                          if (!failure)
                              return StreamReady();
                          if (chain)
                              LogChain(*chain, *failure);
                          Fail();
                      }));
}

void TlsSession::LogChain(const platform::RejectedChain& chain, const std::string& policyErrors)
{
    Log::Error(Format("TlsSession: Certificate error: {0} [ChainStatuses: {1}]", policyErrors, chain.statuses.size()));
    for (const auto& status : chain.statuses)
        Log::Error(Format(" `-> Chain status: {0} [{1}]", status.code, status.text));
    for (const auto& element : chain.elements) {
        Log::Error(
            Format(" `-> Chain element: {0} [{1}] <{2}>", element.statuses.size(), element.subject, element.issuer));
        for (const auto& status : element.statuses)
            Log::Error(Format("     Status: {0} [{1}]", status.code, status.text));
    }
}
