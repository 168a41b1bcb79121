#pragma once

#include "app/Prelude.h"

#include <memory>
#include <vector>

namespace Quorvane::LocalNotifications {

/// A way to remind the player of something while the game is not running.
class ILocalNotification {
public:
    virtual ~ILocalNotification() = default;

    virtual void Init() = 0;
    /// `args` is empty for one reminder, and starts with a CalendarUnit for a repeating one.
    virtual void Schedule(DateTime pullTime, int id, const std::vector<int>& args) = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAllLocal() = 0;
    virtual void ClearBadgeNumber() = 0;
};

/// Words the reminders and hands them to the device's notification service.
class LocalNotificationAndroid : public ILocalNotification {
public:
    enum NotificationID { kFreeChest, kSeasonEnd, kClubBattle, kPrestige, kAuction, Length };
    enum CalendarUnit { Day = 16, Week = 256 };

    void Init() override;
    void Schedule(DateTime pullTime, int id, const std::vector<int>& args) override;
    void Update(float /*deltaTime*/) override {}
    void Cancel(int id) override;
    void CancelAllLocal() override;
    void ClearBadgeNumber() override;
    void ClearNotifications();
};

namespace LocalNotificationStrategies {

/// One platform's policy for reminders.
class ILocalNotificationStrategy : public ILocalNotification {};

/// The policy of this build: everything but cancelling all at once reaches the device.
class LocalNotificationAndroidStrategy : public ILocalNotificationStrategy {
public:
    void Init() override { mLocalNotification->Init(); }
    void Schedule(DateTime pullTime, int id, const std::vector<int>& args) override;
    void Update(float deltaTime) override { mLocalNotification->Update(deltaTime); }
    void Cancel(int id) override { mLocalNotification->Cancel(id); }
    void CancelAllLocal() override {}
    void ClearBadgeNumber() override { mLocalNotification->ClearBadgeNumber(); }

private:
    std::unique_ptr<ILocalNotification> mLocalNotification = std::make_unique<LocalNotificationAndroid>();
};

} // namespace LocalNotificationStrategies

/// Schedules and cancels the reminders of the account's timers, by their LocalNotificationAndroid::NotificationID.
class LocalNotificationManager : public Tracked {
public:
    static inline Lazy<LocalNotificationManager> self;

    void Init() { mLocalNotificationStrategy->Init(); }
    /// A UTC time that is not in the future is dropped.
    void Schedule(DateTime pullTime, int id, const std::vector<int>& args = {});
    void Update(float deltaTime) { mLocalNotificationStrategy->Update(deltaTime); }
    void Cancel(int id) { mLocalNotificationStrategy->Cancel(id); }
    void CancelAllLocal() { mLocalNotificationStrategy->CancelAllLocal(); }
    void ClearBadgeNumber() { mLocalNotificationStrategy->ClearBadgeNumber(); }

    /// Cancels the reminder and, if the player's preference for it is on, schedules it anew.
    void Reschedule(DateTime pullTime, LocalNotificationAndroid::NotificationID id, const std::vector<int>& args = {});

private:
    std::unique_ptr<LocalNotificationStrategies::ILocalNotificationStrategy> mLocalNotificationStrategy =
        std::make_unique<LocalNotificationStrategies::LocalNotificationAndroidStrategy>();
};

} // namespace Quorvane::LocalNotifications

using Quorvane::LocalNotifications::LocalNotificationAndroid;
using Quorvane::LocalNotifications::LocalNotificationManager;
