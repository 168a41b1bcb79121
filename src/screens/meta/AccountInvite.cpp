// The invitation to the game, through the device's invitation service.

#include "engine/core/Log.h"
#include "online/Shortcuts.h"
#include "platform/Settings.h"
#include "platform/services/Social.h"
#include "screens/meta/AccountPanel.h"

REGISTER_COMPONENT(AccountPanelMB);

namespace {

void HandleSentInvite(const platform::Invitations::Result& result)
{
    if (result.cancelled)
        return Log::Info("Invitation canceled.");
    // The player is told how it went, since the service shows nothing of its own.
    if (result.error) {
        Log::Info("Invitation encountered an error:" + *result.error);
        return Online::ShowError(LocaleIds::kStrings::Account_InviteFailed);
    }
    Log::Info(Format("SendInvite: {0} invites sent successfully.", result.invitationIds.size()));
    for (const std::string& id : result.invitationIds)
        Log::Info("SendInvite: Invite code: " + id);
    Online::ShowToast(LocaleIds::kStrings::Account_InviteSent);
}

} // namespace

void AccountPanelMB::SendInvite()
{
    Log::Info("Sending an invitation...");
    platform::Invitations::Get().Send({.title = "Invites Test App",
                                       .message = "Please try my app! It's awesome.",
                                       .callToAction = "Download it for FREE",
                                       .deepLinkUrl = platform::Settings::Current().Link("deepLink")},
                                      HandleSentInvite);
}
