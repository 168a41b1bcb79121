#pragma once

#include "app/Prelude.h"
#include "platform/services/Analytics.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::Services {

class Service;

/// One thing that a service can be asked to do.
class ServiceAction : public Tracked {
public:
    using OnServiceActionComplete = std::function<void(const std::vector<platform::AnalyticsValue>&)>;

    static constexpr const char* STR_ACTION_LOGIN = "Login";
    static constexpr const char* STR_ACTION_LOGIN_FACEBOOK = "LoginFacebook";
    static constexpr const char* STR_ACTION_LOGIN_GOOGLE_PLAY_GAMES = "LoginGooglePlayGames";
    static constexpr const char* STR_ACTION_LOGOUT = "Logout";
    static constexpr const char* STR_ACTION_LOG_CUSTOM_EVENT = "LogCustomEvent";
    static constexpr const char* STR_ACTION_LOAD_SCENE = "LoadScene";

    using Texts = OrderedMap<std::string, std::string>;
    using Parameters = platform::AnalyticsParameters;

    explicit ServiceAction(Service& service) : m_Service(service) {}
    virtual ~ServiceAction() = default;

    // An action overrides the forms that it understands. The others only keep the callback.
    virtual void Execute(OnServiceActionComplete callback = {}) { Keep(callback); }
    virtual void Execute(const std::string& /*key*/, const std::string& /*value*/, OnServiceActionComplete callback)
    {
        Keep(callback);
    }
    virtual void Execute(const std::string& /*key*/, const std::any& /*value*/, OnServiceActionComplete callback)
    {
        Keep(callback);
    }
    virtual void Execute(const Texts&, OnServiceActionComplete callback) { Keep(callback); }
    virtual void Execute(const Parameters&, OnServiceActionComplete callback) { Keep(callback); }
    virtual void Execute(const std::string& /*key*/, const Parameters&, OnServiceActionComplete callback)
    {
        Keep(callback);
    }
    virtual void Execute(const std::string& /*key*/, float /*value*/, const Parameters&,
                         OnServiceActionComplete callback)
    {
        Keep(callback);
    }
    virtual void Update(float /*deltaTime*/) {}

protected:
    void Keep(const OnServiceActionComplete& callback) { m_OnServiceActionComplete = callback; }

    Service& m_Service;
    OnServiceActionComplete m_OnServiceActionComplete;
};

/// The base of the actions that log a user in.
class ServiceActionLogin : public ServiceAction {
public:
    using ServiceAction::ServiceAction;
    Event<> LoggedIn;
};

/// The base of the actions that log a user out.
class ServiceActionLogout : public ServiceAction {
public:
    using ServiceAction::ServiceAction;
    Event<> LoggedOut;
};

/// The base of the actions that log an event of the game's own.
class ServiceActionLogCustomEvent : public ServiceAction {
public:
    using ServiceAction::ServiceAction;
};

/// The base of the actions that log an event which the service defines.
class ServiceActionLogStandardEvent : public ServiceAction {
public:
    using ServiceAction::ServiceAction;
};

/// An outside service with named actions. It is running once its SDK is ready.
class Service : public Tracked {
public:
    virtual ~Service() = default;

    virtual void Start() {}
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void UnPause() {}
    /// Takes the arguments of any form of ServiceAction::Execute. An unknown name is ignored.
    template <class... Args>
    void ExecuteAction(const std::string& name, Args&&... args)
    {
        if (const auto* action = FindValue(m_ServiceActions, name))
            (*action)->Execute(std::forward<Args>(args)...);
    }
    /// Reaches the actions only while the service is running.
    void Update(float deltaTime);

    bool IsRunning() const { return m_IsRunning; }

protected:
    bool m_IsRunning = false;
    OrderedMap<std::string, std::unique_ptr<ServiceAction>> m_ServiceActions;
};

} // namespace Quorvane::Services
