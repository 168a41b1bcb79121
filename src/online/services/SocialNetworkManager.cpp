/*
 * Loads the authored list of social networks and passes app events on to its entries; of the two
 * network types here just the Facebook one reacts. Init turns the list into a map by name, and
 * CallEach walks that map for each event, so the map has to be filled first. Connect is called on
 * a network itself and leads through the SDK's login to the game server.
 */
#include "online/services/SocialNetworkManager.h"

#include "engine/core/Reversed.h"
#include "online/WebAPI.h"
#include "platform/services/Social.h"

using platform::SocialSdk;

REGISTER_ASSET(SocialNetworkFacebook);
REGISTER_ASSET(SocialNetworkGooglePlus);
REGISTER_ASSET(SocialNetworkManager);

void SocialNetworkFacebook::Init()
{
    const auto activate = [] { SocialSdk::Get().ActivateApp(); };
    if (SocialSdk::Get().IsInitialized())
        activate();
    else
        SocialSdk::Get().Init(activate);
}

void SocialNetworkFacebook::OnAppPause(bool paused)
{
    // Coming back from a pause activates the app again; once the SDK is initialised this is a
    // direct call.
    if (!paused)
        Init();
}

void SocialNetworkFacebook::Connect(bool store)
{
    // Sets mStore first, because OnLoggedIn reads it from the callback.
    SocialNetwork::Connect(store);
    SocialSdk::Get().LogInWithPublishPermissions(
        m_Permissions, Guard(this, [this](const platform::SocialLoginResult&) { OnLoggedIn(); }));
}

void SocialNetworkFacebook::OnLoggedIn() const
{
    // The login result itself is ignored, so a failed login ends here.
    if (!mStore || !SocialSdk::Get().IsLoggedIn())
        return;
    // The callback has nothing to do, but with one a failure is logged.
    if (const auto userId = SocialSdk::Get().AccessTokenUserId())
        WebAPI::self->StoreFacebook(*userId, [](const WebRequest&) {});
}

std::shared_ptr<SocialNetworkManager> SocialNetworkManager::LoadSelf()
{
    constexpr const char* kPath = "SocialNetworks/SocialNetworkManager";
    if (auto manager = Resources::TryLoad<SocialNetworkManager>(kPath))
        return manager;
    const std::string complaint = Format("The asset {0} is missing", kPath);
    Log::Error(complaint);
    throw std::runtime_error(complaint);
}

template <typename... Args>
void SocialNetworkManager::CallEach(void (SocialNetwork::*method)(Args...), Args... args)
{
    for (const auto& [name, network] : Reversed(mSocialNetworks))
        std::invoke(method, network, args...);
}

void SocialNetworkManager::Init()
{
    mSocialNetworks.clear();
    // Filled from the back because CallEach also walks from the back: with a map in insertion
    // order the two cancel out, and a list A, B is called as A, then B.
    for (const auto& network : Reversed(m_SocialNetworksList)) {
        if (network)
            mSocialNetworks.emplace(network->Name(), network);
    }
    CallEach(&SocialNetwork::Init);
}

void SocialNetworkManager::OnUpdate(float deltaTime)
{
    CallEach(&SocialNetwork::OnUpdate, deltaTime);
}

void SocialNetworkManager::OnAppFocus(bool focused)
{
    CallEach(&SocialNetwork::OnAppFocus, focused);
}

void SocialNetworkManager::OnAppPaused(bool paused)
{
    CallEach(&SocialNetwork::OnAppPause, paused);
}
