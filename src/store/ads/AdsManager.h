#pragma once

#include "app/Game.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::Ads {

class IAdDeliveryStrategy;
class IAdService;

/// One request for a rewarded ad.
struct RequestValues {
    Game::kAdSource source = Game::kAdSource::Debug;
    /// Under which the server's verification will come.
    std::string token;
    bool premium = false;
    /// The ads manager itself grants the reward of a manual ad.
    bool manual = false;
    int provider = 0;
    std::optional<std::string> ad_id;
};

/// The hub between the game and the ad service: it passes requests one way and each stage of an ad the other.
class AdsManager : public Tracked {
public:
    using OnAdRequestedEvent = Event<IAdService&>;
    /// The result's description, and whether an ad is ready.
    using OnAdReceivedEvent = Event<IAdService&, const std::string&, bool>;
    /// The ad's code, success, and the error code.
    using OnAdClickedEvent = Event<IAdService&, const std::string&, bool, const std::string&>;
    using OnAdStartedEvent = Event<IAdService&>;
    /// False when the player closed the video early.
    using OnAdFinishedEvent = Event<IAdService&, bool>;
    using OnManualAdVerified = Event<>;

    static inline Lazy<AdsManager> self;
    static inline OnAdRequestedEvent sOnAdRequested;
    static inline OnAdReceivedEvent sOnAdReceived;
    static inline OnAdClickedEvent sOnAdClicked;
    static inline OnAdStartedEvent sOnAdStarted;
    static inline OnAdFinishedEvent sOnAdFinished;

    OnManualAdVerified ManualAdVerified;

    AdsManager();
    ~AdsManager();

    /// Starts the ad network; it needs the user id.
    void Init();
    void RegisterVerifyAd();
    void Execute(const RequestValues& values);
    void Update(float deltaTime);

    /// True while a video plays.
    bool IsAdActive() const { return mIsAdActive; }
    /// The tokens of the manual ads that the server has not confirmed yet.
    std::vector<std::string>& ManualTokens() { return mManualTokens; }

    // What the ad service reports.
    void OnAdRequested(IAdService& sender);
    void OnAdReceived(IAdService& sender, const std::string& result, bool success);
    void OnAdClicked(IAdService& sender, const std::string& adCode, bool success, const std::string& errorCode);
    void OnAdStarted(IAdService& sender);
    void OnAdFinished(IAdService& sender, bool rewardPlayer);

    void MessageClient_VerifyAd(const std::string& token, const std::vector<std::uint32_t>& errors);

private:
    bool mIsAdActive = false;
    std::vector<std::string> mManualTokens;
    std::unique_ptr<IAdDeliveryStrategy> mAdDeliveryStrategy;
};

} // namespace Quorvane::Ads

using Quorvane::Ads::AdsManager;
using Quorvane::Ads::IAdService;
