#include "online/services/Services.h"

using platform::GamesService;
using platform::SocialSdk;

namespace Quorvane::Services {
namespace {

class ServiceActionFacebookLogout final : public ServiceAction {
    void Run(const ServiceArguments&) override
    {
        if (SocialSdk::Get().IsLoggedIn())
            SocialSdk::Get().LogOut();
    }
};

/// Logs the app event that the key names, with the value when that is a number.
class ServiceActionFacebookLogCustomEvent final : public ServiceAction {
    void Run(const ServiceArguments& arguments) override
    {
        SocialSdk& sdk = SocialSdk::Get();
        if (!arguments.key || !sdk.IsInitialized() || !sdk.IsLoggedIn())
            return;
        const double* number = arguments.value ? std::get_if<double>(&*arguments.value) : nullptr;
        sdk.LogAppEvent(*arguments.key, number ? std::optional<float>(*number) : std::nullopt, arguments.parameters);
    }
};

class ServiceActionGooglePlayGamesLogin final : public ServiceAction {
    void Run(const ServiceArguments&) override
    {
        if (GamesService::Get().IsActive())
            GamesService::Get().Authenticate([](bool /*success*/) {});
    }
};

class ServiceActionGooglePlayGamesLogout final : public ServiceAction {
    void Run(const ServiceArguments&) override
    {
        if (GamesService::Get().IsAuthenticated())
            GamesService::Get().SignOut();
    }
};

} // namespace

void ServiceActionFacebookLogin::Run(const ServiceArguments&)
{
    SocialSdk::Get().LogInWithReadPermissions(m_Permissions, [](const platform::SocialLoginResult& result) {
        if (SocialSdk::Get().IsLoggedIn())
            FacebookLoggedIn.Raise(result);
    });
}

ServiceFacebook::ServiceFacebook(std::vector<std::string> permissions)
{
    m_ServiceActions[ServiceAction::STR_ACTION_LOGIN] =
        std::make_unique<ServiceActionFacebookLogin>(std::move(permissions));
    m_ServiceActions[ServiceAction::STR_ACTION_LOGOUT] = std::make_unique<ServiceActionFacebookLogout>();
    m_ServiceActions[ServiceAction::STR_ACTION_LOG_CUSTOM_EVENT] =
        std::make_unique<ServiceActionFacebookLogCustomEvent>();
}

void ServiceFacebook::Start()
{
    if (SocialSdk::Get().IsInitialized())
        return OnInitComplete();
    SocialSdk::Get().Init(Guard(this, &ServiceFacebook::OnInitComplete),
                          [](bool isGameShown) { Time::SetScale(isGameShown ? 1 : 0); });
}

void ServiceFacebook::OnInitComplete()
{
    if (!SocialSdk::Get().IsInitialized())
        return;
    SocialSdk::Get().ActivateApp();
    m_IsRunning = true;
}

void ServiceFacebook::Stop()
{
    ExecuteAction(ServiceAction::STR_ACTION_LOGOUT);
}

ServiceGooglePlayGames::ServiceGooglePlayGames()
{
    m_ServiceActions[ServiceAction::STR_ACTION_LOGIN] = std::make_unique<ServiceActionGooglePlayGamesLogin>();
    m_ServiceActions[ServiceAction::STR_ACTION_LOGOUT] = std::make_unique<ServiceActionGooglePlayGamesLogout>();
}

void ServiceGooglePlayGames::Start()
{
    GamesService::Get().Initialize(
        {.savedGames = true, .requestServerAuthCode = true, .forceRefreshAuthCode = false, .requestIdToken = true});
    GamesService::Get().Activate();
    m_IsRunning = true;
}

void ServiceGooglePlayGames::Stop()
{
    ExecuteAction(ServiceAction::STR_ACTION_LOGOUT);
    m_IsRunning = false;
}

} // namespace Quorvane::Services
