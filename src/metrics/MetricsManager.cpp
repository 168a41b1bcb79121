/*
 * Drives the periodic metrics sends and the polling for in-app messages, both timed from Update by
 * comparing the real clock with the time of the last run. Init creates the collectors and hooks
 * the engine log, whose exceptions go into the same MetricsData record as the session counters. A
 * send refreshes the item figures, lets each collector send its session events, then resets the
 * record, so the counters describe one window at a time. Purchases go to the collectors at once
 * and leave the record alone. Message polling is a chain of callbacks that ends in a popup for
 * each message.
 */
#include "metrics/MetricsManager.h"

#include "app/LogManager.h"
#include "platform/services/Analytics.h"
#include "ui/UIPopup.h"
#include "ui/widgets/UILoadSpriteFromURL.h"

#include <thread>

namespace Quorvane::Metrics {
namespace {

using platform::EngagementAnalytics;

/// Key and class of each collector, in the order of every send.
constexpr std::pair<const char*, const char*> kCollectors[] = {
    {"Pyze", "MetricsCollectorPyze"},
    {"AppsFlyer", "MetricsCollectorAppsFlyer"},
    {"EngineAnalytics", "MetricsCollectorEngineAnalytics"},
    {"FacebookAnalytics", "MetricsCollectorFacebook"},
};

// Writes the message's fields and then every button attribute on a line of its own, because the
// number of buttons and attributes varies.
void _DebugPyzeMessageInfo(const platform::InAppMessage& message)
{
    Log::Info(Format("Button Clicked. Title: {0}, Message: {1}, Template: {2}, Image URL: {3}, Title Color: {4}, "
                     "Message Color: {5}",
                     message.title, message.message, message.templateId, message.imageUrl, message.titleColor,
                     message.messageColor));
    for (const auto& attributes : message.buttons) {
        for (const std::string& attribute : attributes)
            Log::Info(attribute);
    }
}

void _PyzeMessagePopup(const platform::InAppMessage& message)
{
    _DebugPyzeMessageInfo(message);
    const Ref<UIPopup> popup = UIPopup::Load("PyzeMessage", UIPopup::kPopupType::Menu);
    popup->SetExitBut("BG/ExitBut");
    popup->SetText(message.title, "BG/Title");
    popup->SetText(message.message, "BG/BG2/Text");
    popup->SetText(message.imageUrl, "BG/ImageBG/Text");
    // The image widget is optional: a popup layout without it still shows the title and the texts.
    if (const auto loader = popup->PopupObj()->TryFind<UILoadSpriteFromURL>("BG/ImageBG/Image"))
        loader->LoadImage(message.imageUrl);
}

void FetchMessages(const std::vector<EngagementAnalytics::MessageHeader>& headers)
{
    for (const auto& header : headers) {
        // Both ids are needed to request a message, and at() throws on a missing key, so a header
        // that lacks either one is skipped and the rest still go through.
        if (header.contains("cid") && header.contains("mid"))
            EngagementAnalytics::Get().GetMessage(header.at("cid"), header.at("mid"), _PyzeMessagePopup);
    }
}

} // namespace

// Starting the clock here puts the first send a full 300 seconds after construction instead of in
// the first Update.
MetricsManager::MetricsManager() : mLastTimeEventsSent(Time::Real()) {}

void MetricsManager::Init()
{
    // Only the first call gets past this line. A second run would replace and start the collectors
    // again.
    if (std::exchange(mInitialized, true))
        return;
    LOG_CALL(Analytics);
    for (const auto& [key, className] : kCollectors) {
        // A class for which the registry returns null gets no entry, so later loops over
        // mCollectors need no null test.
        if (auto collector = Registry<IMetricsCollector>::Create(className))
            mCollectors[key] = std::move(collector);
    }
    for (const auto& [key, collector] : mCollectors)
        collector->Init();

    // Any thread may log, but the counters belong to this one.
    mLogHook =
        Log::Subscription([this, mainThread = std::this_thread::get_id()](Log::Severity type, std::string_view line) {
            // Compares with the thread that ran Init. Lines from other threads are dropped,
            // exceptions included, since the record has no lock.
            if (std::this_thread::get_id() == mainThread)
                HandleLog(type, line);
        });
    // Restarts the message interval, so the next poll comes 60 seconds after Init.
    mLastInAppMessageTime = Time::Real();
}

void MetricsManager::HandleLog(Log::Severity type, std::string_view logString)
{
    if (type == Log::Severity::Exception)
        mMetricsData.ExceptionOccured(std::string(logString));
}

void MetricsManager::Update(float /*timeDelta*/)
{
    if (Time::Real() - mLastTimeEventsSent > mDurationBetweenSendingEvents) {
        SendEvents();
        mLastTimeEventsSent = Time::Real();
    }
    if (Time::Real() - mLastInAppMessageTime > mInAppMessageDuration) {
        TestingCustomInterface();
        mLastInAppMessageTime = Time::Real();
    }
}

// The item figures are worked out again before each collector's events. The call order matters:
// CalculateItemCounts rebuilds the counts first, and the most and least received items are set up
// before anything is sent.
void MetricsManager::SendEvents()
{
    for (const auto& [key, collector] : mCollectors) {
        mMetricsData.CalculateItemCounts();
        mMetricsData.SetupMostReceivedItem();
        mMetricsData.SetupLeastReceivedItem();
        collector->SendSessionEvent();
        collector->SendHeroRosterEvent();
        collector->SendItemsEquippedEvent();
        collector->SendSocialEvent();
        collector->SendMonetizationEvent();
    }
    // Comes after the loop because all collectors share one record. The reset assigns into the
    // same object, so references from GetMetricsData() stay valid but read fresh values.
    ClearData();
}

void MetricsManager::SendPurchaseEvent(const GameSave::PendingTransaction& pendingTransaction)
{
    for (const auto& [key, collector] : mCollectors)
        collector->SendPurchaseEvent(pendingTransaction);
}

// Asks for the count first and fetches headers only when it is above zero. FetchMessages then
// requests each message, and _PyzeMessagePopup shows it.
void MetricsManager::TestingCustomInterface()
{
    EngagementAnalytics::Get().CountNewMessages([](const std::string& count) {
        // The count arrives as text; anything that does not parse as a number is taken as 0 and
        // ends the poll.
        if (ParseNumber<int>(count).value_or(0) > 0)
            EngagementAnalytics::Get().GetMessageHeaders(EngagementAnalytics::MessageType::All, FetchMessages);
    });
}

} // namespace Quorvane::Metrics
