// The link to the match manager, and the match that it asks for.

#include "multiplayer/ManagerClient.h"

#include "app/Application.h"
#include "app/Game.h"
#include "app/GameVersion.h"
#include "battle/flow/BattleContext.h"
#include "battle/flow/PlayerMan.h"
#include "content/FileMan.h"
#include "content/design/ConstValues.h"
#include "content/design/HeroValues.h"
#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "online/wire/ManagerProtocol.h"
#include "online/wire/Protocols.h"
#include "online/wire/Session.h"
#include "platform/Settings.h"

#include <unistd.h>

using namespace Protocols::Manager;
using namespace Protocols::Common;

namespace {

// Seconds between status updates, and below it between statistics lines in the log.
constexpr float kUpdateInterval = 120;
constexpr float kStatsInterval = 10;

float Now()
{
    return static_cast<float>(Time::UnscaledNow());
}

int ReadInt(Message& message)
{
    return static_cast<int>(message.ReadVarUint());
}

// The reads follow the wire order: id, key, user data, then exactly HERO_MAX hero ids with no
// count before them. Changing the order would misread the rest of the message.
std::shared_ptr<PlayerData> ReadPlayer(Message& message)
{
    auto player = std::make_shared<PlayerData>();
    player->mId = message.ReadVarUint();
    player->mKey = message.ReadBuffer(MATCH_KEY_SIZE);
    player->mUserData = message.ReadString();
    for (int slot = 0; slot < HERO_MAX; ++slot)
        player->mHeroes.push_back(ReadInt(message));
    Log::Info(Format("ManagerClient: Received player {0}", player->mId));
    return player;
}

// Sets only the heroes. The id and key keep their defaults, which mark a computer player to
// SpawnPlayers and VerifyClient.
std::shared_ptr<PlayerData> MakeFiller()
{
    auto filler = std::make_shared<PlayerData>();
    for (const SQL::Heroes& hero : HeroValues::self->GetRandom(HERO_MAX))
        filler->mHeroes.push_back(hero.Id);
    return filler;
}

bool HasGameLoaded()
{
    return FileMan::self && FileMan::self->AllBundlesDownloaded() && Game::self &&
           Game::self->State() == Game::kState::Game;
}

} // namespace

void ManagerClient::Init()
{
    // The instance lives in the function, so self stays null until the first call, and later calls
    // assign the same object again.
    static Lazy<ManagerClient> instance;
    self = instance.Get();
}

ManagerClient::ManagerClient() : mLastFrameTime(Now()) {}

ManagerClient::~ManagerClient()
{
    // Ends the session while the members that its callbacks use still exist; they are destroyed
    // after this body.
    DropSession();
}

std::string ManagerClient::ErrorString(std::uint8_t code)
{
    switch (code) {
    case ERROR_INVALID: return "Generic Error";
    case ERROR_GAMEID: return "Wrong game ID";
    case ERROR_INTERNAL: return "Internal server error";
    case ERROR_VERSION: return "Wrong protocol version";
    default: return Format("Unknown error code ({0})", int{code});
    }
}

// The connection

void ManagerClient::Connect()
{
    const auto lock = Lock();
    Log::Info("ManagerClient: Connecting");
    // Stays false until the hello is answered, which holds back status updates on a link that is
    // open but not yet accepted.
    mReady = false;
    // Tells OnDisconnect that a lost link is to be opened again.
    mActive = true;
    const platform::Settings& settings = platform::Settings::Current();
    InitSession(MakeSession(false), settings.managerHost, settings.managerPort);
}

void ManagerClient::Disconnect(bool deactivate)
{
    CloseSession(deactivate);
}

void ManagerClient::OnConnect()
{
    Log::Info("ManagerClient: Connected");
    mConnected = true;
    mReconnectDelay = 0;

    const GameVersion::Number& version = GameVersion::Version;
    Message hello(CL_HELLO);
    hello.WriteByte(VERSION).WriteBuffer(GameVersion::GameId()).WriteUshort(static_cast<std::uint16_t>(getpid()));
    hello.WriteString(Format("{0}.{1}.{2}.{3}", version.Major, version.Minor, version.Build, version.Revision));
    // The reply handler is handed over before receiving starts, so the answer finds it waiting.
    SendRequest(hello, std::bind_front(&ManagerClient::OnHelloReply, this));
    mSession->Receive();
}

void ManagerClient::OnHelloReply(std::uint8_t code, Message& reply)
{
    Log::Info(Format("Handle_Hello {0}", reply.UnreadBytes()));
    if (code == SV_ERROR) {
        Log::Error(Format("ManagerClient: Hello Error: {0}", ErrorString(reply.ReadByte())));
        // Goes through OnError, which disconnects without deactivating, so a refused hello leads
        // to another attempt later.
        return OnError();
    }
    Log::Info("ManagerClient: Connected to server successfully");
    mMatchID = reply.ReadString();
    Log::Info("Match ID: " + mMatchID);
    mReady = true;
    // Makes the first update due at once instead of after a full interval.
    mNextUpdate = 0;
}

void ManagerClient::OnDisconnect()
{
    Log::Info("ManagerClient: Disconnected");
    mConnected = false;
    mReady = false;
    // Replies to requests sent on the old link can no longer arrive, so their handlers go too.
    mHandlers.clear();
    // Left waiting, they would take the keys of later requests.
    while (!mProxyCallbacks.empty())
        FailProxyRequest("Disconnected from the match manager");
    // Only starts the countdown; FrameUpdate runs it down on the main thread and connects.
    if (mActive)
        mReconnectDelay = kReconnectDelay;
}

void ManagerClient::OnError()
{
    Log::Info("ManagerClient: OnError called, disconnecting");
    Disconnect(false);
}

void ManagerClient::OnReceive(Message& message)
{
    switch (const std::uint8_t code = message.ReadByte()) {
    case SV_OK:
    case SV_ERROR:
        // An answer that no request waits for is logged and dropped, and the FinishReading at the
        // end is skipped.
        if (!DispatchReply(code, message))
            return Log::Warning("Ignoring unexpected message server response");
        break;
    case SV_SHUTDOWN:
        Log::Info("ManagerClient: Received shutdown request");
        // Only noted here. FrameUpdate quits once no match is running, so a battle in progress can
        // end.
        mShutdown = true;
        break;
    case SV_PREPARE: OnPrepare(message); break;
    case SV_CANCEL:
        Log::Info("ManagerClient: Received cancel request");
        mCancel = true;
        // Now, so that a prepare that follows before the next frame is not lost with the cancelled match.
        mPrepare.reset();
        // From here on VerifyClient finds no expected player, so clients of the cancelled match
        // are refused before the next frame.
        mPlayers.clear();
        break;
    case SV_PROXY: OnProxyAnswer(message); break;
    default: Log::Error(Format("Error processing server manager response: Unknown code {0}", int{code}));
    }
    message.FinishReading();
}

void ManagerClient::OnPrepare(Message& message)
{
    // Braces guarantee that the three reads run from left to right, matching the wire order of
    // level, boss and total hero levels. Arguments in parentheses would carry no such guarantee.
    PrepareRequest request{ReadInt(message), ReadInt(message), ReadInt(message)};
    Log::Info(Format("ManagerClient: Received prepare request l:{0}, b:{1}", request.level, request.bossId));
    const int count = message.ReadByte();
    // Checked before the players are read, so an oversized count costs no reads or allocations.
    if (count > LOBBY_MAX)
        throw MessageException("Too many players given in SV_PREPARE");
    for (int i = 0; i < count; ++i)
        request.players.push_back(ReadPlayer(message));
    // The owner is an index into the players just read. An index outside the list means no owner:
    // with 2 players, 0 or 1 names one and 2 or more names none.
    if (const int owner = message.ReadByte(); owner < count)
        request.players[owner]->mIsOwner = true;
    // Finishes before the request is stored, so if this throws, mPrepare keeps what it held.
    message.FinishReading();
    mPrepare = std::move(request);
}

// Requests

void ManagerClient::Report(const Message& request, const std::string& name)
{
    // The name is captured by value because the reply comes after the caller has returned.
    SendRequest(request, [name](std::uint8_t code, Message& reply) {
        Log::Info(Format("Handle_{0} {1}", name, reply.UnreadBytes()));
        if (code == SV_ERROR)
            Log::Error(Format("ManagerClient: {0} Error: {1}", name, ErrorString(reply.ReadByte())));
    });
    Log::Info("Enqueued Handle_" + name);
}

void ManagerClient::SendUpdate()
{
    // FrameUpdate calls this while it already holds the lock, so the lock must allow the same
    // thread to take it again.
    const auto lock = Lock();
    // Returns without moving mNextUpdate, so the update stays due and is tried each frame until
    // the game has loaded.
    if (!mConnected || !HasGameLoaded())
        return;
    // -1 reports that no frame has been counted since the last update. Otherwise it is frames over
    // seconds: 7200 frames in 120 seconds give 60.
    double framesPerSecond = -1;
    if (mFrameCount > 0) {
        framesPerSecond = mFrameCount / static_cast<double>(mTotalDeltas);
        Log::Info(Format("FPS {0}", framesPerSecond));
    }
    Message update(CL_UPDATE);
    // One byte carries two facts: whether a match runs, and whether a shutdown is pending.
    update.WriteByte((IsInMatch() ? SS_ACTIVE : SS_IDLE) | (mShutdown ? SS_SHUTDOWN : SS_NONE));
    update.WriteByte(static_cast<std::uint8_t>(NetMan::self->PlayerCount())).WriteDouble(framesPerSecond);
    Report(update, "Update");
    mNextUpdate = Now() + kUpdateInterval;
    // Both totals restart together, since the frame rate and the average frame time are quotients
    // of the two.
    mFrameCount = 0;
    mTotalDeltas = 0;
}

void ManagerClient::SendMatch(std::uint16_t port)
{
    Log::Info(Format("Sending match result: {0}", port));
    Report(Message(CL_MATCH).WriteUshort(port), "Match");
}

// The frame

void ManagerClient::FrameUpdate()
{
    // Held for the whole frame, so the notes left by the socket thread don't change between the
    // steps below.
    const auto lock = Lock();
    if (mShutdown && !IsInMatch()) {
        Log::Info("ManagerClient: Quitting");
        Application::Quit();
    }
    // The exchange clears the flag as it reads it, so one request cancels once. It runs before the
    // prepare below, so a cancel and a new prepare from the same frame end the old match and then
    // start the new one.
    if (std::exchange(mCancel, false))
        CancelMatch();
    if (mReconnectDelay > 0) {
        mReconnectDelay -= Time::Delta();
        if (mReconnectDelay <= 0)
            Connect();
        // While the link is down the rest of the frame is skipped: no match is prepared, no frame
        // counted and no finished request handled. This also holds for the frame that connects.
        return;
    }

    // A prepare that arrives before NetMan exists stays in mPrepare and is taken up in a later
    // frame. The exchange empties it so that it runs once.
    if (mPrepare && NetMan::self)
        PrepareMatch(*std::exchange(mPrepare, std::nullopt));
    CountFrame();
    if (mReady && Now() > mNextUpdate)
        SendUpdate();
    // The finished requests are moved out first, so a callback that leads to new entries does not
    // change the list being walked.
    for (const ServerWebRequest& request : std::exchange(mCompletedRequests, {}))
        Contained([&] { request.ProcessResponse(); });
}

void ManagerClient::CancelMatch()
{
    Log::Info("ManagerClient:  Game server is cancelling the match");
    if (NetMan::self)
        NetMan::self->CancelMatch();
    mIsMatchActive = false;
    // Makes the changed status due now instead of up to 120 seconds later.
    mNextUpdate = 0;
}

void ManagerClient::PrepareMatch(PrepareRequest request)
{
    // The fillers and the cap come from the design database, which the socket thread must not touch.
    mPlayers = std::move(request.players);
    // Fills the lobby behind the announced players. If LOBBY_MAX were 4, three announced players
    // would get one filler.
    while (std::ssize(mPlayers) < LOBBY_MAX)
        mPlayers.push_back(MakeFiller());
    // Caps the level from above only. With a MaxMp() of 50, a request for 60 plays at 50 and one
    // for 30 stays at 30.
    mLevel = std::min(request.level, ConstValues::MaxMp());
    mBossId = request.bossId;
    mTotalHeroLevels = request.totalHeroLevels;

    const std::uint16_t port = NetMan::self->PrepareMatch();
    Log::Info(Format("ManagerClient: Game server is listening on port {0}", port));
    // The port is known only once NetMan has prepared the match, so the report to the manager has
    // to follow it.
    SendMatch(port);
    mIsMatchActive = true;
    mNextUpdate = 0;
    mListenTime = Now();
    SpawnPlayers();
}

void ManagerClient::SpawnPlayers()
{
    Log::Warning(Format("Preparing multiplayer match with {0} players", mPlayers.size()));
    // The team index is the position in mPlayers, so announced players get the lowest indexes and
    // fillers the ones after them.
    for (int teamIndex = 0; const auto& data : mPlayers) {
        NetPlayer& player = NetMan::CreateNetPlayer(teamIndex++);
        player.SetData(data);
        player.SetUserId(data->mId);
        NetMan::self->Spawn(player);
        // Real accounts are registered under their id so that they can be found by it. Fillers
        // share one id, so they are marked as AI and not registered here.
        if (data->mId != INVALID_ACCOUNT) {
            NetMan::self->AddNetPlayer(data->mId, &player);
        } else {
            player.SetIsAI(true);
            PlayerMan::self->SetIsAIAdded(true);
        }
    }
}

void ManagerClient::NextLevel(int addLevels)
{
    // Uses the same cap as PrepareMatch: level 48 plus 5 with a MaxMp() of 50 gives 50.
    mLevel = std::min(mLevel + addLevels, ConstValues::MaxMp());
}

void ManagerClient::CountFrame()
{
    // The exchange stores the new time and returns the old one, so this is the time since the
    // previous call.
    const float frameTime = Now() - std::exchange(mLastFrameTime, Now());
    ++mFrameCount;
    mTotalDeltas += frameTime;
    mHighestFrameTime = std::max(mHighestFrameTime, frameTime);
    if (Now() <= mNextStats)
        return;
    if (mIsMatchActive)
        Log::Info(Statistics());
    // The peak covers one 10 second window, while the frame count and total behind the average run
    // on until SendUpdate resets them.
    mHighestFrameTime = 0;
    mNextStats = Now() + kStatsInterval;
}

// Divides by mFrameCount, so at least one frame must have been counted; CountFrame adds the
// current frame before it calls this.
std::string ManagerClient::Statistics() const
{
    int humans = 0;
    int bots = 0;
    PlayerMan::self->GetPlayerStats(humans, bots);
    std::string text = Format("== MATCH players:{0} bots:{1} average_latency:{2} highest_latency:{3} "
                              "average_frame_time:{4} highest_frame_time:{5} ==",
                              humans, bots, PlayerMan::self->AverageLatency(), PlayerMan::self->HighestLatency(),
                              mTotalDeltas / static_cast<float>(mFrameCount), mHighestFrameTime);
    for (const NetPlayer* player : NetMan::self->NetPlayers()) {
        // Each pass puts the text so far in as {0} and adds a line for one player. The format for
        // AI players names no latency, so the last two arguments go unused there.
        text = Format(player->IsAI() ? "{0}\n==         player:{1} <DISCONNECTED> =="
                                     : "{0}\n==         player:{1} average_latency: {2} highest_latency:{3} ==",
                      text, player->NetId(), player->Latency(), player->HighestLatency());
    }
    return text;
}
