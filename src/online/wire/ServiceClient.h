#pragma once

#include "online/wire/Message.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Session;

/// The base of the socket clients. It owns the session, the lock that guards the whole client, the handlers that wait
/// for replies and the work that the socket thread leaves for the main thread.
///
/// A derived class calls DropSession in its destructor, so that no callback meets a half-destroyed client.
class ServiceClient {
public:
    /// Takes a reply's code and the message, positioned after the code.
    using HandlerDelegate = std::function<void(std::uint8_t code, Message& message)>;

    static constexpr float kReconnectDelay = 3.0f;

    virtual ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    /// The client wants to stay connected.
    bool Active() const { return Locked(mActive); }

protected:
    ServiceClient() = default;

    // The session calls these with the lock held, on the socket thread unless the main thread disconnects.
    virtual void OnConnect() = 0;
    virtual void OnDisconnect() = 0;
    virtual void OnReceive(Message& message) = 0;
    virtual void OnError() = 0;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(*mLock); }

    /// A copy of a field, taken under the lock.
    template <typename T>
    T Locked(const T& field) const
    {
        const auto lock = Lock();
        return field;
    }

    static std::shared_ptr<Session> MakeSession(bool tls);
    /// Replaces the session and starts connecting it.
    void InitSession(std::shared_ptr<Session> session, const std::string& host, std::uint16_t port);
    /// Closes and forgets the session without any callback.
    void DropSession();
    /// Marks the client not ready and closes the session's connection. With `deactivate` the client also stops
    /// wanting to be connected, drops any pending reconnect and forgets the session.
    void CloseSession(bool deactivate);

    /// Sends on the current session, if any.
    void Send(Message message);
    /// Sends a request and queues the handler of its reply in one step; replies are matched by order alone.
    void SendRequest(Message request, HandlerDelegate onReply);
    /// Gives a reply to the oldest waiting handler; false when none waits.
    bool DispatchReply(std::uint8_t code, Message& reply);
    /// Whether more than `interval` seconds of real time have passed since the session last sent.
    bool SilentFor(float interval) const;

    /// Leaves an action for RunDeferredActions. Everything that touches the scene, the account or a database goes here.
    void Defer(std::function<void()> action);
    /// Main thread: runs the deferred actions in order. One that throws is logged and the rest still run.
    void RunDeferredActions();

    std::shared_ptr<Session> mSession;
    /// The server has accepted the client.
    bool mReady = false;
    bool mActive = false;
    std::deque<HandlerDelegate> mHandlers;
    /// Seconds until the next reconnect; none is pending at 0 or less.
    float mReconnectDelay = 0;

private:
    std::shared_ptr<std::recursive_mutex> mLock = std::make_shared<std::recursive_mutex>();
    std::vector<std::function<void()>> mDeferredActions;
};
