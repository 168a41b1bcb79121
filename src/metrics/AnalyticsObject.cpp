/*
 * Ties the push service and the application's pause event to the component for as long as it is
 * enabled. Tokens go straight to the message client, while messages are raised again as an event
 * of its own. Handlers are registered under this, and OnDisable removes them by the same key.
 */
#include "metrics/AnalyticsObject.h"

#include "app/Application.h"
#include "online/MessageClient.h"
#include "platform/services/Social.h"

REGISTER_COMPONENT(AnalyticsObject);

using platform::PushMessaging;
using platform::SocialSdk;

namespace {

void ActivateAppEvents()
{
    // Activation needs an initialised SDK, so before that it waits in the callback of Init.
    if (SocialSdk::Get().IsInitialized())
        SocialSdk::Get().ActivateApp();
    else
        SocialSdk::Get().Init([] { SocialSdk::Get().ActivateApp(); });
}

} // namespace

void AnalyticsObject::OnEnable()
{
    self = this;
    GetNode().MakePersistent();
    PushMessaging::Get().TokenReceived.Add(this, [](const std::string& token) {
        // A token that arrives while there is no message client is dropped here, not kept for
        // later.
        if (MessageClient::self)
            MessageClient::self->SetFirebaseToken(token);
    });
    PushMessaging::Get().MessageReceived.Add(
        this, [this](const PushMessaging::Data& data) { RecievedFirebaseMessage.Raise(data); });
    Application::sOnPause.Add(this, [](bool isPaused) {
        if (!isPaused)
            ActivateAppEvents();
    });
    ActivateAppEvents();
}

void AnalyticsObject::OnDisable()
{
    PushMessaging::Get().TokenReceived.RemoveAll(this);
    PushMessaging::Get().MessageReceived.RemoveAll(this);
    Application::sOnPause.RemoveAll(this);
}
