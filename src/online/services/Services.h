#pragma once

#include "online/services/Service.h"
#include "platform/services/Social.h"

namespace Quorvane::Services {

/// Logs in to the social network with read permissions.
class ServiceActionFacebookLogin final : public ServiceActionLogin {
public:
    static inline Event<const platform::SocialLoginResult&> FacebookLoggedIn;

    ServiceActionFacebookLogin(Service& service, std::vector<std::string> permissions)
        : ServiceActionLogin(service), m_Permissions(std::move(permissions))
    {
    }

    using ServiceAction::Execute;
    void Execute(OnServiceActionComplete callback) override;

private:
    std::vector<std::string> m_Permissions;
};

/// Logs an app event with the social network, while a user is logged in to it.
template <class Base>
class FacebookEventAction final : public Base {
public:
    using Base::Base;
    using Base::Execute;

    void Execute(const std::string& key, const ServiceAction::Parameters& parameters,
                 ServiceAction::OnServiceActionComplete callback) override
    {
        this->Keep(callback);
        LogEvent(key, std::nullopt, parameters);
    }

    void Execute(const std::string& key, float value, const ServiceAction::Parameters& parameters,
                 ServiceAction::OnServiceActionComplete callback) override
    {
        this->Keep(callback);
        LogEvent(key, value, parameters);
    }

private:
    static void LogEvent(const std::string& key, std::optional<float> value,
                         const ServiceAction::Parameters& parameters)
    {
        if (auto& sdk = platform::SocialSdk::Get(); sdk.IsInitialized() && sdk.IsLoggedIn())
            sdk.LogAppEvent(key, value, parameters);
    }
};

using ServiceActionFacebookLogCustomEvent = FacebookEventAction<ServiceActionLogCustomEvent>;
using ServiceActionFacebookLogStandardEvent = FacebookEventAction<ServiceActionLogStandardEvent>;

/// The social network, with the actions "Login", "Logout" and "LogCustomEvent".
class ServiceFacebook final : public Service {
public:
    explicit ServiceFacebook(std::vector<std::string> permissions);
    void Start() override;
    void Stop() override;

private:
    void OnInitComplete();
};

/// The platform's games service, with the actions "Login" and "Logout".
class ServiceGooglePlayGames final : public Service {
public:
    ServiceGooglePlayGames();
    void Start() override;
    void Stop() override;
};

/// The place of a backend service that the game does not use: it has no actions.
class ServicePlayFab final : public Service {};

/// That service's login, which does nothing.
class ServiceActionPlayFabLogin final : public ServiceActionLogin {
public:
    using ServiceActionLogin::ServiceActionLogin;
};

/// Its login through the social network, which does nothing.
class ServiceActionPlayFabLoginFacebook final : public ServiceActionLogin {
public:
    using ServiceActionLogin::ServiceActionLogin;
};

/// Its logout, which does nothing.
class ServiceActionPlayFabLogout final : public ServiceActionLogout {
public:
    using ServiceActionLogout::ServiceActionLogout;
};

} // namespace Quorvane::Services
