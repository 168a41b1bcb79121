/*
 * Passes ad requests to the delivery strategy and raises the static events through which the game
 * follows an ad. It also grants the reward of manual ads: the service stores a token when it
 * requests one, and the server's verification message redeems it. RegisterVerifyAd has to run once
 * MessageClient exists, or those messages never arrive here.
 */
#include "store/ads/AdsManager.h"

#include "app/LogManager.h"
#include "multiplayer/MatchmakerClient.h"
#include "online/MessageClient.h"
#include "profile/UserData.h"
#include "store/ads/AdDelivery.h"
#include "store/ads/ManualAdReward.h"

namespace Quorvane::Ads {

AdsManager::AdsManager() : mAdDeliveryStrategy(std::make_unique<DeliveryStrategies::AdDeliveryPelorinFyber>()) {}

// Defined here because the header only forward-declares IAdDeliveryStrategy, and unique_ptr needs
// the complete type to delete it.
AdsManager::~AdsManager() = default;

void AdsManager::Init()
{
    LOG_CALL(Ads);
    mAdDeliveryStrategy->Init();
}

void AdsManager::RegisterVerifyAd()
{
    if (!MessageClient::self)
        return;
    MessageClient::self->VerifyAd.Remove(this, &AdsManager::MessageClient_VerifyAd);
    MessageClient::self->VerifyAd.Add(this, &AdsManager::MessageClient_VerifyAd);
}

void AdsManager::Execute(const RequestValues& values)
{
    LOG_CALL(Ads);
    mAdDeliveryStrategy->Execute(values);
    if (MatchmakerClient::self)
        MatchmakerClient::self->LeaveLobby();
}

void AdsManager::Update(float deltaTime)
{
    mAdDeliveryStrategy->Update(deltaTime);
}

void AdsManager::OnAdRequested(IAdService& sender)
{
    sOnAdRequested.Raise(sender);
}

void AdsManager::OnAdReceived(IAdService& sender, const std::string& result, bool success)
{
    sOnAdReceived.Raise(sender, result, success);
}

void AdsManager::OnAdClicked(IAdService& sender, const std::string& adCode, bool success, const std::string& errorCode)
{
    sOnAdClicked.Raise(sender, adCode, success, errorCode);
}

void AdsManager::OnAdStarted(IAdService& sender)
{
    sOnAdStarted.Raise(sender);
    // Set after the event, so listeners to the start still read IsAdActive() as false; in the same
    // way, listeners to the finish still read true.
    mIsAdActive = true;
}

void AdsManager::OnAdFinished(IAdService& sender, bool rewardPlayer)
{
    sOnAdFinished.Raise(sender, rewardPlayer);
    mIsAdActive = false;
}

// The erase comes first in the condition, so a refused token is used up too and a repeated message
// for it grants nothing. Tokens of other ads are not in the list and end here as well.
void AdsManager::MessageClient_VerifyAd(const std::string& token, const std::vector<std::uint32_t>& errors)
{
    // A view that the server refused earns nothing: the amount would show currency that the account does not hold.
    if (std::erase(mManualTokens, token) == 0 || !errors.empty())
        return;
    UserData& account = *Game::self->GetUserData();
    account.SetDailyManualAds(account.DailyManualAds() + 1);
    account.AddCurrency(kManualAdCurrency, kManualAdAmount);
    ManualAdVerified.Raise();
}

} // namespace Quorvane::Ads
