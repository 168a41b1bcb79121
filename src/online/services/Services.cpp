/*
 * Ties the Facebook and Google Play Games SDKs to the named actions of a Service. The constructors
 * fill the action table, and ExecuteAction later finds an action there by its name. Start prepares
 * the SDK and marks the service as running, and Stop goes through the "Logout" action. The actions
 * ask the SDK for its present state and keep no login state of their own.
 */
#include "online/services/Services.h"

using platform::GamesService;
using platform::SocialSdk;

namespace Quorvane::Services {
namespace {

// The using declaration for Execute keeps the base's other forms visible, which the override would
// otherwise hide from calls made through this type.
class ServiceActionFacebookLogout final : public ServiceActionLogout {
public:
    using ServiceAction::Execute;
    using ServiceActionLogout::ServiceActionLogout;

    void Execute(OnServiceActionComplete callback) override
    {
        Keep(callback);
        if (SocialSdk::Get().IsLoggedIn())
            SocialSdk::Get().LogOut();
    }
};

class ServiceActionGooglePlayGamesLogin final : public ServiceActionLogin {
public:
    using ServiceAction::Execute;
    using ServiceActionLogin::ServiceActionLogin;

    void Execute(OnServiceActionComplete callback) override
    {
        Keep(callback);
        if (GamesService::Get().IsActive())
            GamesService::Get().Authenticate([](bool /*success*/) {});
    }
};

class ServiceActionGooglePlayGamesLogout final : public ServiceAction {
public:
    using ServiceAction::Execute;
    using ServiceAction::ServiceAction;

    void Execute(OnServiceActionComplete callback) override
    {
        Keep(callback);
        if (GamesService::Get().IsAuthenticated())
            GamesService::Get().SignOut();
    }
};

} // namespace

void ServiceActionFacebookLogin::Execute(OnServiceActionComplete callback)
{
    Keep(callback);
    SocialSdk::Get().LogInWithReadPermissions(m_Permissions, [](const platform::SocialLoginResult& result) {
        // The SDK's state decides, so a login that leaves nobody logged in raises no event. The
        // lambda captures nothing and the event is static, so it does not depend on this action
        // still being there.
        if (SocialSdk::Get().IsLoggedIn())
            FacebookLoggedIn.Raise(result);
    });
}

ServiceFacebook::ServiceFacebook(std::vector<std::string> permissions)
{
    m_ServiceActions[ServiceAction::STR_ACTION_LOGIN] =
        std::make_unique<ServiceActionFacebookLogin>(*this, std::move(permissions));
    m_ServiceActions[ServiceAction::STR_ACTION_LOGOUT] = std::make_unique<ServiceActionFacebookLogout>(*this);
    m_ServiceActions[ServiceAction::STR_ACTION_LOG_CUSTOM_EVENT] =
        std::make_unique<ServiceActionFacebookLogCustomEvent>(*this);
}

void ServiceFacebook::Start()
{
    // An SDK that is already initialized is not initialized twice; the service goes straight to
    // the last step.
    if (SocialSdk::Get().IsInitialized())
        return OnInitComplete();
    // The second callback stops game time with scale 0 while the SDK hides the game, and sets it
    // to 1 afterwards.
    SocialSdk::Get().Init(Guard(this, &ServiceFacebook::OnInitComplete),
                          [](bool isGameShown) { Time::SetScale(isGameShown ? 1 : 0); });
}

void ServiceFacebook::OnInitComplete()
{
    // The callback alone does not prove success. After a failed start the service stays not
    // running, and Update does not reach its actions.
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
    m_ServiceActions[ServiceAction::STR_ACTION_LOGIN] = std::make_unique<ServiceActionGooglePlayGamesLogin>(*this);
    m_ServiceActions[ServiceAction::STR_ACTION_LOGOUT] = std::make_unique<ServiceActionGooglePlayGamesLogout>(*this);
}

void ServiceGooglePlayGames::Start()
{
    // The options are set before Activate. The service then counts as running at once, without
    // waiting for a login.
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
