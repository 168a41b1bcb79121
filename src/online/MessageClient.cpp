// The life of the connection: the hello, the keep-alive, the back-off and the remote log.

#include "online/MessageClient.h"

#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "online/LoginOperation.h"
#include "online/Shortcuts.h"
#include "online/wire/Protocols.h"
#include "online/wire/Session.h"
#include "store/ads/AdsManager.h"

using namespace Protocols::MessageServer;

namespace {

/// Only the drops of the last five minutes lengthen the back-off.
constexpr float kBackoffWindow = 300.0f;
// Stops the doubling at 2^8 = 256, which the random factor turns into 128 to 256 seconds.
constexpr std::size_t kMostDoublings = 8;

} // namespace

void MessageClient::Init()
{
    // A second call changes nothing, so the ad verification is registered once.
    if (self)
        return;
    static Lazy<MessageClient> instance;
    self = instance.Get();
    AdsManager::self->RegisterVerifyAd();
}

// A generator of its own, because the game's belongs to the main thread.
MessageClient::MessageClient() : mRandom(static_cast<unsigned>(Random::Range(0, std::numeric_limits<int>::max()))) {}

MessageClient::~MessageClient()
{
    DropSession();
}

void MessageClient::SetDeviceID(std::string id)
{
    const auto lock = Lock();
    mDeviceID = std::move(id);
}

void MessageClient::SetFirebaseToken(std::string token)
{
    const auto lock = Lock();
    mFirebaseToken = std::move(token);
}

void MessageClient::_Log(std::string_view text) const
{
    LogManager::InfoFormat(LogTypes::Message, "{0} isCon{1}\n", text, mActive ? "1" : "0");
}

float MessageClient::NextRandom()
{
    // A float holds every integer below 2^24 exactly, so the quotient is at least 0 and never
    // rounds up to 1.
    constexpr int kSteps = 1 << 24;
    return static_cast<float>(mRandom() % kSteps) / kSteps;
}

void MessageClient::Connect(OnAuthenticate callback)
{
    const auto lock = Lock();
    // The old session is closed before the new callback is stored, because OnDisconnect answers
    // whichever callback it finds.
    if (mConnected || mAuthCallback)
        Disconnect(true);
    mAuthCallback = std::move(callback);
    // Without a host the login is answered like a dropped connection, and still through the
    // deferred queue rather than from inside this call.
    if (GameVersion::MessageHost().empty())
        return FinishLogin(LoginResponse::FromDisconnect());

    _Log("Connecting");
    InitSession(MakeSession(GameVersion::MessageHostTLS()), GameVersion::MessageHost(), GameVersion::MessagePort());
    mReady = false;
    mActive = false;
    // Cancels a countdown that is still running, which would otherwise start another login on top
    // of this one.
    mReconnectDelay = 0;
}

void MessageClient::Disconnect(bool deactivate)
{
    CloseSession(deactivate);
}

Message MessageClient::MakeHello() const
{
    Message hello(CL_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(GameVersion::GameId());
    const GameVersion::Number& version = GameVersion::Version;
    for (const int part : {version.Major, version.Minor, version.Build, version.Revision})
        hello.WriteVarUlong(part);
    hello.WriteString(mDeviceID).WriteTimestamp(Time::UtcNow().UnixSeconds());
    // The token comes last, so leaving it out shifts no other field.
    if (!mFirebaseToken.empty())
        hello.WriteString(mFirebaseToken);
    return hello;
}

void MessageClient::OnConnect()
{
    _Log("Connected");
    try {
        SendRequest(MakeHello(), std::bind_front(&MessageClient::Handle_Hello, this));
        mSession->Receive();
    } catch (const std::exception& error) {
        Log::Error(Format("MessageClient: Error sending hello: {0}", error.what()));
        OnError();
    }
    // From here on a drop makes OnDisconnect schedule a reconnect.
    mActive = true;
    ClearGuildMessages();
    // A login that never applied its data holds no news back from the next.
    LoginDataApplied();
}

void MessageClient::Handle_Hello(std::uint8_t code, Message& message)
{
    if (code == SV_OK)
        return; // The result of the login follows in SV_AUTH.

    LoginResponse response = LoginResponse::FromError(message.ReadByte());
    // The timestamp is read for a downtime refusal alone; the other errors leave the wait at 0.
    if (response.MessageError == ERROR_DOWNTIME)
        response.mRetryAfter = message.ReadTimestamp();
    // A build that is already in testing gets a plain refusal, so the switch cannot repeat itself
    // endlessly.
    if (response.MessageError == ERROR_TESTING && !GameVersion::Testing()) {
        LogManager::Error(LogTypes::Message, "Message server sent testing response");
        GameVersion::SetTesting(true);
        response.SwitchedServers = true;
    }
    // The order matters. Answering first uses up the callback, so OnDisconnect cannot replace the
    // refusal with a plain disconnect. Clearing mActive before OnError keeps OnDisconnect from
    // starting the back-off for a login that the server refused.
    FinishLogin(std::move(response));
    mActive = false;
    OnError();
}

void MessageClient::FinishLogin(LoginResponse response)
{
    // Taking the callback out of the member limits each Connect to one answer; later calls find it
    // empty and do nothing. It is deferred so that it runs with the other queued actions of
    // FrameUpdate, not in the middle of session handling.
    if (mAuthCallback)
        Defer(std::bind_front(std::exchange(mAuthCallback, nullptr), std::move(response)));
}

void MessageClient::OnError()
{
    _Log("Connection error");
    Disconnect(false);
}

void MessageClient::OnDisconnect()
{
    _Log("Disconnected");
    // Fails a login that is still waiting; one that has been answered is not affected.
    FinishLogin(LoginResponse::FromDisconnect());
    mHandlers.clear();
    // A log batch that was sent but not acknowledged goes back in the queue for the next
    // connection.
    mRemoteLog.RequeuePendingBatch();
    mReady = false;
    mConnected = false;
    mHasNewMsg = true;
    // After the news that came before the drop, which would otherwise fill these again.
    Defer([this] {
        mLobbies.clear();
        if (Online::Account())
            Online::Account()->ClearGuildMembersOnline();
    });
    if (mActive)
        mReconnectDelay = GetReconnectDelay();
}

float MessageClient::GetReconnectDelay()
{
    // OnReconnect already holds the lock when it calls this, so the lock has to admit the same
    // thread twice.
    const auto lock = Lock();
    // A countdown that is under way is kept, so one outage reported twice neither restarts it nor
    // counts as two drops.
    if (mReconnectDelay > 0)
        return mReconnectDelay;

    const float now = Game::AppTime();
    std::erase_if(mReconnections, [now](float time) { return time < now - kBackoffWindow; });
    // Counted before the present drop is added. With none recent the delay is 1 * 0.5 * (1 to 2),
    // or 0.5 to 1 second; with three it is 8 * 0.5 * (1 to 2), or 4 to 8 seconds, plus
    // kReconnectDelay. The random part spreads out clients that lost the server at the same
    // moment.
    const std::size_t recent = mReconnections.size();
    float delay = static_cast<float>(1 << std::min(recent, kMostDoublings)) * 0.5f * (1 + NextRandom());
    if (recent > 0)
        delay += kReconnectDelay;
    mReconnections.push_back(now);
    LogManager::InfoFormat(LogTypes::Message, "New reconnect delay: {0}", delay);
    return delay;
}

void MessageClient::OnReconnect(const LoginResponse& response)
{
    const auto lock = Lock();
    // Any result but success schedules another try, a duplicate login included. After a success
    // the delay stays at the 0 that Connect gave it.
    if (!response.Success)
        mReconnectDelay = GetReconnectDelay();
}

void MessageClient::CountDownToReconnect()
{
    // 0 or less means that no reconnect is pending, which also makes an expired countdown fire
    // just once.
    if (mReconnectDelay <= 0)
        return;
    mReconnectDelay -= Time::Delta();
    if (mReconnectDelay > 0)
        return;
    LogManager::Info(LogTypes::Message, "Triggering reconnect");
    // A reconnect is a whole login operation, which in turn calls Connect. It skips no tutorial,
    // asks for no passive progression and forces no content reload.
    OperationsManager::self->Enqueue<LoginOperation>(Guard(this, &MessageClient::OnReconnect), std::nullopt, false,
                                                     false);
}

void MessageClient::FrameUpdate()
{
    const auto lock = Lock();
    // A login whose data no operation is left to apply holds no news back.
    if (mNewsAfterLogin && !mAuthCallback && !LoginOperation::InProgress())
        LoginDataApplied();
    // Runs before the countdown, so a delay set by a failed login's callback starts to run in the
    // same frame.
    RunDeferredActions();
    CountDownToReconnect();
    if (mReady && Online::IsInClub())
        UpdateClub();
    if (mReady && SilentFor(kKeepaliveInterval))
        Send(Message(CL_NOP));
    DrainQueues();
}

void MessageClient::FlushLogs()
{
    const auto lock = Lock();
    // While disconnected no batch is taken, and the lines stay queued. One that is sent remains
    // pending until Handle_Log or OnDisconnect settles it.
    if (std::optional<Message> batch = mConnected ? mRemoteLog.TakeBatch() : std::nullopt)
        SendRequest(std::move(*batch), std::bind_front(&MessageClient::Handle_Log, this));
}

void MessageClient::Handle_Log(std::uint8_t code, Message& message)
{
    if (!mRemoteLog.HasPendingBatch())
        return Log::Error("Received unexpected response to CL_LOG, ignoring");
    if (code == SV_OK)
        return mRemoteLog.DropPendingBatch();

    const std::uint8_t error = message.ReadByte();
    // Without permission a retry would be refused again, so the batch is dropped and remote
    // logging is turned off. After other errors the batch is queued again for a later flush.
    if (error == ERROR_PERMISSION) {
        mRemoteLog.DropPendingBatch();
        Defer([this] { SetRemoteLogging(false); });
    } else {
        mRemoteLog.RequeuePendingBatch();
    }
    Log::Error(Format("MessageClient: Received log error: {0}", error));
}

std::string MessageClient::RegisterAdVerifyCallback(AdVerifyDelegate callback)
{
    const auto lock = Lock();
    // The token is the raised counter in hexadecimal, so 26 gives "1A". Raising it under the lock
    // keeps two callers from getting the same token.
    const std::string token = Format("{0:X}", ++mNextAdID);
    mAdVerifyDict[token] = std::move(callback);
    return token;
}
