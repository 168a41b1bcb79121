#pragma once

#include "engine/core/Event.h"
#include "platform/services/Service.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    int id = 0;
    std::string title;
    std::string text;
    std::chrono::seconds delay{0};
    /// None for a notification that is shown once.
    std::optional<std::chrono::seconds> interval;
    std::string profile;
    int badgeNumber = -1;
};

/// Reminders that the device shows at a later time. The desktop keeps them across runs and logs each when it is due.
class LocalNotifications : public Service<LocalNotifications> {
public:
    virtual bool Initialize(bool handleReceived, int firstId, bool incrementIds) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// Replaces a waiting notification of the same id.
    virtual void Schedule(const Notification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    /// Removes what has been shown, and with it the badge on the game's icon.
    virtual void ClearShown() = 0;

    engine::Event<const Notification&> Received;

    static std::unique_ptr<LocalNotifications> MakeDesktop();
};

/// Messages that a server pushes to the device. The desktop takes them from the inbox "push" of the home folder.
class PushMessaging : public Service<PushMessaging> {
public:
    using Data = std::map<std::string, std::string>;

    /// Raised once, soon after the service is first used.
    engine::Event<const std::string&> TokenReceived;
    engine::Event<const Data&> MessageReceived;

    static std::unique_ptr<PushMessaging> MakeDesktop();
};

} // namespace platform
