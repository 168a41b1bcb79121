#pragma once

#include "online/services/Service.h"
#include "platform/services/Social.h"

namespace Quorvane::Services {

/// Logs in to the social network with read permissions.
class ServiceActionFacebookLogin final : public ServiceAction {
public:
    static inline Event<const platform::SocialLoginResult&> FacebookLoggedIn;

    explicit ServiceActionFacebookLogin(std::vector<std::string> permissions) : m_Permissions(std::move(permissions)) {}

private:
    void Run(const ServiceArguments&) override;

    std::vector<std::string> m_Permissions;
};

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

} // namespace Quorvane::Services
