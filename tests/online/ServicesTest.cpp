/*
 * Runs the social and games services through their manager by name, and then a network's own login
 * against the backend. The SDKs are reached through shared instances, so the login state that a
 * service leaves behind can be read from them directly.
 */
#include "online/services/Services.h"
#include "online/WebAPI.h"
#include "online/services/ServicesManager.h"
#include "online/services/SocialNetworkManager.h"
#include "tests/online/OnlineGame.h"

namespace {

using namespace Quorvane::Services;
using platform::GamesService;
using platform::SocialSdk;

using Services = OnlineGame;

TEST_F(Services, NamedActionsReachTheirSdks)
{
    StartBattle();
    ServicesManager services;
    const auto social = std::make_shared<ServiceFacebook>(std::vector<std::string>{"email"});
    services.Register("Social", social);
    // The name is already taken, and the first service keeps it: the checks below find that one
    // running and logged in.
    services.Register("Social", std::make_shared<ServicePlayFab>());
    services.Register("Games", std::make_shared<ServiceGooglePlayGames>());
    std::vector<std::string> granted;
    ServiceActionFacebookLogin::FacebookLoggedIn.Add([&](const auto& result) { granted = result.permissions; });

    for (const char* name : {"Social", "Games", "Unknown"}) {
        services.StartService(name);
        // Neither an unknown action nor the unknown service in the list may disturb the rest.
        services.ExecuteServiceAction(name, "Unknown");
        services.ExecuteServiceAction(name, ServiceAction::STR_ACTION_LOGIN);
    }
    game->Run(0.2);
    EXPECT_TRUE(social->IsRunning());
    EXPECT_THAT(granted, testing::ElementsAre("email"));
    EXPECT_TRUE(GamesService::Get().IsAuthenticated());

    services.StopService("Social");
    services.StopService("Games");
    EXPECT_FALSE(SocialSdk::Get().IsLoggedIn());
    EXPECT_FALSE(GamesService::Get().IsAuthenticated());
}

TEST_F(Services, ASocialLoginIsStoredOnlyWhenAskedFor)
{
    StartBattle();
    // The login that is not stored comes first, since a stored id would stay in the account and
    // spoil that check.
    for (const bool store : {false, true}) {
        SocialNetworkManager::self->SocialNetworks().at("Facebook")->Connect(store);
        game->Run(0.5);
        EXPECT_EQ(game->Backend().GetAccount(kSelf).topics.contains("socialId"), store);
    }
}

} // namespace
