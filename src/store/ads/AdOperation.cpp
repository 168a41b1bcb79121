/*
 * Runs one rewarded ad as a small state machine: choose a provider, request the video, wait for
 * its end and for the server's verification, then report. Execute and Update both advance it by
 * one step, while web, ad and message callbacks change the state in between. Success is an empty
 * mErrors, which starts with a single 0 so that an operation that ends early counts as failed.
 * Except after a cancelled video, the end is Report, which runs once and passes mErrors to the
 * callback.
 */
#include "store/ads/AdOperation.h"

#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Json.h"
#include "multiplayer/NetMan.h"
#include "online/MessageClient.h"
#include "online/WebAPI.h"
#include "online/WebRequest.h"
#include "profile/UserData.h"

namespace {

// Puts a space before each number, so {3, 17} becomes " 3 17" and follows the colon of a log
// message directly.
std::string Listed(const std::vector<std::uint32_t>& errors)
{
    std::string text;
    for (const std::uint32_t error : errors)
        text += Format(" {0}", error);
    return text;
}

} // namespace

AdOperation::AdOperation(Game::kAdSource source, bool premium, bool manual, AdVerifyDelegate callback)
    : mSource(source), mPremium(premium), mCallback(std::move(callback)), mManual(manual)
{
    SetState(kState::QueryAdProvider);
}

void AdOperation::Execute()
{
    UpdateState();
}

void AdOperation::Update(float /*deltaTime*/)
{
    UpdateState();
}

void AdOperation::SetState(kState state)
{
    LogManager::InfoFormat(LogTypes::Ads, "AdOperation.SetState {0}", state);
    mState = state;
}

void AdOperation::UpdateState()
{
    if (mIsDone)
        return;
    switch (mState) {
    case kState::QueryAdProvider: QueryAdProvider(); break;
    // Nothing to poll here: OnAdNetwork moves the state on when the answer comes.
    case kState::WaitAdProvider: break;
    case kState::RequestAd: RequestAd(); break;
    case kState::WaitAdFinish:
        // mFinishTime stays at -1 until a video ends with a reward, so the timeout cannot run out
        // during playback. With an end at 100.0, the operation still waits at 105.0 and forces
        // success at 105.5.
        if (mFinishTime > 0 && Time::Real() - mFinishTime > kTimeout)
            ForceSuccess("Ad verification timed out, forcing success");
        break;
    case kState::Done: Report(); break;
    }
}

void AdOperation::QueryAdProvider()
{
    const std::string& country = GameValues::self->m_Country;
    // An unknown country is treated like US and CA and asks the server. Elsewhere the provider is
    // fixed and mID stays empty, so the request carries no pub3.
    if (country.empty() || country == "US" || country == "CA") {
        // Sends the number of the ad about to be shown: with DailyAds() at 3, it sends 4.
        WebAPI::self->GetAdNetwork(Guard(this, &AdOperation::OnAdNetwork), Game::self->GetUserData()->DailyAds() + 1);
        SetState(kState::WaitAdProvider);
    } else {
        mProvider = kProviderFyber;
        SetState(kState::RequestAd);
    }
}

void AdOperation::OnAdNetwork(const WebRequest& request)
{
    LogManager::InfoFormat(LogTypes::Ads, "get-ad-network responded {0}", request.Code());
    // mErrors still holds its initial 0 here, so Report passes {0} to the callback and no reward
    // is due.
    if (!request.IsOK())
        return SetState(kState::Done);
    const Json& data = request.GetJSONData();
    if (!data.is_object()) {
        LogManager::ErrorFormat(LogTypes::Ads, "Error parsing get-ad-network response: {0}", "its data is no object");
        return SetState(kState::Done);
    }
    mID = json::AsString(json::Member(data, "id"));
    mProvider = json::Int(data, "n", kProviderUnknown);
    LogManager::InfoFormat(LogTypes::Ads, "get-ad-network provider={0} id={1}", mProvider, mID);
    SetState(kState::RequestAd);
}

void AdOperation::RequestAd()
{
    // The state stays at RequestAd, so each Update tries again until the multiplayer game is over.
    if (NetMan::self && NetMan::self->IsMultiplayer())
        return;
    AdsManager::sOnAdFinished.Add(this, &AdOperation::OnAdFinish);
    AdsManager::sOnAdReceived.Add(this, &AdOperation::OnAdReceived);

    // The verification may come long after the operation has ended, or never.
    const std::string token = MessageClient::self->RegisterAdVerifyCallback(
        [operation = Ref(this)](const std::vector<std::uint32_t>& errors) {
            // The reference may be empty by now, and a finished operation has already reported, so
            // a late answer is only logged.
            if (operation && operation->mState != kState::Done)
                operation->OnAdVerifyCallback(errors);
            else if (errors.empty())
                LogManager::Warning(LogTypes::Ads, "Ad verification succeeded after timeout");
            else
                LogManager::Warning(LogTypes::Ads,
                                    "Ad verification failed after timeout with error code(s): " + Listed(errors));
        });
    // Set before Execute: a failure reported from within that call moves the state to Done, and
    // setting WaitAdFinish afterwards would overwrite it.
    SetState(kState::WaitAdFinish);
    AdsManager::self->Execute({mSource, token, mPremium, mManual, mProvider, mID});
}

// This stays subscribed after a success: a video that was ready can still fail to start.
void AdOperation::OnAdReceived(IAdService& /*sender*/, const std::string& /*result*/, bool success)
{
    if (!success && mState != kState::Done)
        ForceSuccess("Ad request failed, forcing rewards");
}

void AdOperation::OnAdFinish(IAdService& /*sender*/, bool rewardPlayer)
{
    StopListening();
    if (rewardPlayer) {
        LogManager::Info(LogTypes::Ads, "Ad finished successfully, starting timer");
        mFinishTime = static_cast<float>(Time::Real());
    } else {
        LogManager::Info(LogTypes::Ads, "Player cancelled ad");
        SetState(kState::Done);
        // Setting this together with Done makes UpdateState return before Report, which is why the
        // callback stays silent after a cancelled video.
        mIsDone = true;
    }
}

void AdOperation::OnAdVerifyCallback(const std::vector<std::uint32_t>& errors)
{
    mErrors = errors;
    SetState(kState::Done);
}

void AdOperation::ForceSuccess(std::string_view warning)
{
    LogManager::Warning(LogTypes::Ads, warning);
    // Removes the initial 0 as well, since Report takes any entry for a failure.
    mErrors.clear();
    SetState(kState::Done);
}

void AdOperation::Report()
{
    // The ad events are static and shared, so without this the operation would also react to the
    // next ad.
    StopListening();
    mIsDone = true;
    if (mErrors.empty()) {
        LogManager::Info(LogTypes::Ads, "Ad verification succeeded");
        Game::self->GetUserData()->VerifiedAd();
    } else {
        LogManager::Info(LogTypes::Ads, "Ad verification failed with error code(s): " + Listed(mErrors));
    }
    if (mCallback)
        mCallback(mErrors);
}

void AdOperation::StopListening()
{
    AdsManager::sOnAdFinished.RemoveAll(this);
    AdsManager::sOnAdReceived.RemoveAll(this);
}
