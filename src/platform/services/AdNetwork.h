#pragma once

#include "engine/core/Event.h"
#include "platform/Http.h"
#include "platform/services/Service.h"

#include <string>

namespace platform {

enum class AdFormat { OfferWall, RewardedVideo, Interstitial };

struct AdRequest {
    /// Handed back unchanged to the game's server when the network confirms the view.
    HttpFields parameters;
    std::string placementId;
    bool notifyUserOnCompletion = true;
};

/// An ad that is ready to be started.
struct Ad {
    AdFormat format = AdFormat::RewardedVideo;
    AdRequest request;
};

struct AdResult {
    /// "CLOSE_FINISHED", or "CLOSE_ABORTED" when the viewer left early.
    std::string message;
};

/// The rewarded-video network. On the desktop the video is a short placeholder that can be watched or abandoned.
class AdNetwork : public Service<AdNetwork> {
public:
    virtual void Start(const std::string& appId, const std::string& userId, const std::string& securityToken) = 0;
    virtual void EnableLogging(bool enabled) = 0;
    /// Answered by AdAvailable, AdNotAvailable, RequestFail or NativeError.
    virtual void RequestRewardedVideo(AdRequest request) = 0;
    /// Answered by AdStarted and then AdFinished.
    virtual void Show(const Ad& ad) = 0;

    engine::Event<const std::string&> NativeError;
    engine::Event<const Ad&> AdAvailable;
    engine::Event<AdFormat> AdNotAvailable;
    engine::Event<const std::string&> RequestFail;
    engine::Event<const Ad&> AdStarted;
    engine::Event<const AdResult&> AdFinished;

    static std::unique_ptr<AdNetwork> MakeDesktop();
};

} // namespace platform
