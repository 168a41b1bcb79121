#pragma once

#include "app/Prelude.h"

#include "platform/services/Notifications.h"

/// Hands the push service's token to the message client, and tells the social network whenever the game is started or
/// resumed. One lives in the start-up scene and stays for the whole run.
class AnalyticsObject : public Component {
public:
    static inline Ref<AnalyticsObject> self;

    Event<const platform::PushMessaging::Data&> RecievedFirebaseMessage;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
