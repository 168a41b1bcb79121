#pragma once

#include "app/LazyAsset.h"
#include "app/Prelude.h"

#include <memory>
#include <string>
#include <vector>

/// A social network that the player can connect the account to.
class SocialNetwork : public Asset, public Tracked {
public:
    virtual void Init() {}
    /// With `store`, the network's user id is sent to the game server after the login.
    virtual void Connect(bool store) { mStore = store; }
    virtual void OnUpdate(float /*deltaTime*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppPause(bool /*paused*/) {}

protected:
    bool mStore = false;
};

/// The network behind platform::SocialSdk.
class SocialNetworkFacebook final : public SocialNetwork {
public:
    void Bind(Fields& f) override { f("m_Permissions", m_Permissions); }
    const std::vector<std::string>& Permissions() const { return m_Permissions; }

    void Init() override;
    void Connect(bool store) override;
    void OnAppPause(bool paused) override;

private:
    void OnLoggedIn() const;

    std::vector<std::string> m_Permissions;
};

class SocialNetworkGooglePlus final : public SocialNetwork {};

/// The authored list of social networks. It is initialised only for players who are not age-restricted.
class SocialNetworkManager : public Asset {
public:
    using Networks = OrderedMap<std::string, std::shared_ptr<SocialNetwork>>;

    static inline LazyAsset<SocialNetworkManager> self;
    /// Throws when the asset is missing.
    static std::shared_ptr<SocialNetworkManager> LoadSelf();

    void Bind(Fields& f) override { f("m_SocialNetworksList", m_SocialNetworksList); }

    void Init();
    void OnUpdate(float deltaTime);
    void OnAppFocus(bool focused);
    void OnAppPaused(bool paused);

    /// By asset name; empty before Init.
    const Networks& SocialNetworks() const { return mSocialNetworks; }

private:
    template <typename... Args>
    void CallEach(void (SocialNetwork::*method)(Args...), Args... args);

    std::vector<std::shared_ptr<SocialNetwork>> m_SocialNetworksList;
    Networks mSocialNetworks;
};
