/*
 * Holds the session of a socket service and routes its events, replies and deferred work.
 * InitSession replaces an earlier session and ties the new one to this client; SendRequest queues
 * a handler, and DispatchReply gives the next reply to the oldest one. Replies are matched by
 * order alone, so the service must answer in the order of the requests.
 */
#include "online/wire/ServiceClient.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "online/wire/Session.h"

ServiceClient::~ServiceClient()
{
    DropSession();
}

std::shared_ptr<Session> ServiceClient::MakeSession(bool tls)
{
    if (tls)
        return std::make_shared<TlsSession>();
    return std::make_shared<PlainSession>();
}

void ServiceClient::InitSession(std::shared_ptr<Session> session, const std::string& host, std::uint16_t port)
{
    DropSession();
    mSession = std::move(session);
    // The lock and the delegates are set before Connect, so the first event finds them.
    mSession->SetLock(mLock);
    mSession->SetConnectDelegate([this] { OnConnect(); });
    mSession->SetDisconnectDelegate([this] { OnDisconnect(); });
    mSession->SetReceiveDelegate([this](Message& message) { OnReceive(message); });
    mSession->SetErrorDelegate([this] { OnError(); });
    engine::Log::Info(engine::Format("InitSession Host: {0}, Port{1}", host, port));
    mSession->Connect(host, port);
}

void ServiceClient::DropSession()
{
    const auto lock = Lock();
    if (const auto session = std::exchange(mSession, nullptr))
        session->Abandon();
    // Waiting handlers are dropped uncalled; left in place they would take the replies of the next
    // session.
    mHandlers.clear();
}

void ServiceClient::CloseSession(bool deactivate)
{
    const auto lock = Lock();
    mReady = false;
    if (deactivate) {
        mActive = false;
        mReconnectDelay = 0;
    }
    if (mSession)
        mSession->Disconnect();
    // DropSession locks again under the lock held here, so the lock must be recursive.
    if (deactivate)
        DropSession();
}

void ServiceClient::Send(Message message)
{
    const auto lock = Lock();
    if (mSession)
        mSession->Send(message);
}

void ServiceClient::SendRequest(Message request, HandlerDelegate onReply)
{
    const auto lock = Lock();
    // A handler whose request never went out would take the reply to another.
    if (!mSession || !mSession->CanSend())
        return;
    mSession->Send(request);
    mHandlers.push_back(std::move(onReply));
}

bool ServiceClient::DispatchReply(std::uint8_t code, Message& reply)
{
    if (mHandlers.empty())
        return false;
    // Taken off the queue before the call, since the handler may send a request or drop the
    // session.
    const HandlerDelegate handler = std::move(mHandlers.front());
    mHandlers.pop_front();
    handler(code, reply);
    return true;
}

bool ServiceClient::SilentFor(float interval) const
{
    return mSession && engine::Time::Real() - mSession->LastSent() > interval;
}

void ServiceClient::Defer(std::function<void()> action)
{
    const auto lock = Lock();
    mDeferredActions.push_back(std::move(action));
}

void ServiceClient::RunDeferredActions()
{
    const auto lock = Lock();
    // Swaps the list out first, so an action deferred by a running one waits for the next run.
    for (const auto& action : std::exchange(mDeferredActions, {}))
        engine::Contained(action);
}
