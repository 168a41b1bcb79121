#pragma once

#include "platform/services/Analytics.h"
#include "platform/services/Service.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The desktop forms log in a local stand-in user and write what they would send to the home folder's outbox.
namespace platform {

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;
    std::string userId;
    std::vector<std::string> permissions;
};

/// The social network: its login and its app events. A login fails while the service is not initialised.
class SocialSdk : public Service<SocialSdk> {
public:
    using LoginCallback = std::function<void(const SocialLoginResult&)>;

    virtual bool IsInitialized() const = 0;
    /// `onHide` hears when the network's own screens cover the game (false) and show it again (true).
    virtual void Init(std::function<void()> onComplete, std::function<void(bool isGameShown)> onHide = {}) = 0;
    virtual void ActivateApp() = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback callback) = 0;
    virtual void LogInWithPublishPermissions(const std::vector<std::string>& permissions, LoginCallback callback) = 0;
    virtual void LogOut() = 0;
    /// The user id of the current access token, if there is one.
    virtual std::optional<std::string> AccessTokenUserId() const = 0;

    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const AnalyticsParameters& parameters) = 0;
    virtual void LogPurchase(float price, const std::string& currencyCode, const AnalyticsParameters& parameters) = 0;

    static std::unique_ptr<SocialSdk> MakeDesktop();
};

/// The platform's games service. Authentication fails until the service is initialised and activated.
class GamesService : public Service<GamesService> {
public:
    struct Configuration {
        bool savedGames = false;
        bool requestServerAuthCode = false;
        bool forceRefreshAuthCode = false;
        bool requestIdToken = false;
    };

    virtual void Initialize(const Configuration& configuration) = 0;
    /// Makes this the active social platform.
    virtual void Activate() = 0;
    virtual bool IsActive() const = 0;
    virtual void Authenticate(std::function<void(bool success)> callback) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void SignOut() = 0;

    static std::unique_ptr<GamesService> MakeDesktop();
};

/// Invites friends to the game. An invitation without a deep link fails.
class Invitations : public Service<Invitations> {
public:
    struct Invite {
        std::string title;
        std::string message;
        std::string callToAction;
        std::string deepLinkUrl;
    };

    struct Result {
        bool cancelled = false;
        std::optional<std::string> error;
        std::vector<std::string> invitationIds;
    };

    virtual void Send(const Invite& invite, std::function<void(const Result&)> callback) = 0;

    static std::unique_ptr<Invitations> MakeDesktop();
};

} // namespace platform
