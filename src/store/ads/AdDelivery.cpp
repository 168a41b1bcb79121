/*
 * Turns the game's ad requests into rewarded videos from the platform's ad network and reports
 * their progress to AdsManager. The strategy owns the one service and passes Execute and Update on
 * to it. A request goes out with its values as pub fields, and the network answers through
 * callbacks: an available video is held in mAd until the next Update shows it. A finished video
 * and a failure both report to the manager first and clear mValues afterwards. Init has to come
 * first, because until then the strategy has no service to pass a request to.
 */
#include "store/ads/AdDelivery.h"

#include "app/GameVersion.h"
#include "app/LogManager.h"
#include "content/design/GameValues.h"
#include "platform/Settings.h"
#include "store/ads/AdOperation.h"

namespace Quorvane::Ads {
namespace Services {
namespace {

template <class Callback, class Method>
void ListenOnce(Callback& callback, AdServiceFyber* service, Method method)
{
    // Removing first keeps a single subscription when Init runs again on the same service;
    // otherwise each network event would be handled twice.
    callback.Remove(service, method);
    callback.Add(service, method);
}

} // namespace

void AdServiceFyber::Init()
{
    const platform::Settings& settings = platform::Settings::Current();
    const auto& account = GameValues::self->m_IsCoppaRestricted ? settings.coppaAds : settings.standardAds;
    platform::AdNetwork& network = platform::AdNetwork::Get();
    // The user id is read here and handed over once, so GameValues must already hold it.
    network.Start(account.appId, std::to_string(GameValues::self->m_UserID), account.securityToken);
    network.EnableLogging(true);

    ListenOnce(network.NativeError, this, &AdServiceFyber::OnNativeError);
    ListenOnce(network.AdAvailable, this, &AdServiceFyber::OnAvailable);
    ListenOnce(network.AdNotAvailable, this, &AdServiceFyber::OnNotAvailable);
    ListenOnce(network.RequestFail, this, &AdServiceFyber::OnRequestFail);
    ListenOnce(network.AdStarted, this, &AdServiceFyber::OnStarted);
    ListenOnce(network.AdFinished, this, &AdServiceFyber::OnFinished);
}

void AdServiceFyber::Execute(const RequestValues& values)
{
    AdService::Execute(values);
    if (!mAd)
        Request(values);
    LOG_CALL(Ads);
}

void AdServiceFyber::Request(const RequestValues& values)
{
    const std::string premium = values.premium ? "1" : "0";
    // Only provider 1 gets its own placement; 0 (unknown) and 2 both go out as "Default".
    const std::string placement = values.provider == AdOperation::kProviderFreewheel ? "Freewheel" : "Default";
    LogManager::InfoFormat(LogTypes::Ads, "{0} pub0='{1}' pub1='{2}' pub2='{3}' pub3='{4}' pub4='{5}' placement='{6}'",
                           HERE, values.token, premium, values.provider, values.ad_id, GameVersion::AdEnvID(),
                           placement);

    platform::HttpFields parameters = {{"pub0", values.token}};
    if (!values.manual)
        parameters.emplace_back("pub1", premium);
    parameters.emplace_back("pub2", std::to_string(values.provider));
    if (values.ad_id)
        parameters.emplace_back("pub3", *values.ad_id);
    parameters.emplace_back("pub4", GameVersion::AdEnvID());
    // A manual ad carries pub5 in place of pub1. Its token is stored before the request leaves,
    // because AdsManager grants the reward only for a token that it finds in this list.
    if (values.manual) {
        parameters.emplace_back("pub5", "1");
        AdsManager::self->ManualTokens().push_back(values.token);
    }

    platform::AdNetwork::Get().RequestRewardedVideo(
        {.parameters = std::move(parameters), .placementId = placement, .notifyUserOnCompletion = false});
    AdsManager::self->OnAdRequested(*this);
}

void AdServiceFyber::Update(float /*deltaTime*/)
{
    // The exchange empties mAd before Show, so one available video is started once and not again
    // on every frame.
    if (const auto ready = std::exchange(mAd, std::nullopt))
        platform::AdNetwork::Get().Show(*ready);
}

void AdServiceFyber::OnAvailable(const platform::Ad& ad)
{
    LOG_CALL(Ads);
    if (ad.format != platform::AdFormat::RewardedVideo)
        return;
    // Nothing is shown from within the callback; the video waits here for the next Update.
    mAd = ad;
    AdsManager::self->OnAdReceived(*this, Format("{0}", ad.format), true);
}

void AdServiceFyber::OnNotAvailable(platform::AdFormat format)
{
    LOG_CALL(Ads);
    AdNotAvailable.Raise(*this, {});
    EndWithoutVideo(Format("{0}", format));
}

void AdServiceFyber::OnRequestFail(const std::string& description)
{
    LOG_INFO(Ads, "Request Failed: {0}", description);
    AdRequestFailed.Raise(*this, {});
    EndWithoutVideo(description);
}

void AdServiceFyber::OnNativeError(const std::string& message)
{
    LOG_INFO(Ads, "Error: {0}", message);
    EndWithoutVideo(message);
}

// Common end of the paths on which the network has no video to give. The success flag of false
// makes a waiting AdOperation force its reward.
void AdServiceFyber::EndWithoutVideo(const std::string& reason)
{
    mAd.reset();
    AdsManager::self->OnAdReceived(*this, reason, false);
    // Cleared last, so that listeners can still read the request through Values() while the report
    // runs.
    mValues.reset();
}

void AdServiceFyber::OnStarted(const platform::Ad&)
{
    LOG_CALL(Ads);
    AdsManager::self->OnAdStarted(*this);
}

void AdServiceFyber::OnFinished(const platform::AdResult& result)
{
    LOG_CALL(Ads);
    AdFinished.Raise(*this, {result});
    mAd.reset();
    LogManager::ErrorFormat(LogTypes::Ads, "AD RESULT MESSAGE: {0}", result.message);
    // Only "CLOSE_ABORTED" withholds the reward; any other message passes true.
    AdsManager::self->OnAdFinished(*this, result.message != "CLOSE_ABORTED");
    mValues.reset();
}

} // namespace Services

namespace DeliveryStrategies {

constexpr const char* kServiceName = "Fyber";

void AdDeliveryPelorinFyber::Init()
{
    AdDeliveryStrategy::Init();
    // The map owns the service, so the reference stays valid until the next Init clears the table.
    // The handlers are added before service.Init() starts the network.
    IAdService& service = *(mAdServices[kServiceName] = std::make_unique<Services::AdServiceFyber>());
    service.AdFinished.Add(this, &AdDeliveryPelorinFyber::Fyber_AdFinished);
    service.AdNotAvailable.Add(this, &AdDeliveryPelorinFyber::Fyber_AdNotAvailable);
    service.AdRequestFailed.Add(this, &AdDeliveryPelorinFyber::Fyber_AdRequestFailed);
    service.Init();
}

void AdDeliveryPelorinFyber::Execute(const RequestValues& values)
{
    LOG_CALL(Ads);
    if (const auto* service = FindValue(mAdServices, kServiceName))
        (*service)->Execute(values);
}

void AdDeliveryPelorinFyber::Update(float deltaTime)
{
    if (const auto* service = FindValue(mAdServices, kServiceName))
        (*service)->Update(deltaTime);
}

// This handler and the two below only log, since the service itself reports to AdsManager.
void AdDeliveryPelorinFyber::Fyber_AdFinished(IAdService&, const IAdService::Arguments&)
{
    LOG_CALL(Ads);
}

void AdDeliveryPelorinFyber::Fyber_AdNotAvailable(IAdService&, const IAdService::Arguments&)
{
    LOG_CALL(Ads);
}

void AdDeliveryPelorinFyber::Fyber_AdRequestFailed(IAdService&, const IAdService::Arguments&)
{
    LOG_CALL(Ads);
}

} // namespace DeliveryStrategies
} // namespace Quorvane::Ads
