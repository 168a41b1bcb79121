/*
 * Keeps the game's own notifications in a file of the home folder and writes them to the log when
 * they are due, while push messages come from the inbox "push". Both classes work through Poll,
 * which looks at most once in a set period. Changes to the waiting notifications are saved at once
 * and loaded with the object, so they outlast the run.
 */
#include "engine/core/Log.h"
#include "platform/JsonFile.h"
#include "platform/desktop/Desktop.h"
#include "platform/services/Notifications.h"

namespace platform {
namespace {

using namespace engine;
using namespace desktop;

class DesktopNotifications final : public LocalNotifications {
public:
    bool Initialize(bool handleReceived, int /*firstId*/, bool /*incrementIds*/) override
    {
        mHandleReceived = handleReceived;
        return true;
    }

    void SetEnabled(bool enabled) override { mEnabled = enabled; }

    void Schedule(const Notification& notification) override
    {
        if (!mEnabled)
            return;
        // Keyed by id, so scheduling an id again replaces the earlier entry. The due time is
        // absolute and so holds across runs; an interval of 0 stands for none.
        mWaiting[std::to_string(notification.id)] = {
            {"id", notification.id},
            {"title", notification.title},
            {"text", notification.text},
            {"due", Time::UtcNow().UnixSeconds() + notification.delay.count()},
            {"interval", notification.interval.value_or(std::chrono::seconds(0)).count()}};
        Save();
    }

    void Cancel(int id) override
    {
        if (mWaiting.erase(std::to_string(id)) > 0)
            Save();
    }

    void CancelAll() override
    {
        mWaiting.clear();
        Save();
    }

    /// Log lines leave nothing on the screen to clear.
    void ClearShown() override {}

    void Poll() override
    {
        // The order matters: while disabled, IsDue is not asked and its period is not used up.
        if (!mEnabled || !mCheck.IsDue())
            return;
        const std::int64_t now = Time::UtcNow().UnixSeconds();
        // Walks a copy, because Show removes entries from mWaiting and adds them again.
        for (const Json waiting = mWaiting; const Json& entry : waiting) {
            if (json::Long(entry, "due") <= now)
                Show(entry);
        }
    }

private:
    static constexpr const char* kFileName = "notifications.json";

    void Show(const Json& entry)
    {
        Notification shown;
        shown.id = json::Int(entry, "id");
        shown.title = json::String(entry, "title");
        shown.text = json::String(entry, "text");
        // Must come before Schedule, which uses the same id. A repeat counts from now and not from
        // the missed time: with an interval of 60 seconds and five minutes' delay it shows once,
        // then again 60 seconds later.
        Cancel(shown.id);
        if (const std::chrono::seconds interval(json::Int(entry, "interval")); interval.count() > 0) {
            shown.interval = shown.delay = interval;
            Schedule(shown);
        }
        Log::Info("Notification from " + shown.title + ": " + shown.text);
        if (mHandleReceived)
            Received.Raise(shown);
    }

    void Save() const { SaveHomeFile(kFileName, mWaiting); }

    Json mWaiting = LoadHomeFile(kFileName);
    bool mEnabled = false;
    bool mHandleReceived = false;
    Every mCheck{1};
};

class DesktopPush final : public PushMessaging {
public:
    void Poll() override
    {
        // Raised once, in the first Poll rather than on construction, so that listeners can be
        // added before.
        if (!std::exchange(mHasToken, true))
            TokenReceived.Raise(KeptId("pushToken"));
        if (!mCheck.IsDue())
            return;
        for (const Json& message : TakeInbox("push")) {
            Data data;
            // Data holds text, so a value that has no text form becomes empty.
            for (const auto& member : message.items())
                data[member.key()] = json::AsString(member.value()).value_or("");
            MessageReceived.Raise(data);
        }
    }

private:
    bool mHasToken = false;
    Every mCheck{5};
};

} // namespace

std::unique_ptr<LocalNotifications> LocalNotifications::MakeDesktop()
{
    return std::make_unique<DesktopNotifications>();
}

std::unique_ptr<PushMessaging> PushMessaging::MakeDesktop()
{
    return std::make_unique<DesktopPush>();
}

} // namespace platform
