/*
 * Takes a reminder from the manager, which drops past times and respects the player's preference,
 * through the platform's strategy to the notification service. One id serves all the way: it
 * selects the preference in Reschedule, the text in the locale, and the reminder to cancel.
 */
#include "app/LocalNotificationManager.h"

#include "content/Locale.h"
#include "platform/Preferences.h"
#include "platform/services/Notifications.h"

namespace Quorvane::LocalNotifications {
namespace {

platform::LocalNotifications& Service()
{
    return platform::LocalNotifications::Get();
}

// Day gives 86,400 seconds and Week 604,800. An unknown unit gives zero seconds, which Schedule
// still passes on as an interval.
std::chrono::seconds IntervalOf(int unit)
{
    switch (unit) {
    case LocalNotificationAndroid::Day: return std::chrono::days(1);
    case LocalNotificationAndroid::Week: return std::chrono::weeks(1);
    default: return std::chrono::seconds(0);
    }
}

} // namespace

void LocalNotificationAndroid::Init()
{
    // Notifications are enabled only if the service reports that it was initialized.
    if (Service().Initialize(/*handleReceived=*/true, /*firstId=*/0, /*incrementIds=*/false))
        Service().SetEnabled(true);
}

void LocalNotificationAndroid::Schedule(DateTime pullTime, int id, const std::vector<int>& args)
{
    Log::Info("AndroidNotification::Schedule()");
    // The service takes a delay and not a point in time, so a reminder due in 90 seconds is passed
    // on as 90.
    const TimeSpan delay = pullTime - Time::UtcNow();
    // Id 2 takes its text from the tag "LocalNotification_2", so a new id needs a locale entry of
    // that form.
    const platform::Notification notification{
        .id = id,
        .title = "Pelorin",
        .text = Locale::self->GetStringByTag(Format("LocalNotification_{0}", id)),
        .delay = std::chrono::seconds(ToLong(delay.TotalSeconds())),
        .interval = args.empty() ? std::nullopt : std::optional(IntervalOf(args.front())),
        .profile = "default_notification",
    };

    if (notification.interval) {
        Log::Info(Format("Initial Time (seconds){0}", delay.Seconds()));
        Log::Info(Format("Repeat Time (seconds){0}", notification.interval->count()));
    } else {
        Log::Info(Format("Scheduled Time: {0}", pullTime.Second()));
    }
    Service().Schedule(notification);
}

void LocalNotificationAndroid::Cancel(int id)
{
    Service().Cancel(id);
}

void LocalNotificationAndroid::CancelAllLocal()
{
    Service().CancelAll();
}

void LocalNotificationAndroid::ClearBadgeNumber()
{
    ClearNotifications();
}

void LocalNotificationAndroid::ClearNotifications()
{
    Service().ClearShown();
}

void LocalNotificationStrategies::LocalNotificationAndroidStrategy::Schedule(DateTime pullTime, int id,
                                                                             const std::vector<int>& args)
{
    Log::Info("AndroidNotificationStrategy::Schedule()");
    mLocalNotification->Schedule(pullTime, id, args);
}

void LocalNotificationManager::Schedule(DateTime pullTime, int id, const std::vector<int>& args)
{
    if (pullTime > Time::UtcNow())
        mLocalNotificationStrategy->Schedule(pullTime, id, args);
}

void LocalNotificationManager::Reschedule(DateTime pullTime, LocalNotificationAndroid::NotificationID id,
                                          const std::vector<int>& args)
{
    // Indexed by NotificationID, so the order must follow that enum: kAuction is 4 and finds
    // "AuctionCooldownNotif". An id outside the list makes at() throw.
    static constexpr std::array<const char*, LocalNotificationAndroid::Length> kPreferences = {
        "FreePullNotif", "SeasonEndNotif", "PlaytimeNotif", "PrestigeLockNotif", "AuctionCooldownNotif"};
    // Comes before the preference check, so a reminder scheduled earlier goes away even when the
    // preference is off or the new time has passed.
    Cancel(id);
    // A preference that was never set reads as 1, so reminders are on by default.
    if (platform::Preferences::GetInt(kPreferences.at(id), 1) == 1)
        Schedule(pullTime, id, args);
}

} // namespace Quorvane::LocalNotifications
