#pragma once

#include "app/Operation.h"

class WebRequest;

/// Takes a running game back to the login screen and logs in again, optionally after a last check-in.
/// A relog that finds another one running ends without effect.
class RelogOperation final : public Operation {
public:
    enum class kState { Initial, SendCheckin, WaitCheckin, WaitDelay, ActivateLoadPanel, WaitForLoginPanel, Done };

    static constexpr int kMaxRetries = 3;

    RelogOperation(bool sendCheckin, float delay, bool forceBundleReload);

    static bool InProgress() { return static_cast<bool>(sExclusive); }

    void Update(float deltaTime) override;

private:
    void SetState(kState state);
    void Begin();
    void SendCheckin();
    void OnCheckin(const WebRequest* request);
    void ActivateLoadPanel();
    void WaitForLoginPanel();

    static inline Ref<RelogOperation> sExclusive;

    kState mState = kState::Initial;
    float mStateTime = 0;
    float mDelay;
    bool mSendCheckin;
    bool mForceBundleReload;
    int mRetries = 0;
};
