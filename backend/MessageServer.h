#pragma once

#include "backend/Api.h"
#include "backend/Journal.h"
#include "backend/net/RateLimit.h"
#include "backend/net/SocketServer.h"
#include "online/wire/Protocols.h"

namespace backend {

/// Names the game in every hello to this backend. It is no secret.
inline constexpr Protocols::Common::GameId kGameId{'P', 'e', 'l', 'o', 'r', 'i', 'n', '-',
                                                   'l', 'o', 'c', 'a', 'l', '-', '0', '1'};

/// Logs clients in by their device id, and stays connected to push news to them. Callers hold the realm's lock.
class MessageServer {
public:
    MessageServer(Realm& realm, Api& api, const Identity& identity, std::uint16_t port);

    std::uint16_t Port() const { return mSockets.Port(); }

    void Push(std::uint32_t accountId, const Message& message);
    /// To every logged-in client; returns how many there are.
    int Broadcast(const Message::Bytes& bytes);
    void DropConnections() { mSockets.CloseAll(); }

    /// Sent in place of the answer to a hello, when set.
    std::optional<std::vector<Message>> cannedHelloAnswer;
    /// Sent right behind each accepted login, as news that came due at that moment would be.
    std::vector<Message> newsAfterLogin;
    Journal<Message::Bytes> received;

private:
    using PeerId = SocketServer::PeerId;

    void OnMessage(PeerId peer, Message& message);
    void OnClose(PeerId peer);
    void OnHello(PeerId peer, Message& hello);
    void LogIn(PeerId peer, const std::string& deviceId);
    void OnLog(PeerId peer, Message& batch);
    void OnClubLine(PeerId peer, Message& line);
    void Refuse(PeerId peer, Protocols::MessageServer::Error error);

    Realm& mRealm;
    Api& mApi;
    /// The account of each logged-in peer.
    std::map<PeerId, std::uint32_t> mOnline;
    /// Every unknown device id makes an account, so a flood of them would fill the database.
    RateLimit mNewAccounts{30, std::chrono::minutes(1)};
    SocketServer mSockets;
};

} // namespace backend
