#pragma once

#include "platform/services/AdNetwork.h"
#include "store/ads/AdsManager.h"

#include <any>
#include <map>

namespace Quorvane::Ads {

/// One ad network.
class IAdService {
public:
    using Arguments = std::vector<std::any>;
    using Outcome = Event<IAdService&, const Arguments&>;

    virtual ~IAdService() = default;

    /// Its one argument is the network's platform::AdResult.
    Outcome AdFinished;
    Outcome AdNotAvailable;
    Outcome AdRequestFailed;

    /// The request in progress.
    virtual const std::optional<RequestValues>& Values() const = 0;
    virtual void Init() = 0;
    virtual void Execute(const RequestValues& values) = 0;
    virtual void Update(float deltaTime) = 0;
    virtual std::string Name() const = 0;
};

/// Decides which ad service serves a request.
class IAdDeliveryStrategy {
public:
    virtual ~IAdDeliveryStrategy() = default;

    virtual void Init() = 0;
    virtual void Execute(const RequestValues& values) = 0;
    virtual void Update(float deltaTime) = 0;
};

namespace Services {

/// A service that only holds the request.
class AdService : public IAdService, public Tracked {
public:
    const std::optional<RequestValues>& Values() const override { return mValues; }
    void Init() override {}
    void Execute(const RequestValues& values) override { mValues = values; }
    void Update(float /*deltaTime*/) override {}
    std::string Name() const override { return {}; }

protected:
    std::optional<RequestValues> mValues;
};

/// Requests rewarded videos from the platform's ad network, and reports each stage to the ads manager.
class AdServiceFyber final : public AdService {
public:
    std::string Name() const override { return "Fyber"; }
    void Init() override;
    void Execute(const RequestValues& values) override;
    /// Starts a video that has become ready.
    void Update(float deltaTime) override;

private:
    void Request(const RequestValues& values);
    void OnNativeError(const std::string& message);
    void OnAvailable(const platform::Ad& ad);
    void OnNotAvailable(platform::AdFormat format);
    void OnRequestFail(const std::string& description);
    void OnStarted(const platform::Ad& ad);
    void OnFinished(const platform::AdResult& result);
    void EndWithoutVideo(const std::string& reason);

    std::optional<platform::Ad> mAd;
};

} // namespace Services

namespace DeliveryStrategies {

/// A strategy with a table of services, and no opinion.
class AdDeliveryStrategy : public IAdDeliveryStrategy, public Tracked {
public:
    void Init() override { mAdServices.clear(); }
    void Execute(const RequestValues&) override {}
    void Update(float /*deltaTime*/) override {}

protected:
    std::map<std::string, std::unique_ptr<IAdService>> mAdServices;
};

/// The game's strategy: every request goes to its one service.
class AdDeliveryPelorinFyber final : public AdDeliveryStrategy {
public:
    void Init() override;
    void Execute(const RequestValues& values) override;
    void Update(float deltaTime) override;

private:
    void Fyber_AdFinished(IAdService& sender, const IAdService::Arguments& args);
    void Fyber_AdNotAvailable(IAdService& sender, const IAdService::Arguments& args);
    void Fyber_AdRequestFailed(IAdService& sender, const IAdService::Arguments& args);
};

} // namespace DeliveryStrategies
} // namespace Quorvane::Ads
