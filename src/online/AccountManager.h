#pragma once

#include "app/Prelude.h"

struct LoginResponse;

/// Starts the logins of the loading and login screens, and turns their results into what those screens show.
class AccountManager : public Tracked {
public:
    enum class LoginState {
        kIdle,
        kLoggingIn,
        kLoggingInFailed,
        kRegistering,
        kRegistrationFailed,
        kLoggedIn,
        kLoggedOut
    };

    static inline Lazy<AccountManager> self;

    /// Does nothing while a login runs or the server's wait lies ahead.
    void Login();
    /// The login at the end of a relog.
    void Reconnect(bool forceBundleReload);

    /// The server has asked for no logins before a time that still lies ahead.
    static bool IsWaitPending();

    bool IsReconnecting() const { return mIsReconnecting; }
    LoginState GetLoginState() const { return mLoginState; }

    void OnAuthenticateResponse(const LoginResponse& response);

private:
    /// False when it gave way to another login at once.
    bool StartLogin(std::optional<std::string> tutorialSkip, bool forceBundleReload);
    void OnLoginAbandoned();
    void HandleOKAuthenticateResponse();
    static void HandleBadAuthenticateResponse(const LoginResponse& response);

    LoginState mLoginState = LoginState::kIdle;
    bool mIsReconnecting = false;
};
