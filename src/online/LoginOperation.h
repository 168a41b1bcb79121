#pragma once

#include "app/LogCaller.h"
#include "app/Operation.h"
#include "engine/scene/Scenes.h"
#include "online/LoginResponse.h"

#include <functional>
#include <optional>

/// One login from start to end: the server's wait, the content check, the device id, the message server's answer, the
/// account data and the clean-up of the start-up screens. When the content has changed it reloads the game instead.
/// Only one runs at a time.
class LoginOperation final : public Operation {
public:
    enum class kState {
        Waiting,
        GetDeviceId,
        Connecting,
        Connected,
        CleanupLoad,
        CleanupLogin,
        CheckingAssetBundles,
        PrepareForUpdate,
        UpdateAssetBundles,
        Done
    };

    using Callback = std::function<void(const LoginResponse&)>;

    /// True until the first successful login of the run.
    static inline bool sFirstLogin = true;
    /// True from a reload of the content until the next successful login.
    static inline bool sJustUpdated = false;

    /// Replaces a login that is still waiting; gives way, with DuplicateLogin, to one that is already connecting.
    LoginOperation(Callback callback, std::optional<std::string> tutorialSkip, bool runPassive, bool forceBundleReload);

    static bool InProgress() { return static_cast<bool>(sExclusive); }
    static bool ReloadBundles() { return sFirstLogin || sJustUpdated; }

    void Update(float deltaTime) override;
    /// Ends the login without its callback, unless it is already talking to the server.
    bool TryCancel();

    /// Raised when the login ends without a result: it was cancelled, or it reloads the content.
    Event<> Abandoned;

private:
    void SetState(kState state);
    void Answer(const LoginResponse& response);
    void Fail(const LoginResponse& response);
    void Abandon();

    void Begin();
    void OnCheckBundleInfo(bool updateNeeded);
    void Connect();
    void OnAuthenticateResponse(const LoginResponse& response);
    /// `caller` is the "Class::Method" that its log line names.
    void ActOnResponse(LogCaller caller);
    bool HandleOKAuthenticateResponse();
    void EnterGame() const;

    void PrepareForUpdate();
    void ReloadContent();

    static inline Ref<LoginOperation> sExclusive;

    kState mState = kState::Waiting;
    Callback mCallback;
    bool mHasAnswered = false;
    LoginResponse mResponse;
    std::optional<std::string> mTutSkip;
    bool mRunPassive;
    bool mForceBundleReload;
    std::shared_ptr<const SceneLoad> mLoadAsync;
};
