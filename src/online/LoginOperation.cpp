#include "online/LoginOperation.h"

#include "app/LogManager.h"
#include "app/OS.h"
#include "app/ObjectPoolMgr.h"
#include "battle/flow/Level.h"
#include "battle/flow/Player.h"
#include "battle/flow/PlayerMan.h"
#include "battle/flow/World.h"
#include "battle/units/GoldUnit.h"
#include "battle/units/UnitMan.h"
#include "content/FileMan.h"
#include "content/Locale.h"
#include "content/design/GameValues.h"
#include "content/design/SQLiteService.h"
#include "engine/core/Json.h"
#include "guided/tutorial/TutorialManager.h"
#include "metrics/MetricsManager.h"
#include "multiplayer/NetMan.h"
#include "online/AccountManager.h"
#include "online/MessageClient.h"
#include "online/Shortcuts.h"
#include "online/WebAPI.h"
#include "screens/battle/GamePanel.h"
#include "store/ads/AdsManager.h"
#include "ui/UIMan.h"

namespace {

/// The first of the members that name the account which is missing, as the log calls it.
const char* MissingCredential(const Json& account)
{
    if (!json::Member(account, "api_token").is_string())
        return "API token";
    if (!json::Member(account, "username").is_string())
        return "username";
    return json::Member(account, "id").is_number() ? nullptr : "user ID";
}

/// The first team in its order, then the other heroes that the account owns.
void CollectTutorialHeroes(const Json& account)
{
    std::vector<int>& ids = TutorialManager::self->HeroIDs();
    ids.clear(); // A first login whose data was rejected has been here before.
    const Json& teams = json::Array(json::Member(json::Member(account, "teams"), "data"), "teams");
    for (const Json& id : json::At(teams, 0))
        ids.push_back(json::AsInt(id));
    for (const Json& hero : json::Array(json::Member(account, "heroes"), "data")) {
        if (const int id = json::Int(hero, "id"); std::ranges::find(ids, id) == ids.end())
            ids.push_back(id);
    }
}

/// A time that cannot be read counts as now, which grants nothing for the time away.
DateTime ReadTime(const Json& account, std::string_view key)
{
    return DateTime::Parse(json::String(account, key)).value_or(Time::UtcNow());
}

/// False while the panel is still in use.
bool DestroyOnceLeft(UIMan::kState panel)
{
    if (UIMan::self->State() == panel || UIMan::self->OverlayState() == panel)
        return false;
    UIMan::self->DestroyPanel(panel);
    return true;
}

/// The screens show a player who is about to be destroyed. Popups wait until the door has opened again.
void CloseScreens()
{
    UIMan& ui = *UIMan::self;
    if (ui.OverlayState() != UIMan::kState::None)
        ui.SetOverlayState(UIMan::kState::None);
    ui.ClearStates();
    ui.ClearMenuPopups();
    ui.ClearRewardPopups(0);
    ui.SetShowingPopups(false);
}

} // namespace

LoginOperation::LoginOperation(Callback callback, std::optional<std::string> tutorialSkip, bool runPassive,
                               bool forceBundleReload)
    : mCallback(std::move(callback)), mTutSkip(std::move(tutorialSkip)), mRunPassive(runPassive),
      mForceBundleReload(forceBundleReload)
{
    if (!sExclusive || sExclusive->TryCancel()) {
        sExclusive = this;
        return;
    }
    LogManager::Warning(LogTypes::Login, "Another LoginOperation is already in progress, aborting");
    Fail(LoginResponse::FromDuplicateLogin());
}

void LoginOperation::SetState(kState state)
{
    mState = state;
    if (state != kState::Done)
        return;
    mIsDone = true;
    if (sExclusive.Get() == this)
        sExclusive = nullptr;
}

void LoginOperation::Answer(const LoginResponse& response)
{
    mHasAnswered = true;
    if (mCallback)
        mCallback(response);
}

void LoginOperation::Fail(const LoginResponse& response)
{
    SetState(kState::Done);
    Answer(response);
}

void LoginOperation::Abandon()
{
    SetState(kState::Done);
    if (!mHasAnswered)
        Abandoned.Raise();
}

bool LoginOperation::TryCancel()
{
    if (mState == kState::Connecting || mState == kState::Connected)
        return false;
    Abandon();
    return true;
}

void LoginOperation::Update(float /*deltaTime*/)
{
    switch (mState) {
    case kState::Waiting: return Begin();
    case kState::GetDeviceId: return Connect();
    case kState::Connected: return ActOnResponse(HERE_CALLER);
    case kState::CleanupLoad:
        if (DestroyOnceLeft(UIMan::kState::Load))
            SetState(kState::CleanupLogin);
        return;
    case kState::CleanupLogin:
        if (DestroyOnceLeft(UIMan::kState::Login))
            SetState(kState::Done);
        return;
    case kState::PrepareForUpdate: return PrepareForUpdate();
    case kState::UpdateAssetBundles:
        if (mLoadAsync->done)
            ReloadContent();
        return;
    case kState::Connecting:
    case kState::CheckingAssetBundles:
    case kState::Done: return;
    }
}

void LoginOperation::Begin()
{
    if (AccountManager::IsWaitPending())
        return;
    GameValues::self->m_LoginWait = 0;
    if (mForceBundleReload)
        return SetState(kState::PrepareForUpdate);
    if (ReloadBundles())
        return SetState(kState::GetDeviceId); // The content has only just been fetched.
    SetState(kState::CheckingAssetBundles);
    FileMan::self->CheckBundleInfo(Guard(this, &LoginOperation::OnCheckBundleInfo));
}

void LoginOperation::OnCheckBundleInfo(bool updateNeeded)
{
    if (mState == kState::CheckingAssetBundles)
        return SetState(updateNeeded ? kState::PrepareForUpdate : kState::GetDeviceId);
    LogManager::WarningFormat(LogTypes::Login,
                              "LoginOperation received OnCheckBundleInfo({0}) when in state {1} instead of "
                              "kState.CheckingAssetBundles, ignoring",
                              updateNeeded, mState);
}

void LoginOperation::Connect()
{
    if (!OS::self)
        return;
    if (!OS::self->HasValidDeviceId())
        return Fail(LoginResponse::FromMissingDeviceId());
    if (OS::self->GetDeviceId().empty())
        return;
    SetState(kState::Connecting);
    // The analytics name the device by the id that the login sends.
    if (GameValues::self)
        GameValues::self->m_DeviceID = OS::self->GetDeviceId();
    MessageClient::self->SetDeviceID(OS::self->GetDeviceId());
    MessageClient::self->Connect(Guard(this, &LoginOperation::OnAuthenticateResponse));
}

void LoginOperation::OnAuthenticateResponse(const LoginResponse& response)
{
    mResponse = response;
    SetState(kState::Connected);
}

void LoginOperation::ActOnResponse(LogCaller caller)
{
    LogManager::Info(LogTypes::Login,
                     caller.Name() + '\n' +
                         Format("LoginResponse Success:{0} Type:{1} HTTPCode:{2} MessageError:{3} Banned:{4}>",
                                mResponse.Success, mResponse.Type, mResponse.HTTPCode, mResponse.MessageError,
                                mResponse.Banned));
    // Account data that makes its readers throw fails the login like any other that they reject.
    if (mResponse.Success)
        Contained([this] { mResponse.mUserDataValidated = HandleOKAuthenticateResponse(); });
    MessageClient::self->LoginDataApplied();
    mResponse.Success = mResponse.mUserDataValidated;
    if (!mResponse.Success)
        return Fail(mResponse);

    SetState(kState::CleanupLoad);
    EnterGame();
    Answer(mResponse);
    if (GamePanel::self)
        UIMan::self->SetState(UIMan::kState::Game);
}

bool LoginOperation::HandleOKAuthenticateResponse()
{
    const Json body = json::Parse(mResponse.HTTPBody).value_or(Json());
    Json account = json::Has(body, "data") ? body["data"] : body;
    if (const char* missing = MissingCredential(account)) {
        LOG_ERROR(Login, "Failed to parse {0}", missing);
        return false;
    }

    // A reconnect brings neither gold nor round, so it has to go on with the record that holds them. That record is
    // about to merge its status save, which must therefore be current.
    const bool reconnecting = !ReloadBundles();
    if (reconnecting)
        Online::SaveStatus();
    else
        Game::self->GetPlayer()->ClearUserData();
    if (sFirstLogin)
        CollectTutorialHeroes(account);

    GameValues& values = *GameValues::self;
    values.m_APIToken = json::String(account, "api_token");
    values.SetUsername(json::String(account, "username"));
    values.m_UserID = static_cast<std::uint32_t>(json::ULong(account, "id"));
    WebAPI::self->SetAuthToken(values.m_APIToken);

    if (mTutSkip)
        account["TutSkip"] = *mTutSkip;
    WebAPI::self->UnconfirmedProgress().ApplyTo(account);
    if (!Online::Account()->SetFullData(account, reconnecting))
        return false;

    values.m_RegistrationDate = ReadTime(account, "created_at");
    values.m_LastCheckin = ReadTime(account, "last_checkin");
    MetricsManager::self->mSessionStartTime = Time::UtcNow();
    return true;
}

void LoginOperation::EnterGame() const
{
    if (TutorialManager::self->IsActive() || !mRunPassive) {
        Game::self->GetPlayer()->SetIsReady(true);
    } else {
        // The line belongs to the handling of a good answer, whose last step this was.
        LogManager::Info(LogTypes::PassiveProgression,
                         "LoginOperation::HandleOKAuthenticateResponse Setting Game.self.NeedLoginPassive is TRUE "
                         "(Tutorial is Not Active and mRunPassive is TRUE)");
        Game::self->SetNeedLoginPassive(true);
    }

    if (std::exchange(sFirstLogin, false))
        AdsManager::self->Init();
    sJustUpdated = false;

    // A login in the background finds its battle running.
    if (!NetMan::self->IsClientConnected()) {
        NetMan::self->HostSinglePlayerGame();
        Game::self->SetState(Game::kState::LoadGame);
    }
}

void LoginOperation::PrepareForUpdate()
{
    GoldUnit::FinishAll();
    Online::SaveStatus(); // The gold comes back from there after the reload.
    if (Level::self)
        Level::self->SetState(Level::kState::BundleUpdate);
    if (UnitMan::self)
        UnitMan::self->Reset();
    mLoadAsync = Scenes::Load("Update");
    SetState(kState::UpdateAssetBundles);
}

void LoginOperation::ReloadContent()
{
    CloseScreens();
    if (World::self)
        World::self->ClearEffects();
    NetMan::self->SetExpectingDisconnect(true);
    NetMan::self->Disconnect();
    PlayerMan::self->Destruct();
    ObjectPoolMgr::self->Clear();
    if (FileMan::self)
        FileMan::self->UnloadAllBundles();
    SQLiteService::Close();
    Locale::self->Close();
    TutorialManager::self->Restart();

    LogManager::Info(LogTypes::Login, "LoginOperation finished update");
    sJustUpdated = true;
    Game::self->UpdateAssetBundles();
    Abandon();
}
