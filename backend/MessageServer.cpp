/*
 * Runs the message protocol: a peer must get through a hello before its club lines and log batches
 * are accepted. The map of online peers is the login state, which LogIn fills, OnClose empties,
 * and pushes, broadcasts and the realm's isOnline read. The socket callbacks take the realm's lock
 * themselves, whereas Push and Broadcast rely on their caller holding it. Each login also tells
 * the club model that the account is connected, and the close of its last connection takes that
 * back.
 */
#include "backend/MessageServer.h"

#include "backend/Clubs.h"
#include "backend/clubs/Chat.h"
#include "engine/core/Time.h"

namespace backend {
namespace {

using namespace Protocols::MessageServer;

// In seconds, either way: a client clock 3600 seconds off still passes, one 3601 seconds off is
// refused.
constexpr std::int64_t kClockTolerance = 3600;
constexpr int kVersionParts = 4;
constexpr int kRemoteLoggingFeature = 2;

Error ErrorFor(ClubChat::Refused refused)
{
    switch (refused) {
    case ClubChat::Refused::NoClub: return ERROR_NOGUILD;
    case ClubChat::Refused::Empty: return ERROR_EMPTYMSG;
    case ClubChat::Refused::AgeRestricted: return ERROR_PERMISSION;
    }
    return ERROR_INTERNAL;
}

} // namespace

MessageServer::MessageServer(Realm& realm, Api& api, const Identity& identity, std::uint16_t port)
    : mRealm(realm), mApi(api), mSockets({.port = port,
                                          .identity = identity,
                                          .onMessage = std::bind_front(&MessageServer::OnMessage, this),
                                          .onClose = std::bind_front(&MessageServer::OnClose, this),
                                          .limits = {.admission = SocketServer::kLoginTime}})
{
    // The realm's hooks are set before the sockets start, so the first message already finds them
    // in place.
    mRealm.push = std::bind_front(&MessageServer::Push, this);
    mRealm.isOnline = [this](std::uint32_t accountId) {
        return std::ranges::count(mOnline, accountId, &decltype(mOnline)::value_type::second) > 0;
    };
    mSockets.Start();
}

void MessageServer::Push(std::uint32_t accountId, const Message& message)
{
    // The map is keyed by peer, so finding an account means a full pass, and each of its
    // connections gets the message.
    for (const auto& [peer, account] : mOnline) {
        if (account == accountId)
            mSockets.Send(peer, message);
    }
}

int MessageServer::Broadcast(const Message::Bytes& bytes)
{
    for (const auto& [peer, account] : mOnline)
        mSockets.SendBytes(peer, bytes);
    return static_cast<int>(mOnline.size());
}

void MessageServer::Refuse(PeerId peer, Error error)
{
    // This only sends the error; it does not close the connection, and the peer's login state
    // stays as it was.
    mSockets.Send(peer, Message(SV_ERROR).WriteByte(error));
}

void MessageServer::OnClose(PeerId peer)
{
    const std::scoped_lock lock(mRealm.mutex);
    // A peer that never logged in has no entry, and its close changes nothing.
    const auto closed = mOnline.find(peer);
    if (closed == mOnline.end())
        return;
    const std::uint32_t account = closed->second;
    mOnline.erase(closed);
    // The closed peer is erased first, so this looks only at the others. After a reconnect the
    // newer connection keeps the account marked as connected.
    if (!std::ranges::any_of(mOnline, [account](const auto& online) { return online.second == account; }))
        mRealm.clubs.SetConnected(account, false);
}

void MessageServer::OnMessage(PeerId peer, Message& message)
{
    const std::scoped_lock lock(mRealm.mutex);
    // The journal reads from a copy, which leaves the original's reading position at the start for
    // the handlers below.
    received.Add(Message(message).ReadBuffer(message.Length()));

    const std::uint8_t code = message.ReadByte();
    if (code == CL_NOP)
        return;
    // Before login only a hello is accepted. After it a second hello falls to the default case
    // below and is refused as invalid.
    if (!mOnline.contains(peer))
        return code == CL_HELLO ? OnHello(peer, message) : Refuse(peer, ERROR_AUTH);
    switch (code) {
    case CL_GUILD_MSG: return OnClubLine(peer, message);
    case CL_LOG: return OnLog(peer, message);
    default: return Refuse(peer, ERROR_INVALID);
    }
}

void MessageServer::OnHello(PeerId peer, Message& hello)
{
    if (cannedHelloAnswer) {
        // It stands for whatever the test has the server say, and so does the connection's life after it.
        mSockets.Admit(peer);
        for (const Message& message : *cannedHelloAnswer)
            mSockets.Send(peer, message);
        return;
    }
    if (hello.ReadByte() != VERSION)
        return Refuse(peer, ERROR_VERSION);
    if (!std::ranges::equal(hello.ReadBuffer(kGameId.size()), kGameId))
        return Refuse(peer, ERROR_GAMEID);
    // The fields have to be read in wire order, so the version parts are consumed although their
    // values are not used.
    for (int part = 0; part < kVersionParts; ++part)
        hello.ReadVarUlong();
    const std::string deviceId = hello.ReadString();
    const std::int64_t clientTime = hello.ReadTimestamp();
    if (hello.UnreadBytes() != 0)
        hello.ReadString(); // The push token: there is no push service here.
    hello.FinishReading();

    if (!IsId(deviceId))
        return Refuse(peer, ERROR_AUTH);
    if (std::abs(clientTime - engine::Time::UtcNow().UnixSeconds()) > kClockTolerance)
        return Refuse(peer, ERROR_TIMEWARP);
    // Known devices never reach the limiter, because the lookup comes first. Only a hello that
    // would create an account uses up one of the 30 allowed per minute.
    if (!mRealm.accounts.FindByDevice(deviceId) && !mNewAccounts.Take())
        return Refuse(peer, ERROR_INTERNAL);
    // The hello itself is acknowledged here; the outcome of the login follows as a separate
    // SV_AUTH message.
    mSockets.Send(peer, Message(SV_OK));
    LogIn(peer, deviceId);
}

void MessageServer::LogIn(PeerId peer, const std::string& deviceId)
{
    Account account = mApi.FindOrCreateAccount(deviceId);
    const HttpAnswer answer = mApi.Login(account);

    Message auth(SV_AUTH);
    // The status and body go out even when the login is refused. The two numbers after them are
    // added only for status 200, so a reader must look at the status first.
    auth.WriteVarLong(answer.status).WriteString(answer.body);
    if (answer.status == 200) {
        auth.WriteVarUlong(mRealm.design.BossOfTheDay(engine::Time::UtcNow())).WriteVarUlong(0);
        // The peer is entered before it is admitted, so when the account's earlier connection
        // closes, OnClose finds this one and leaves the club's connected state alone.
        mOnline[peer] = account.id;
        // A relog or a reconnect takes the place of the account's earlier connection.
        mSockets.Admit(peer, account.id);
    }
    mSockets.Send(peer, auth);
    // Everything from here on is sent after the login answer, so the client knows that it is
    // logged in before lobbies and news arrive.
    if (answer.status == 200) {
        mRealm.clubs.SetConnected(account.id, true);
        if (const std::optional<Message> lobbies = mRealm.lobbiesOf(ClubOf(mRealm, account)))
            mSockets.Send(peer, *lobbies);
        for (const Message& news : newsAfterLogin)
            mSockets.Send(peer, news);
    }
}

void MessageServer::OnClubLine(PeerId peer, Message& line)
{
    const std::string text = line.ReadString();
    line.FinishReading();
    // OnMessage dispatches here only for peers in the map, so the lookup cannot fail.
    const auto posted = ClubChat::Post(mRealm, mOnline.at(peer), text);
    if (const auto* refused = std::get_if<ClubChat::Refused>(&posted))
        return Refuse(peer, ErrorFor(*refused));
    const std::uint64_t id = std::get<std::uint64_t>(posted);
    // Both replies carry the id of the posted line: first the acknowledgement, then its delivery
    // status.
    mSockets.Send(peer, Message(SV_OK).WriteVarUlong(id));
    mSockets.Send(peer, Message(SV_GUILD_MSTATUS).WriteVarUlong(id).WriteVarLong(200));
}

void MessageServer::OnLog(PeerId peer, Message& batch)
{
    // The lines are checked and dropped: the client's own log is on the same machine.
    for (std::uint64_t left = batch.ReadVarUlong(); left > 0; --left) {
        for (int text = 0; text < 3; ++text)
            batch.ReadString();
        batch.ReadTimestamp();
    }
    batch.FinishReading();
    // Permission is judged only after the whole batch has been read, from the stored account, so a
    // feature granted since login counts at once.
    if (!mRealm.accounts.Find(mOnline.at(peer)).value().features.contains(kRemoteLoggingFeature))
        return Refuse(peer, ERROR_PERMISSION);
    mSockets.Send(peer, Message(SV_OK));
}

} // namespace backend
