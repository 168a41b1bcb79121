#pragma once

#include "backend/lobby/MatchManager.h"
#include "online/wire/Protocols.h"

namespace backend {

/// Gathers members of a club into lobbies, and leads a started lobby to its game server. Two players are enough: the
/// game server fills the other places.
class Matchmaker {
public:
    Matchmaker(Realm& realm, const Identity& identity, std::uint16_t port, MatchManager::Config managerConfig);
    ~Matchmaker();

    std::uint16_t Port() const { return mSockets.Port(); }
    const MatchManager& Manager() const { return mManager; }

private:
    using PeerId = SocketServer::PeerId;
    using Error = Protocols::Matchmaker::Error;
    /// Why a request was refused; none when it has been answered.
    using Verdict = std::optional<Error>;

    /// A connection whose token has been accepted.
    struct Client {
        std::uint32_t account = 0;
        int club = 0;
        std::optional<Match::Team> heroes;
        /// 0 outside a lobby.
        std::uint32_t lobbyId = 0;
    };

    /// Its id is the account of its owner, who is its first member.
    struct Lobby {
        std::string name;
        int club = 0;
        int bossId = 0;
        int level = 0;
        std::uint8_t flags = 0;
        std::vector<PeerId> members;
        bool isStarting = false;
        /// The club has heard of it through the message server.
        bool isPublished = false;
    };

    void OnMessage(PeerId peer, Message& message);
    void OnClose(PeerId peer);
    Verdict Handle(PeerId peer, std::uint8_t code, Message& message);
    Verdict OnHello(PeerId peer, Message& hello);
    Verdict OnSetHeroes(PeerId peer, Message& message);
    Verdict OnCreate(PeerId peer, std::uint8_t flags);
    Verdict OnSlotFlags(PeerId peer, std::uint8_t flags);
    Verdict OnJoin(PeerId peer, std::uint64_t lobbyId);
    Verdict OnPart(PeerId peer);
    Verdict OnStart(PeerId peer);
    void OnServerReady(const Match& match, std::optional<std::uint16_t> port);

    Verdict CheckFreeToEnter(Client& client);
    /// The account's club as it stands now; 0 without one, or when the account is gone.
    int CurrentClub(std::uint32_t accountId);
    bool IsMemberOf(const Client& client, int club);
    /// Puts out each member who is no longer in the lobby's club: membership is checked again at the start, for
    /// whatever changed it without passing the club's routes.
    void PutOutStrangers(std::uint32_t lobbyId);
    /// The account has left its club: each seat it holds goes at once, and with it a lobby it owns.
    void OnLeftClub(std::uint32_t accountId);
    /// Takes a member who is no longer in the lobby's club out of it, and tells them so.
    void PutOut(PeerId peer);
    Lobby* OwnedLobby(const Client& client);
    void Leave(PeerId peer);
    /// Removes the lobby, and gives the members that it had.
    std::vector<PeerId> Dissolve(std::uint32_t lobbyId);
    /// Tells the members the lobby's state, and the club of its existence.
    void Announce(std::uint32_t lobbyId);
    void SendToClub(int club, const Message& message);
    /// Through the message server, to every member whether or not they are at the matchmaker.
    void TellClub(int club, const Message& message);
    std::vector<std::uint32_t> Accounts(const Lobby& lobby) const;
    /// What a member who logs in is told of the club's lobbies.
    std::optional<Message> Lobbies(int club) const;
    static Message Listing(std::uint32_t lobbyId, const Lobby& lobby);

    Realm& mRealm;
    std::map<PeerId, Client> mClients;
    std::map<std::uint32_t, Lobby> mLobbies;
    bool mIsClosing = false;
    SocketServer mSockets;
    MatchManager mManager;
};

} // namespace backend
