/*
 * Keeps the club lobbies: a connection greets with a token, names its heroes, and creates or joins
 * a lobby that its owner starts. OnMessage hands requests to Handle, whose handlers send their own
 * answer on success and return an error otherwise. mClients and mLobbies refer to each other by
 * peer and lobby id, so a seat is given up through Leave or Dissolve, which mend both sides. A
 * start runs from OnStart through the match manager to OnServerReady, which, given a port,
 * dissolves the lobby and directs its members. The realm's lock guards this state.
 */
#include "backend/lobby/Matchmaker.h"

#include "backend/Clubs.h"
#include "backend/MessageServer.h"
#include "platform/net/Crypto.h"

namespace backend {
namespace {

using namespace Protocols::Common;
using namespace Protocols::Matchmaker;
using Protocols::MessageServer::SV_LOBBY_CREATED;
using Protocols::MessageServer::SV_LOBBY_DESTROYED;
using Protocols::MessageServer::SV_LOBBY_INITIAL;
using Protocols::MessageServer::SV_LOBBY_UPDATED;

constexpr int kLeastPlayers = 2;
constexpr int kDifficulty = 1;
constexpr std::nullopt_t kAnswered = std::nullopt;

// Each hero must be owned and appear once: a team that names hero 3 twice is refused, since the
// count for 3 is 2.
bool CanField(const Account& account, const Match::Team& team)
{
    return std::ranges::all_of(
        team, [&](int id) { return account.heroes.contains(id) && std::ranges::count(team, id) == 1; });
}

} // namespace

Matchmaker::Matchmaker(Realm& realm, const Identity& identity, std::uint16_t port, MatchManager::Config managerConfig)
    : mRealm(realm), mSockets({.port = port,
                               .identity = identity,
                               .onMessage = std::bind_front(&Matchmaker::OnMessage, this),
                               .onClose = std::bind_front(&Matchmaker::OnClose, this),
                               .limits = {.admission = SocketServer::kLoginTime}}),
      mManager(realm, std::move(managerConfig))
{
    // Installed before the sockets start, since a connection may call back from then on and
    // everything the handlers use must be in place.
    mRealm.lobbiesOf = std::bind_front(&Matchmaker::Lobbies, this);
    mRealm.leftClub = std::bind_front(&Matchmaker::OnLeftClub, this);
    mSockets.Start();
}

// The sockets outlive the manager, whose threads use them, so they must stop reaching for it.
Matchmaker::~Matchmaker()
{
    const std::scoped_lock lock(mRealm.mutex);
    mIsClosing = true;
    mRealm.lobbiesOf = [](int) { return std::nullopt; };
    mRealm.leftClub = [](std::uint32_t) {};
}

void Matchmaker::OnClose(PeerId peer)
{
    const std::scoped_lock lock(mRealm.mutex);
    if (mIsClosing || !mClients.contains(peer))
        return;
    // Must precede the erase: Leave looks the client up with at(), which would throw, and the
    // lobby would keep a seat for a peer that is gone.
    Leave(peer);
    mClients.erase(peer);
}

void Matchmaker::OnMessage(PeerId peer, Message& message)
{
    const std::scoped_lock lock(mRealm.mutex);
    const std::uint8_t code = message.ReadByte();
    if (mIsClosing || code == MMC_NOP)
        return;
    if (const Verdict error = Handle(peer, code, message))
        mSockets.Send(peer, Message(MMS_ERROR).WriteByte(*error));
}

Matchmaker::Verdict Matchmaker::Handle(PeerId peer, std::uint8_t code, Message& message)
{
    // A peer enters mClients only through a successful greeting, so until then nothing else is
    // heard. A second greeting falls through to the default and is invalid.
    if (!mClients.contains(peer))
        return code == MMC_HELLO ? OnHello(peer, message) : MM_ERR_AUTH;
    switch (code) {
    case MMC_SETHEROES: return OnSetHeroes(peer, message);
    case MMC_LOBBY_CREATE: return OnCreate(peer, message.ReadByte() & MASK_SLOTFLAGS);
    case MMC_LOBBY_SLOTFLAGS: return OnSlotFlags(peer, message.ReadByte() & MASK_SLOTFLAGS);
    case MMC_LOBBY_JOIN: return OnJoin(peer, message.ReadVarUlong());
    case MMC_LOBBY_PART: return OnPart(peer);
    case MMC_LOBBY_START: return OnStart(peer);
    default: return MM_ERR_INVALID;
    }
}

// Requests

Matchmaker::Verdict Matchmaker::OnHello(PeerId peer, Message& hello)
{
    if (hello.ReadByte() != VERSION)
        return MM_ERR_VERSION;
    if (!std::ranges::equal(hello.ReadBuffer(kGameId.size()), kGameId))
        return MM_ERR_GAMEID;
    // The fields are read in the order they were sent, so the token is looked up before the type
    // is known; a wrong type is still reported ahead of an unknown token.
    const std::optional<Account> account = mRealm.accounts.FindByToken(hello.ReadString());
    if (hello.ReadByte() != MM_TYPE_PLAYER)
        return MM_ERR_BADTYPE;
    if (!account)
        return MM_ERR_AUTH;
    if (account->banned)
        return MM_ERR_BANNED;

    const Client& client = mClients[peer] = {.account = account->id, .club = ClubOf(mRealm, *account)};
    mSockets.Admit(peer, account->id);
    const int bossId = mRealm.design.BossOfTheDay(engine::Time::UtcNow());
    mSockets.Send(peer, Message(MMS_OK));
    mSockets.Send(peer, Message(MMS_AUTH_RESULT).WriteByte(MM_AUTH_OK));
    mSockets.Send(peer, Message(MMS_PROGRESSION)
                            .WriteVarUlong(NextBossLevel(*account, bossId))
                            .WriteVarUlong(bossId)
                            .WriteTimestamp(PROTOCOL_TIME_BASE));
    // Listings are otherwise sent only when a lobby changes, so a newcomer is given the present
    // ones. A client without a club gets none, because no lobby has club 0.
    for (const auto& [id, lobby] : mLobbies) {
        if (lobby.club == client.club)
            mSockets.Send(peer, Listing(id, lobby));
    }
    return kAnswered;
}

// A refused team leaves the previous one in force, so a seated client keeps heroes, on which
// Announce and OnStart rely when they dereference them. The refusal itself travels in the second
// message, after an OK.
Matchmaker::Verdict Matchmaker::OnSetHeroes(PeerId peer, Message& message)
{
    Match::Team team;
    for (int& hero : team)
        hero = static_cast<int>(message.ReadVarUint());
    message.FinishReading();

    Client& client = mClients.at(peer);
    const std::optional<Account> account = mRealm.accounts.Find(client.account);
    const bool isValid = account && CanField(*account, team);
    if (isValid)
        client.heroes = team;
    mSockets.Send(peer, Message(MMS_OK));
    mSockets.Send(peer, Message(MMS_HERO_RESULT).WriteByte(isValid ? HEROES_OK : HEROES_REJECTED));
    if (isValid && client.lobbyId != 0)
        Announce(client.lobbyId);
    return kAnswered;
}

Matchmaker::Verdict Matchmaker::CheckFreeToEnter(Client& client)
{
    // The player may have joined or left a club since the greeting.
    client.club = CurrentClub(client.account);
    // Looks at every connection, not just this one: an account logged in twice may hold one seat
    // in all, which also keeps OnCreate from overwriting a lobby with the same id.
    const auto isSeated = [&client](const auto& other) {
        return other.second.account == client.account && other.second.lobbyId != 0;
    };
    if (client.club == 0)
        return MM_ERR_NOGUILD;
    if (!client.heroes)
        return MM_ERR_NOHEROES;
    return std::ranges::any_of(mClients, isSeated) ? Verdict(MM_ERR_ALREADY) : std::nullopt;
}

Matchmaker::Verdict Matchmaker::OnCreate(PeerId peer, std::uint8_t flags)
{
    Client& client = mClients.at(peer);
    if (const Verdict error = CheckFreeToEnter(client))
        return error;
    const std::optional<Account> found = mRealm.accounts.Find(client.account);
    if (!found)
        return MM_ERR_AUTH;
    const Account& account = *found;
    if (account.tickets < 1)
        return MM_ERR_NOTICKET;

    // Boss and level are fixed here for the life of the lobby, so a change of the day's boss does
    // not alter it before the start.
    const int bossId = mRealm.design.BossOfTheDay(engine::Time::UtcNow());
    client.lobbyId = account.id;
    mLobbies[account.id] = {account.username, client.club, bossId, NextBossLevel(account, bossId), flags, {peer}};
    mSockets.Send(peer, Message(MMS_OK));
    Announce(account.id);
    return kAnswered;
}

// A lobby's id is its owner's account: account 7 owns lobby 7, and a member 9 seated there has
// lobbyId 7 and gets null. The pointer holds until the lobby is dissolved.
Matchmaker::Lobby* Matchmaker::OwnedLobby(const Client& client)
{
    return client.lobbyId == client.account ? &mLobbies.at(client.lobbyId) : nullptr;
}

Matchmaker::Verdict Matchmaker::OnSlotFlags(PeerId peer, std::uint8_t flags)
{
    Lobby* lobby = OwnedLobby(mClients.at(peer));
    if (!lobby)
        return MM_ERR_NOTLOBBYOWNER;
    lobby->flags = flags;
    mSockets.Send(peer, Message(MMS_OK));
    return kAnswered;
}

Matchmaker::Verdict Matchmaker::OnJoin(PeerId peer, std::uint64_t lobbyId)
{
    Client& client = mClients.at(peer);
    if (const Verdict error = CheckFreeToEnter(client))
        return error;
    const auto found = mLobbies.find(static_cast<std::uint32_t>(lobbyId));
    // The request carries 64 bits but ids have 32. Without the comparison 4294967303 would be cut
    // to 7 and lead into lobby 7. A lobby of another club is reported as if it did not exist.
    if (found == mLobbies.end() || found->first != lobbyId || found->second.club != client.club)
        return MM_ERR_NOLOBBY;
    Lobby& lobby = found->second;
    if (lobby.isStarting || std::ssize(lobby.members) == LOBBY_MAX)
        return MM_ERR_LOBBYFULL;

    // The count before the newcomer is added is their seat: the owner holds 0, so the first to
    // join is told 1.
    mSockets.Send(peer, Message(MMS_OK).WriteByte(static_cast<std::uint8_t>(lobby.members.size())));
    lobby.members.push_back(peer);
    client.lobbyId = found->first;
    Announce(client.lobbyId);
    return kAnswered;
}

Matchmaker::Verdict Matchmaker::OnPart(PeerId peer)
{
    if (mClients.at(peer).lobbyId == 0)
        return MM_ERR_NOLOBBY;
    mSockets.Send(peer, Message(MMS_OK));
    Leave(peer);
    return kAnswered;
}

Matchmaker::Verdict Matchmaker::OnStart(PeerId peer)
{
    const Client& owner = mClients.at(peer);
    Lobby* lobby = OwnedLobby(owner);
    if (!lobby)
        return MM_ERR_NOTLOBBYOWNER;
    if (lobby->isStarting)
        return MM_ERR_ALREADY;
    // This may dissolve the lobby, so the pointer taken above can be stale and must be fetched
    // again. The owner's client entry stays, with its lobbyId cleared in that case.
    PutOutStrangers(owner.lobbyId);
    lobby = OwnedLobby(owner);
    if (!lobby)
        return MM_ERR_NOGUILD;
    if (std::ssize(lobby->members) < kLeastPlayers)
        return MM_ERR_LOBBYNOTFULL;

    Match match{.bossId = lobby->bossId, .level = lobby->level};
    // The members are in order of joining, which puts the owner first; OnServerReady finds the
    // lobby by that first participant. Each gets a fresh random key, and no other member is sent
    // it.
    for (const PeerId member : lobby->members) {
        const Client& client = mClients.at(member);
        match.participants.push_back({client.account, *client.heroes, platform::SecureRandomBytes(MATCH_KEY_SIZE)});
    }
    if (!mManager.Launch(std::move(match), std::bind_front(&Matchmaker::OnServerReady, this)))
        return MM_ERR_NOSERVERS;
    lobby->isStarting = true;
    mSockets.Send(peer, Message(MMS_OK));
    return kAnswered;
}

// Finds the lobby again by the owner's account, since it may have changed or gone during the
// launch. Without a port it stays open, with isStarting cleared, so the owner can try again.
void Matchmaker::OnServerReady(const Match& match, std::optional<std::uint16_t> port)
{
    const auto lobby = mLobbies.find(match.participants.front().account);
    if (lobby == mLobbies.end() || !std::exchange(lobby->second.isStarting, false))
        return; // The owner has left meanwhile, and the server will give up waiting.
    if (!port) {
        for (const PeerId member : lobby->second.members)
            mSockets.Send(member, Message(MMS_MATCH_FAILED));
        return;
    }
    const int club = lobby->second.club;
    for (const PeerId member : Dissolve(lobby->first)) {
        const Client& client = mClients.at(member);
        const auto seat = std::ranges::find(match.participants, client.account, &Match::Participant::account);
        // One who has left the club while the server started has no seat any more.
        const bool isSeated = seat != match.participants.end() && IsMemberOf(client, club);
        // The game's transport speaks IPv4 only.
        mSockets.Send(member, !isSeated ? Message(MMS_MATCH_FAILED)
                                        : Message(MMS_LOBBY_START)
                                              .WriteString(kLoopback)
                                              .WriteString("")
                                              .WriteUshort(*port)
                                              .WriteBuffer(seat->key));
    }
}

// The lobbies

int Matchmaker::CurrentClub(std::uint32_t accountId)
{
    const std::optional<Account> account = mRealm.accounts.Find(accountId);
    return account ? ClubOf(mRealm, *account) : 0;
}

bool Matchmaker::IsMemberOf(const Client& client, int club)
{
    return club != 0 && CurrentClub(client.account) == club;
}

// Works on a copy of the members, since PutOut erases from the lobby's own list. Once the owner is
// out the lobby is dissolved, so the loop ends there.
void Matchmaker::PutOutStrangers(std::uint32_t lobbyId)
{
    const Lobby& lobby = mLobbies.at(lobbyId);
    const int club = lobby.club;
    // The owner comes first, and takes the lobby along when they have left; their start is refused instead.
    for (const PeerId member : std::vector(lobby.members)) {
        Client& client = mClients.at(member);
        if (IsMemberOf(client, club))
            continue;
        if (client.account != lobbyId) {
            PutOut(member);
            continue;
        }
        client.club = CurrentClub(client.account);
        return Leave(member);
    }
}

void Matchmaker::OnLeftClub(std::uint32_t accountId)
{
    // An account may have several connections, so the loop goes on after a match. PutOut removes
    // no client from the map, so the iteration stays valid.
    for (auto& [peer, client] : mClients) {
        if (client.account != accountId)
            continue;
        // Nor does the club's news of its lobbies reach them any more.
        if (client.lobbyId != 0)
            PutOut(peer);
        else
            client.club = CurrentClub(accountId);
    }
}

void Matchmaker::PutOut(PeerId peer)
{
    Client& client = mClients.at(peer);
    // Set before Leave, so that the listing it sends to the old club no longer goes to this peer.
    client.club = CurrentClub(client.account);
    Leave(peer);
    mSockets.Send(peer, Message(MMS_LOBBY_KICKED).WriteByte(LOBBY_KICKED_BANNED));
}

void Matchmaker::Leave(PeerId peer)
{
    Client& client = mClients.at(peer);
    const std::uint32_t lobbyId = std::exchange(client.lobbyId, 0);
    if (lobbyId == 0)
        return;
    // The leaver is erased first, so an owner is not among those told of the disbanding: when 7
    // leaves lobby 7 with member 9, only 9 hears it. When another member leaves, the owner still
    // holds a seat.
    std::erase(mLobbies.at(lobbyId).members, peer);
    if (lobbyId != client.account)
        return Announce(lobbyId);
    for (const PeerId member : Dissolve(lobbyId))
        mSockets.Send(member, Message(MMS_LOBBY_KICKED).WriteByte(LOBBY_KICKED_DISBANDED));
}

// The lobby must exist. What its members are told is left to the caller: Leave reports a
// disbanding, OnServerReady the way to the server.
std::vector<Matchmaker::PeerId> Matchmaker::Dissolve(std::uint32_t lobbyId)
{
    Lobby lobby = std::move(mLobbies.extract(lobbyId).mapped());
    const std::vector<PeerId> members = std::exchange(lobby.members, {});
    for (const PeerId member : members)
        mClients.at(member).lobbyId = 0;
    // The members have been moved out, so this listing carries a count of 0 and no boss or level,
    // which tells the club's clients that the lobby is gone.
    SendToClub(lobby.club, Listing(lobbyId, lobby));
    TellClub(lobby.club, Message(SV_LOBBY_DESTROYED).WriteVarUlong(lobbyId));
    return members;
}

void Matchmaker::Announce(std::uint32_t lobbyId)
{
    Lobby& lobby = mLobbies.at(lobbyId);
    Message update(MMS_LOBBY_UPDATE);
    update.WriteByte(lobby.flags).WriteVarUlong(kDifficulty).WriteVarUlong(lobby.level).WriteVarUlong(lobby.bossId);
    for (const PeerId member : lobby.members) {
        const Client& client = mClients.at(member);
        // A member whose account is gone keeps the seat nameless until the start puts them out.
        const std::optional<Account> account = mRealm.accounts.Find(client.account);
        update.WriteVarUlong(client.account)
            .WriteVarUlong(account ? account->iconId : 0)
            .WriteString(account ? account->username : "");
        for (const int hero : *client.heroes)
            update.WriteVarUlong(hero);
    }
    for (auto slot = std::ssize(lobby.members); slot < LOBBY_MAX; ++slot)
        update.WriteVarUlong(INVALID_ACCOUNT);

    for (const PeerId member : lobby.members)
        mSockets.Send(member, update);
    SendToClub(lobby.club, Listing(lobbyId, lobby));

    // The exchange yields the old value, so just the first call after OnCreate reports a creation,
    // with the name; later ones send only id and accounts.
    const bool isNew = !std::exchange(lobby.isPublished, true);
    Message news(isNew ? SV_LOBBY_CREATED : SV_LOBBY_UPDATED);
    news.WriteVarUlong(lobbyId);
    if (isNew)
        news.WriteString(lobby.name);
    for (const std::uint32_t account : Accounts(lobby))
        news.WriteVarUlong(account);
    TellClub(lobby.club, news);
}

std::vector<std::uint32_t> Matchmaker::Accounts(const Lobby& lobby) const
{
    std::vector<std::uint32_t> accounts;
    for (const PeerId member : lobby.members)
        accounts.push_back(mClients.at(member).account);
    return accounts;
}

void Matchmaker::TellClub(int club, const Message& message)
{
    for (const std::uint32_t member : ClubMembers(mRealm, club))
        mRealm.push(member, message);
}

// Takes no lock itself, so whoever calls the realm's hook must hold it. Each lobby carries its
// number of accounts, because several may share one message; the news in Announce holds one lobby
// and needs none.
std::optional<Message> Matchmaker::Lobbies(int club) const
{
    Message initial(SV_LOBBY_INITIAL);
    bool any = false;
    for (const auto& [id, lobby] : mLobbies) {
        if (lobby.club != club || club == 0)
            continue;
        any = true;
        const std::vector<std::uint32_t> accounts = Accounts(lobby);
        initial.WriteVarUlong(id).WriteString(lobby.name).WriteByte(static_cast<std::uint8_t>(accounts.size()));
        for (const std::uint32_t account : accounts)
            initial.WriteVarUlong(account);
    }
    return any ? std::optional(std::move(initial)) : std::nullopt;
}

void Matchmaker::SendToClub(int club, const Message& message)
{
    for (const auto& [peer, client] : mClients) {
        if (client.club == club)
            mSockets.Send(peer, message);
    }
}

Message Matchmaker::Listing(std::uint32_t lobbyId, const Lobby& lobby)
{
    Message listing(MMS_LOBBY_PUBLISH);
    listing.WriteVarUlong(lobbyId).WriteString(lobby.name).WriteByte(static_cast<std::uint8_t>(lobby.members.size()));
    if (!lobby.members.empty())
        listing.WriteVarUlong(kDifficulty).WriteVarUlong(lobby.level).WriteVarUlong(lobby.bossId);
    return listing;
}

} // namespace backend
