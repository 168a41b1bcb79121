#include "online/AccountManager.h"

#include "app/LogManager.h"
#include "battle/flow/Level.h"
#include "content/Locale.h"
#include "online/LoginOperation.h"
#include "online/MessageClient.h"
#include "online/Shortcuts.h"
#include "online/WebRequest.h"
#include "online/wire/Protocols.h"
#include "screens/meta/LoadPanelMB.h"
#include "screens/meta/LoginPanel.h"
#include "ui/UIMan.h"

using LocaleIds::kStrings;

namespace {

/// The login screen exists only once there is something to tell the player.
LoginPanel& LoginScreen()
{
    if (!LoginPanel::self)
        UIMan::self->SetActivePanel(UIMan::kState::Login, true, true);
    return *LoginPanel::self;
}

void ShowStatus(kStrings text)
{
    LoginScreen()._SetStatusText(Locale::self->GetString(text));
}

void ShowStatusIfOnScreen(kStrings text)
{
    if (LoginPanel::self)
        ShowStatus(text);
}

void AskForUpdate(kStrings text)
{
    LoginScreen()._ShowUpdatePopup();
    ShowStatus(text);
}

void ExplainRefusedHello(const LoginResponse& response)
{
    using namespace Protocols::MessageServer;
    switch (response.MessageError) {
    case ERROR_VERSION:
    case ERROR_BADAPI: return AskForUpdate(kStrings::Message_BadAPI);
    case ERROR_DOWNTIME: return ShowStatus(kStrings::Login_ServerDown);
    case ERROR_TIMEWARP: return ShowStatus(kStrings::Message_BadClock);
    default:
        if (!response.SwitchedServers)
            ShowStatus(kStrings::Message_BadAuth);
    }
}

void ShowApiErrors(const std::vector<int>& ids)
{
    std::string lines;
    for (const int id : ids)
        lines += Locale::self->GetStringByTag(Format("API_ERROR_{0}", id)) + "\n";
    if (!lines.empty())
        LoginScreen()._SetStatusText(lines);
}

void ExplainRefusedLogin(const LoginResponse& response)
{
    switch (response.HTTPCode) {
    case 200: return ShowStatus(kStrings::Login_UserDataError);
    case 401:
        return ShowStatus(GameValues::self->Username().empty() ? kStrings::Login_TypeUsername
                                                               : kStrings::Message_BadAuth);
    case 412: return AskForUpdate(kStrings::Login_OldVersion);
    case 422: return ShowApiErrors(response.APIErrors());
    default:
        ShowStatus(WebRequest::IsUnavailable(response.HTTPCode) ? kStrings::Login_ServerDown
                                                                : kStrings::Message_BadAuth);
    }
}

} // namespace

bool AccountManager::IsWaitPending()
{
    const float wait = GameValues::self->m_LoginWait;
    return wait >= Game::kFloatEpsilon && wait > Time::Real();
}

void AccountManager::Login()
{
    if (mLoginState == LoginState::kLoggingIn || IsWaitPending())
        return;
    if (LoginPanel::self)
        LoginPanel::self->DisablePlayButton();
    LogManager::InfoFormat(LogTypes::PassiveProgression,
                           "{0} Login Operation Created with runPassive set to TRUE (Login)", HERE);
    // Set afterwards, because the login that this one replaces makes the manager idle.
    if (StartLogin(LoginPanel::self ? LoginPanel::self->TutorialSkipText() : std::nullopt, false))
        mLoginState = LoginState::kLoggingIn;
}

void AccountManager::Reconnect(bool forceBundleReload)
{
    if (mLoginState == LoginState::kLoggingIn)
        return;
    mIsReconnecting = true;
    if (LoginPanel::self)
        LoginPanel::self->DisablePlayButton();
    if (GameValues::self->m_IsBanned)
        return ShowStatusIfOnScreen(kStrings::API_ERROR_68);

    LogManager::InfoFormat(LogTypes::PassiveProgression,
                           "{0} Login Operation Created with runPassive set to TRUE (Reconnect)", HERE);
    if (IsWaitPending())
        return ShowStatusIfOnScreen(kStrings::Login_ServerDown);
    ShowStatusIfOnScreen(kStrings::Login_Reconnecting);
    StartLogin(std::nullopt, forceBundleReload);
}

bool AccountManager::StartLogin(std::optional<std::string> tutorialSkip, bool forceBundleReload)
{
    const auto login = OperationsManager::self->Enqueue<LoginOperation>(
        Guard(this, &AccountManager::OnAuthenticateResponse), std::move(tutorialSkip), true, forceBundleReload);
    login->Abandoned.Add(this, &AccountManager::OnLoginAbandoned);
    return !login->IsDone();
}

void AccountManager::OnLoginAbandoned()
{
    mLoginState = LoginState::kIdle;
    // After a reload the game starts from the top, and there is no battle to return to.
    if (LoginOperation::sJustUpdated)
        mIsReconnecting = false;
}

void AccountManager::OnAuthenticateResponse(const LoginResponse& response)
{
    if (response.Success)
        return HandleOKAuthenticateResponse();

    // While the state still says so, the login screen that this may create starts no login of its own.
    mLoginState = LoginState::kLoggingIn;
    Contained([&] { HandleBadAuthenticateResponse(response); });
    mLoginState = LoginState::kIdle;
    if (response.SwitchedServers)
        Login();
    else if (LoginPanel::self && !IsWaitPending())
        LoginPanel::self->EnablePlayButton();
}

void AccountManager::HandleOKAuthenticateResponse()
{
    mLoginState = LoginState::kLoggedIn;
    if (!std::exchange(mIsReconnecting, false))
        return;
    if (LoadPanelMB::self)
        LoadPanelMB::self->ActivateIlverasDoor(true);
    if (Level::self)
        Level::self->SetState(Level::kState::Init);
}

void AccountManager::HandleBadAuthenticateResponse(const LoginResponse& response)
{
    using kType = LoginResponse::kType;
    if (LoginPanel::self)
        LoginPanel::self->_ClearStatusText();
    // The connection of a duplicate's rival is not this login's to close.
    if (response.Type != kType::DuplicateLogin)
        MessageClient::self->Disconnect(true);
    if (response.mRetryAfter > 0)
        GameValues::self->m_LoginWait = Online::LoginWaitUntil(response.mRetryAfter);

    switch (response.Type) {
    case kType::MessageServerDisconnected: return ShowStatus(kStrings::Message_BadAuth);
    case kType::MessageServerError: return ExplainRefusedHello(response);
    case kType::MissingDeviceId: return ShowStatus(kStrings::Login_GetDeviceIdFailed);
    case kType::Web: return ExplainRefusedLogin(response);
    case kType::None:
    case kType::DuplicateLogin: return;
    }
}
