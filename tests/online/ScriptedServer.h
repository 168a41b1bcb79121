#pragma once

#include "backend/net/SocketServer.h"
#include "tests/online/OnlineGame.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

/// The far end of one of the game's links, played by a test: it keeps every request that comes, and answers the peer
/// that spoke last.
class ScriptedServer {
public:
    /// Without an identity it speaks plain TCP. It accepts nobody until Start.
    explicit ScriptedServer(std::optional<backend::Identity> identity = std::nullopt)
        : mServer({.identity = std::move(identity),
                   .onMessage = [this](backend::SocketServer::PeerId peer, Message& message) {
                       const std::scoped_lock lock(mMutex);
                       mPeer = peer;
                       mRequests.push_back(message.ReadBuffer(message.Length()));
                   }})
    {
    }

    void Start() { mServer.Start(); }
    std::uint16_t Port() const { return mServer.Port(); }
    void CloseAll() { mServer.CloseAll(); }

    /// Sends what Wire spells out of the parts.
    template <class... Parts>
    void Send(const Parts&... parts)
    {
        const std::scoped_lock lock(mMutex);
        mServer.Send(mPeer, MessageOf(Wire(parts...)));
    }

    /// The oldest request that has come, dropping those before it that `wanted` refuses; empty while there is none.
    Bytes Take(const std::function<bool(const Bytes&)>& wanted = {})
    {
        const std::scoped_lock lock(mMutex);
        while (!mRequests.empty()) {
            Bytes request = std::move(mRequests.front());
            mRequests.pop_front();
            if (!wanted || wanted(request))
                return request;
        }
        return {};
    }

private:
    std::mutex mMutex;
    std::deque<Bytes> mRequests;
    backend::SocketServer::PeerId mPeer = 0;
    backend::SocketServer mServer;
};
