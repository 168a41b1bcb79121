#pragma once

#include "app/Operation.h"
#include "store/ads/AdsManager.h"

#include <functional>

class WebRequest;

/// Receives the API error ids of an ad's verification; none means that the reward is due.
using AdVerifyDelegate = std::function<void(const std::vector<std::uint32_t>&)>;

/// Shows one rewarded ad and waits for the server to confirm the view. An abandoned video never calls back.
class AdOperation : public Operation {
public:
    enum class kState { QueryAdProvider, WaitAdProvider, RequestAd, WaitAdFinish, Done };

    static constexpr int kProviderUnknown = 0;
    static constexpr int kProviderFreewheel = 1;
    static constexpr int kProviderFyber = 2;
    /// Real seconds after the video's end from which a missing verification counts as success.
    static constexpr float kTimeout = 5.0f;

    AdOperation(Game::kAdSource source, bool premium, bool manual, AdVerifyDelegate callback);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    void UpdateState();
    void SetState(kState state);
    void QueryAdProvider();
    void RequestAd();
    void ForceSuccess(std::string_view warning);
    void Report();
    void StopListening();

    void OnAdNetwork(const WebRequest& request);
    void OnAdReceived(IAdService& sender, const std::string& result, bool success);
    void OnAdFinish(IAdService& sender, bool rewardPlayer);
    void OnAdVerifyCallback(const std::vector<std::uint32_t>& errors);

    kState mState = kState::QueryAdProvider;
    float mFinishTime = -1;
    Game::kAdSource mSource;
    bool mPremium;
    int mProvider = kProviderUnknown;
    std::optional<std::string> mID;
    AdVerifyDelegate mCallback;
    std::vector<std::uint32_t> mErrors{0};
    bool mManual;
};
