#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Routine.h"
#include "platform/services/Service.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The desktop forms write their events to the home folder's outbox and send nothing.
namespace platform {

/// Integers of every width travel as 64 bits; a float keeps its own precision.
using AnalyticsValue = std::variant<std::string, std::int64_t, double, bool, float, engine::DateTime>;
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

struct InAppMessage {
    std::string title;
    std::string message;
    std::string templateId;
    std::string imageUrl;
    std::string titleColor;
    std::string messageColor;
    /// The attribute texts of each button.
    std::vector<std::vector<std::string>> buttons;
};

/// Engagement analytics, which also deliver in-app messages. Nothing is recorded before Initialize.
class EngagementAnalytics : public Service<EngagementAnalytics> {
public:
    enum class LogLevel { Minimal, Warnings, Errors, All };

    enum class MessageType { Unread, Read, All };

    /// Holds the content id under "cid" and the message id under "mid".
    using MessageHeader = std::map<std::string, std::string>;

    virtual void Initialize(const std::string& appKey, LogLevel level) = 0;
    virtual void PostCustomEvent(const std::string& name, const AnalyticsParameters& attributes) = 0;
    virtual void PostBuyItem(const std::string& item, float price, const std::string& currencyCode,
                             const AnalyticsParameters& attributes) = 0;

    virtual void CountNewMessages(std::function<void(const std::string& count)> callback) = 0;
    virtual void GetMessageHeaders(MessageType type,
                                   std::function<void(const std::vector<MessageHeader>&)> callback) = 0;
    /// The callback is not called when there is no such message.
    virtual void GetMessage(const std::string& contentId, const std::string& messageId,
                            std::function<void(const InAppMessage&)> callback) = 0;

    static std::unique_ptr<EngagementAnalytics> MakeDesktop();
};

/// Analytics that tell which campaign brought a player. Nothing is recorded before Start.
class AttributionAnalytics : public Service<AttributionAnalytics> {
public:
    virtual void SetDebug(bool debug) = 0;
    virtual void SetAppId(const std::string& applicationId) = 0;
    virtual void Start(const std::string& developerKey, const std::string& callbackReceiver) = 0;
    virtual void SetCustomerUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;

    static std::unique_ptr<AttributionAnalytics> MakeDesktop();
};

/// The engine's own analytics.
class EngineAnalytics : public Service<EngineAnalytics> {
public:
    /// The standard purchase event. `level` is empty when the purchase belongs to no level.
    struct Purchase {
        std::string transactionContext;
        float price = 0;
        std::string itemId;
        std::string itemType;
        std::string level;
        std::string transactionId;
    };

    virtual void CustomEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
    virtual void Transaction(const Purchase& purchase, const AnalyticsParameters& parameters) = 0;

    static std::unique_ptr<EngineAnalytics> MakeDesktop();
};

/// A diagnostics report, to be filled in before it is sent.
struct UserReport {
    std::string summary;
    std::vector<std::pair<std::string, std::string>> fields;
};

/// Files reports about a game that misbehaves.
class UserReporting : public Service<UserReporting> {
public:
    virtual bool IsConfigured() const = 0;
    virtual void Configure() = 0;
    /// The report is put together, and handed over, by a later frame's Update.
    virtual void CreateReport(std::function<void(UserReport)> ready) = 0;
    /// Fails while the service is not configured. The callback may be empty.
    virtual void SendReport(const UserReport& report, std::function<void(bool sent)> done = {}) = 0;
    /// The service's work of a frame, which only a screen that runs its updater (UserReportingUpdater) gets done.
    virtual void Update() = 0;

    static std::unique_ptr<UserReporting> MakeDesktop();
};

/// Keeps the reporting service in use at work while a screen is up: each frame the screen resets it and runs it again
/// as a routine on one of its components.
class UserReportingUpdater {
public:
    /// Back to the start, so that the next run does a frame's work again.
    void Reset() { mDone = false; }
    /// The service's frame work, once between two resets.
    engine::Routine Run();

private:
    bool mDone = false;
};

} // namespace platform
