#pragma once

#include "app/Prelude.h"
#include "platform/services/Analytics.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::Services {

class Service;

/// What an action is executed with; each action takes what it understands.
struct ServiceArguments {
    std::optional<std::string> key;
    std::optional<platform::AnalyticsValue> value;
    platform::AnalyticsParameters parameters;
};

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

    virtual ~ServiceAction() = default;

    /// Keeps the callback and does the action's work.
    void Execute(const ServiceArguments& arguments, OnServiceActionComplete callback);
    virtual void Update(float /*deltaTime*/) {}

protected:
    virtual void Run(const ServiceArguments& arguments) = 0;

    OnServiceActionComplete m_OnServiceActionComplete;
};

/// An outside service with named actions. It is running once its SDK is ready.
class Service : public Tracked {
public:
    virtual ~Service() = default;

    virtual void Start() {}
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void UnPause() {}
    /// An unknown name is ignored.
    void ExecuteAction(const std::string& name, const ServiceArguments& arguments = {},
                       ServiceAction::OnServiceActionComplete callback = {});
    /// Reaches the actions only while the service is running.
    void Update(float deltaTime);

    bool IsRunning() const { return m_IsRunning; }

protected:
    bool m_IsRunning = false;
    OrderedMap<std::string, std::unique_ptr<ServiceAction>> m_ServiceActions;
};

} // namespace Quorvane::Services
