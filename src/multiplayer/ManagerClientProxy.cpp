// Web requests that the match manager makes for a game server. Each is answered twice: with a key, then with a result.

#include "multiplayer/ManagerClient.h"

#include "multiplayer/NetMan.h"
#include "multiplayer/NetPlayer.h"
#include "online/wire/ManagerProtocol.h"
#include "online/wire/Session.h"

using namespace Protocols::Manager;

namespace {

using Form = std::vector<std::pair<std::string, std::int64_t>>;

// Reports a finished match through the manager and hands the web answer back to the caller.
// ProxyMultiplayerComplete queues the callback and sends the form. The manager's first reply makes
// OnProxyReply take the oldest callback and file it under the key it reads; OnProxyAnswer later
// finds the request by that key and moves it to the completed list. An error in the first reply
// completes the request at once. Callbacks are matched to first replies by order alone, so both
// must keep the same sequence.
Form MatchReport(int bossId, bool victory, int progressionLevel, int rewardLevel)
{
    // After a defeat, a boss beaten earlier in the match is reported as the win.
    const bool hasProgression = progressionLevel >= 0;
    // A defeat with progressionLevel 4 gives outcome 1, while a defeat with -1 gives outcome 0.
    Form form{{"boss_id", bossId}, {"boss_level", rewardLevel}, {"outcome", victory || hasProgression}};
    // The index advances only for players that are AI, so the names have no gaps: a human followed
    // by two AIs gives disconnects[0] and disconnects[1].
    for (int departed = 0; const NetPlayer* player : NetMan::self->NetPlayers()) {
        if (player->IsAI())
            form.emplace_back(Format("disconnects[{0}]", departed++), player->UserId());
    }
    // A victory with a negative progressionLevel adds neither field.
    if (hasProgression)
        form.emplace_back("progression_level", progressionLevel);
    else if (!victory)
        form.emplace_back("defeated_progression", 0);
    return form;
}

void LogOutcome(bool victory, int level, int progressionLevel)
{
    const bool hasProgression = progressionLevel >= 0;
    Log::Info(Format("Victory: {0}, Has Progression: {1}", victory, hasProgression));
    Log::Info(Format("Has Defeated Progression {0}", !victory && !hasProgression));
    if (victory || !hasProgression)
        Log::Info(Format("{0} only battle at level {1}, sending progression for that level", victory ? "Won" : "Lost",
                         level));
    else
        Log::Info(Format("Lost last battle at level {0}, sending prior win at level {1}", level, progressionLevel));
    if (!victory && !hasProgression)
        Log::Info("Defeated Progression Level: 0");
}

} // namespace

void ServerWebRequest::StoreResponse(int httpCode, std::string body)
{
    mCode = httpCode;
    mText = std::move(body);
}

void ServerWebRequest::StoreError(std::string error)
{
    // Resets the code to 0 and the text to empty, so the request carries nothing but the error.
    StoreResponse(0, {});
    mError = std::move(error);
}

// The callback runs after a failure too, so it has to check the request itself. An empty callback
// is allowed.
void ServerWebRequest::ProcessResponse() const
{
    if (!IsOK())
        Log::Error(Format("ServerWebRequest {0}, {1}\n{2}", mCode, mError, mText));
    if (mCallback)
        mCallback(*this);
}

// False means the callback was not queued and will not be called. True says only that the request
// was queued, not that it succeeded.
bool ManagerClient::ProxyMultiplayerComplete(int bossId, bool victory, int progressionLevel, int rewardLevel,
                                             WebRequestCallback callback)
{
    const auto lock = Lock();
    if (!mSession)
        return false;
    if (!mSession->CanSend()) {
        Log::Error("Failed to send proxy multiplayer-complete: not connected");
        return false;
    }
    LogOutcome(victory, mLevel, progressionLevel);

    const Form form = MatchReport(bossId, victory, progressionLevel, rewardLevel);
    Message request(CL_PROXY);
    request.WriteString("multiplayer-complete").WriteByte(PROXYFLAG_POST | PROXYFLAG_ADDUSERS).WriteByte(0);
    // The count precedes the pairs and takes one byte, so the form must stay below 256 entries.
    request.WriteByte(static_cast<std::uint8_t>(form.size()));
    for (const auto& [name, value] : form)
        request.WriteString(name).WriteString(std::to_string(value));

    // Queued before sending, so that OnProxyReply finds it however soon the reply comes.
    mProxyCallbacks.push_back(std::move(callback));
    SendRequest(request, std::bind_front(&ManagerClient::OnProxyReply, this));
    Log::Info("Enqueued Handle_Proxy");
    return true;
}

// The queue must not be empty, which OnProxyReply checks before calling.
void ManagerClient::FailProxyRequest(std::string error)
{
    mCompletedRequests.emplace_back(std::move(mProxyCallbacks.front())).StoreError(std::move(error));
    mProxyCallbacks.pop_front();
}

// Every handler of this kind was queued with a callback, and a disconnect takes both away.
void ManagerClient::OnProxyReply(std::uint8_t code, Message& reply)
{
    Log::Info(Format("Handle_Proxy {0}", reply.UnreadBytes()));
    if (code == SV_ERROR) {
        std::string error = ErrorString(reply.ReadByte());
        Log::Error(Format("ManagerClient: Results Error: {0}", error));
        if (mProxyCallbacks.empty())
            return Log::Error("Ignoring unexpected web proxy response");
        return FailProxyRequest(std::move(error));
    }
    if (mProxyCallbacks.empty())
        return Log::Error("Ignoring unexpected web proxy response");
    const std::uint32_t key = reply.ReadVarUint();
    // If a key is repeated, the new request replaces the one still waiting under it.
    mRequests.insert_or_assign(key, ServerWebRequest(std::move(mProxyCallbacks.front())));
    mProxyCallbacks.pop_front();
    Log::Info(Format("Awaiting proxy response #{0}", key));
}

void ManagerClient::OnProxyAnswer(Message& message)
{
    const std::uint32_t key = message.ReadVarUint();
    const int status = message.ReadVarInt();
    std::string body = message.ReadString();
    // Extracting removes the entry, so a second answer with the same key is logged as unknown and
    // calls nothing.
    const auto request = mRequests.extract(key);
    if (!request)
        return Log::Error(Format("ManagerClient: Received response to unknown request {0}", key));
    request.mapped().StoreResponse(status, std::move(body));
    mCompletedRequests.push_back(std::move(request.mapped()));
    Log::Info(Format("ManagerClient: Received response to request {0}", key));
}
